#pragma once
// libsixel (the terminal preview's sixel pictures), opened at the first call (see loader.h).
#include <sixel.h>

#include <string>

#include "host/optional/loader.h"

#define HOST_SIXEL_FUNCTIONS(X) \
  X(sixel_output_new) \
  X(sixel_output_unref) \
  X(sixel_output_set_8bit_availability) \
  X(sixel_dither_new) \
  X(sixel_dither_unref) \
  X(sixel_dither_set_palette) \
  X(sixel_dither_set_pixelformat) \
  X(sixel_encode)

namespace host::optional {

HOST_OPTIONAL_API(SixelApi, sixel_api, HOST_SIXEL_FUNCTIONS)

}  // namespace host::optional
