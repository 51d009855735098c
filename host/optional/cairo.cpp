#include "host/optional/cairo.h"

namespace host::optional {

HOST_OPTIONAL_OPENER(CairoApi, cairo_api, "libcairo.so.2", HOST_CAIRO_FUNCTIONS)

}  // namespace host::optional
