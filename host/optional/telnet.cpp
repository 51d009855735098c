#include "host/optional/telnet.h"

namespace host::optional {

HOST_OPTIONAL_OPENER(TelnetApi, telnet_api, "libtelnet.so.2", HOST_TELNET_FUNCTIONS)

}  // namespace host::optional
