#include "host/optional/sdl.h"

namespace host::optional {

HOST_OPTIONAL_OPENER(SdlApi, sdl_api, "libSDL2-2.0.so.0", HOST_SDL_FUNCTIONS)

}  // namespace host::optional
