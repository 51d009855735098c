// The com-port session on anything a server may send, fed in pieces whose
// sizes the input chooses, with the clock moving and the UART changing in
// between: no crash, no more data out than came in, modem bits only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/serial/com_port_session.h"

using host::serial::ComPortSession;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::uint8_t control = data[1];
  std::size_t data_out = 0;
  ComPortSession::Events events;
  events.send = [](const std::uint8_t*, std::size_t) {};
  events.data = [&](const std::uint8_t*, std::size_t n) { data_out += n; };
  events.modem_lines = [](std::uint8_t lines) {
    if (lines & 0x0F) std::abort();
  };
  events.line_errors = [](std::uint8_t errors) {
    if (errors & ~0x1E) std::abort();
  };
  events.notice = [](const std::string&) {};
  auto now = ComPortSession::Clock::time_point{};
  ComPortSession session("COM1: fuzz:1", std::move(events), {}, now);
  for (std::size_t at = 2; at < size; at += piece) {
    const std::size_t n = at + piece <= size ? piece : size - at;
    session.received(data + at, n, now);
    now += std::chrono::milliseconds(data[at] * 20);
    session.service(now, (data[at] & 1) != 0);
    if (control & 1) session.apply({{static_cast<std::uint16_t>(data[at] + 1), data[at + n - 1]}, true, true, false}, now);
    session.send_data(data + at, n);
  }
  if (data_out > size) std::abort();
  return 0;
}
