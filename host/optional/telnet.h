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

struct TelnetApi {
  HOST_TELNET_FUNCTIONS(HOST_OPTIONAL_POINTER)
};

// Null when the library is not installed, with the reason in *error.
const TelnetApi* telnet_api(std::string* error = nullptr);

}  // namespace host::optional
