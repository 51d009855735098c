#include "tests/winlib/fake_uart.h"

namespace winlib_test {

namespace {
constexpr std::uint8_t kIerReceived = 0x01, kIerTransmitter = 0x02, kIerLineStatus = 0x04, kIerModem = 0x08;
constexpr std::uint8_t kOut2 = 0x08;
constexpr std::uint8_t kCts = 0x10, kDeltaCts = 0x01;
}  // namespace

FakeUart::FakeUart(pc::Machine& machine, std::uint16_t base, int irq) : machine_(machine), base_(base), irq_(irq) {
  machine_.ports().attach(base, static_cast<std::uint16_t>(base + 7), this);
}

FakeUart::~FakeUart() { machine_.ports().detach(this); }

void FakeUart::receive(std::uint8_t byte) {
  if (data_ready_) overrun_ = true;
  rbr_ = byte;
  data_ready_ = true;
  update_line();
}

void FakeUart::set_cts(bool on) {
  if (((msr_ & kCts) != 0) != on) msr_ = static_cast<std::uint8_t>((msr_ ^ kCts) | kDeltaCts);
  update_line();
}

void FakeUart::set_transmitter_busy(bool busy) {
  if (busy_ && !busy) thre_pending_ = true;
  busy_ = busy;
  update_line();
}

std::uint8_t FakeUart::identify() const {
  if ((ier_ & kIerLineStatus) && overrun_) return 6;
  if ((ier_ & kIerReceived) && data_ready_) return 4;
  if ((ier_ & kIerTransmitter) && thre_pending_) return 2;
  if ((ier_ & kIerModem) && (msr_ & 0x0F)) return 0;
  return 1;
}

void FakeUart::update_line() { machine_.pic().set_line(irq_, (mcr_ & kOut2) && identify() != 1); }

std::uint8_t FakeUart::in(std::uint16_t port) {
  std::uint8_t value = 0;
  switch (port - base_) {
    case 0:
      if (dlab()) return dll_;
      value = rbr_;
      data_ready_ = false;
      break;
    case 1:
      return dlab() ? dlm_ : ier_;
    case 2:
      value = identify();
      if (value == 2) thre_pending_ = false;
      break;
    case 3:
      return lcr_;
    case 4:
      return mcr_;
    case 5:
      value = static_cast<std::uint8_t>((data_ready_ ? 0x01 : 0) | (overrun_ ? 0x02 : 0) | (busy_ ? 0 : 0x60));
      overrun_ = false;
      break;
    case 6:
      value = msr_;
      msr_ &= 0xF0;
      break;
    default:
      return 0xFF;
  }
  update_line();
  return value;
}

void FakeUart::out(std::uint16_t port, std::uint8_t value) {
  switch (port - base_) {
    case 0:
      if (dlab()) {
        dll_ = value;
      } else {
        sent_.push_back(value);
        thre_pending_ = !busy_;
      }
      break;
    case 1:
      if (dlab()) {
        dlm_ = value;
      } else {
        // Enabling the transmitter interrupt with the register empty raises it.
        if ((value & kIerTransmitter) && !(ier_ & kIerTransmitter) && !busy_) thre_pending_ = true;
        ier_ = value & 0x0F;
      }
      break;
    case 3:
      lcr_ = value;
      break;
    case 4:
      mcr_ = value & 0x1F;
      break;
    default:
      break;
  }
  update_line();
}

}  // namespace winlib_test
