// What doranex reads from outside without the operator: DORANEX.CFG (any
// bytes, any length) and the received lines it looks at for connect and
// disconnect reports and headers. Nothing may be read past a field, and
// the results keep their limits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "xfer/shell/receive.h"
#include "xfer/shell/shell_state.h"
#include "xfer/shell/station_config.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_record(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[xfer::kConfigBytes];
  xfer::encode_config(xfer::default_config(), bytes);
  std::memcpy(bytes, data, std::min(size, xfer::kConfigBytes));
  xfer::StationConfig c{};
  xfer::decode_config(bytes, c);
  Require(c.port <= 3 && c.parity <= 2 && c.data_bits >= 5 && c.data_bits <= 8);
  Require(xfer::call_sign(c).size() <= xfer::kCallSignMax);
  for (int d = 0; d < xfer::kDirectoryCount; ++d) {
    Require(xfer::directory(c, static_cast<xfer::Directory>(d)).size() <= xfer::kDirectoryMax);
  }
  // A repaired record stays as it is when written and read again.
  std::uint8_t again[xfer::kConfigBytes];
  xfer::encode_config(c, again);
  xfer::StationConfig back{};
  Require(!xfer::decode_config(again, back));
  std::uint8_t twice[xfer::kConfigBytes];
  xfer::encode_config(back, twice);
  Require(std::memcmp(again, twice, sizeof again) == 0);
}

void check_line(std::string_view line) {
  const xfer::ConnectReport r = xfer::find_connect_report(line);
  Require(r.connect_text.size() <= xfer::kCallMax);
  Require(r.connect_text.compare(0, r.remote_call.size(), r.remote_call) == 0);
  const std::size_t at = xfer::header_text_start(line, "ZZ9ZZZ");
  Require(at == std::string_view::npos || at <= line.size());
  xfer::has_disconnect_report(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_record(data, size);
  // The same bytes as received text, in lines as the main loop cuts them.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\r', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    end = std::min(end, start + xfer::kReceivedLineMax);
    check_line(text.substr(start, end - start));
    start = end;
  }
  return 0;
}
