#pragma once
// The block protocol on the serial line: waiting for bytes (with the
// time-out and Esc), reading packets into the transfer state, and sending
// the control pairs, blocks and cancels.
#include <cstdint>
#include <string_view>

namespace xfer {

inline constexpr unsigned kTimeoutSeconds = 120;
inline constexpr char kTimeoutText[] = "TIMEOUT waiting for char input.\r";
inline constexpr char kOperatorAbortText[] = "Operator keyboard abort.\r";

// 0 as soon as the serial ring holds a byte; 1 with code 13 and the reason
// set after more than 120 s of silence or on Esc. Other keys are dropped.
int wait_for_byte();

// Reads one packet into the transfer state (code, data, length).
void read_packet();

// A control pair: 05 01, 06 05 ...
void send_pair(std::uint8_t type, std::uint8_t second);
// The send block: 02h, its length byte, then that many bytes.
void send_block();
// A failure: the state goes to Aborting Transfer, whose cancel carries the
// reason, unless the code was a local failure (its reason is already set).
void abort_with(const char* reason);

// 18h, the length of the text, the text; the state goes to Cancel Waiting.
void send_cancel(std::string_view text);

}  // namespace xfer
