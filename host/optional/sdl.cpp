#include "host/optional/sdl.h"

namespace host::optional {

const SdlApi* sdl_api(std::string* error) {
  return load<SdlApi>("libSDL2-2.0.so.0", error, [](Binder& bind, SdlApi& api) { HOST_SDL_FUNCTIONS(HOST_OPTIONAL_BIND) });
}

}  // namespace host::optional
