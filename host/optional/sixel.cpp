#include "host/optional/sixel.h"

namespace host::optional {

HOST_OPTIONAL_OPENER(SixelApi, sixel_api, "libsixel.so.1", HOST_SIXEL_FUNCTIONS)

}  // namespace host::optional
