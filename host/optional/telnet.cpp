#include "host/optional/telnet.h"

namespace host::optional {

const TelnetApi* telnet_api(std::string* error) {
  return load<TelnetApi>("libtelnet.so.2", error, [](Binder& bind, TelnetApi& api) { HOST_TELNET_FUNCTIONS(HOST_OPTIONAL_BIND) });
}

}  // namespace host::optional
