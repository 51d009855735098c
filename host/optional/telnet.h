#pragma once
// libtelnet (RFC 2217 to a network serial server), opened at the first call (see loader.h).
#include <cstddef>  // libtelnet.h uses size_t without it
#include <cstdarg>

#include <libtelnet.h>

#include <string>

#include "host/optional/loader.h"

#define HOST_TELNET_FUNCTIONS(X) \
  X(telnet_init) \
  X(telnet_free) \
  X(telnet_recv) \
  X(telnet_send) \
  X(telnet_negotiate) \
  X(telnet_subnegotiation)

namespace host::optional {

HOST_OPTIONAL_API(TelnetApi, telnet_api, HOST_TELNET_FUNCTIONS)

}  // namespace host::optional
