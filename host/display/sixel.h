#pragma once
// A picture as sixel graphics (libsixel), for terminals that draw them.
#include <string>

#include "host/display/image.h"

namespace host::display {

// The image scaled (nearest pixel) to width x height, as one sixel sequence;
// empty when it cannot be encoded or libsixel is not installed.
std::string sixel_image(const Image& image, int width, int height);

}  // namespace host::display
