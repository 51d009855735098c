#include "host/optional/sixel.h"

namespace host::optional {

const SixelApi* sixel_api(std::string* error) {
  return load<SixelApi>("libsixel.so.1", error, [](Binder& bind, SixelApi& api) { HOST_SIXEL_FUNCTIONS(HOST_OPTIONAL_BIND) });
}

}  // namespace host::optional
