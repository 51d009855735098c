#pragma once
// Received text: shown as it arrives, collected into lines, and each line
// looked at for the TNC's connect and disconnect reports and for command
// headers addressed to this station.
#include <cstdint>
#include <string>
#include <string_view>

namespace xfer {

// What a connect report names: the call as it stood (cut to 9) and the call
// without SSID or path. Both empty when the line holds no connect report.
struct ConnectReport {
  std::string connect_text;
  std::string remote_call;
};
ConnectReport find_connect_report(std::string_view line);
bool has_disconnect_report(std::string_view line);
// Where the header text for the dispatcher starts (after the own call), or
// npos when the line is no header to this station.
std::size_t header_text_start(std::string_view line, std::string_view own_call);

// One byte from the serial ring.
void receive_byte(std::uint8_t byte);

// The status window's connection field.
void show_connection(std::string_view text);

}  // namespace xfer
