#pragma once
// cairo (the page renderer's PDF), opened at the first call (see loader.h).
#include <cairo-pdf.h>

#include <string>

#include "host/optional/loader.h"

#define HOST_CAIRO_FUNCTIONS(X) \
  X(cairo_create) \
  X(cairo_destroy) \
  X(cairo_status) \
  X(cairo_status_to_string) \
  X(cairo_save) \
  X(cairo_restore) \
  X(cairo_scale) \
  X(cairo_set_source_rgb) \
  X(cairo_mask) \
  X(cairo_show_page) \
  X(cairo_image_surface_create) \
  X(cairo_image_surface_get_data) \
  X(cairo_image_surface_get_stride) \
  X(cairo_pattern_create_for_surface) \
  X(cairo_pattern_destroy) \
  X(cairo_pattern_set_filter) \
  X(cairo_pdf_surface_create) \
  X(cairo_surface_destroy) \
  X(cairo_surface_finish) \
  X(cairo_surface_flush) \
  X(cairo_surface_mark_dirty) \
  X(cairo_surface_status)

namespace host::optional {

HOST_OPTIONAL_API(CairoApi, cairo_api, HOST_CAIRO_FUNCTIONS)

}  // namespace host::optional
