// Call signs as the TNC takes them: one to six letters and digits, optionally
// "-" and an SSID of 0 to 15; kept in upper case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tnc {

// The call in upper case, or nothing when it is not a valid call sign.
std::optional<std::string> normalise_call(std::string_view text);

// The call without its SSID ("QX1ABC-5" -> "QX1ABC").
std::string_view base_call(std::string_view call);

struct ConnectTarget {
  std::string call;
  std::vector<std::string> via;
};

// Parses the arguments of the connect command: "CALL", "CALL VIA A,B",
// "CALL V A B". At most eight digipeaters.
std::optional<ConnectTarget> parse_connect_target(std::string_view args);

// "QX1ABC" or "QX1ABC via A,B": the form the connect report shows.
std::string describe_path(const std::string& call, const std::vector<std::string>& via);

}  // namespace tnc
