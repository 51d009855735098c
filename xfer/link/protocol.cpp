#include "xfer/link/protocol.h"

#include "pc/machine.h"
#include "winlib/serial_port.h"
#include "xfer/link/packet_reader.h"
#include "xfer/link/transfer_screen.h"
#include "xfer/link/transfer_state.h"
#include "xfer/shell/ui.h"

namespace xfer {

namespace {

constexpr std::uint8_t kCancelType = 0x18;
constexpr pc::Micros kSecond = 1'000'000;

// The serial ring as the packet reader sees it.
class RingSource final : public ByteSource {
 public:
  bool wait() override { return wait_for_byte() == 0; }
  std::uint8_t take() override { return winlib::port_get_byte(); }
};

}  // namespace

int wait_for_byte() {
  pc::Machine& m = pc::this_pc();
  const pc::Micros deadline = m.clock().now() + kTimeoutSeconds * kSecond;
  for (;;) {
    // The key check is a PC access: a byte that came meanwhile is in the
    // ring after it.
    if (m.key_peek()) {
      if (m.key_read().ascii == kEsc) {
        set_abort_reason(kOperatorAbortText);
        xfer().rx_code = kLocalFailure;
        return 1;
      }
      continue;
    }
    if (winlib::port_count() > 0) return 0;
    if (m.clock().now() > deadline) {
      set_abort_reason(kTimeoutText);
      xfer().rx_code = kLocalFailure;
      return 1;
    }
    m.idle();  // until a byte, a key or the next second
  }
}

void read_packet() {
  TransferState& t = xfer();
  RingSource ring;
  read_packet_from(ring, t.packet);
  t.rx_code = t.packet.code;
}

void send_pair(std::uint8_t type, std::uint8_t second) {
  winlib::send_byte(type);
  winlib::send_byte(second);
}

void send_block() {
  const TransferState& t = xfer();
  const std::size_t n = 2u + t.send_block[1];
  for (std::size_t i = 0; i < n; ++i) winlib::send_byte(t.send_block[i]);
}

void abort_with(const char* reason) {
  TransferState& t = xfer();
  t.xfer_state = kAbortingTransfer;
  if (t.rx_code != kLocalFailure) set_abort_reason(reason);
  show_info(t.abort_reason);
}

void send_cancel(std::string_view text) {
  text = text.substr(0, kPacketMax);
  winlib::send_byte(kCancelType);
  winlib::send_byte(static_cast<std::uint8_t>(text.size()));
  for (char c : text) winlib::send_byte(static_cast<std::uint8_t>(c));
  xfer().xfer_state = kCancelWaiting;
}

}  // namespace xfer
