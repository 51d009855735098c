#include "host/optional/cairo.h"

namespace host::optional {

const CairoApi* cairo_api(std::string* error) {
  return load<CairoApi>("libcairo.so.2", error, [](Binder& bind, CairoApi& api) { HOST_CAIRO_FUNCTIONS(HOST_OPTIONAL_BIND) });
}

}  // namespace host::optional
