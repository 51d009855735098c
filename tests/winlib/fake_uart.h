#pragma once
// A small 8250 for the serial module's tests: the registers a driver
// programs, received bytes handed in by the test, the four interrupt causes
// with their priorities, and the IRQ line through OUT2 to the 8259.
// Lives on the machine's thread: call it from the program or through post().
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace winlib_test {

class FakeUart final : public pc::PortDevice {
 public:
  FakeUart(pc::Machine& machine, std::uint16_t base, int irq);
  ~FakeUart() override;

  // A byte off the line; one still unread is overrun.
  void receive(std::uint8_t byte);
  void set_cts(bool on);
  // The transmitter keeps its holding register full while busy.
  void set_transmitter_busy(bool busy);

  std::uint16_t divisor() const { return static_cast<std::uint16_t>(dlm_ << 8 | dll_); }
  std::uint8_t line_control() const { return lcr_; }
  std::uint8_t modem_control() const { return mcr_; }
  std::uint8_t interrupt_enable() const { return ier_; }
  const std::vector<std::uint8_t>& sent() const { return sent_; }

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  bool dlab() const { return (lcr_ & 0x80) != 0; }
  std::uint8_t identify() const;
  void update_line();

  pc::Machine& machine_;
  std::uint16_t base_;
  int irq_;
  std::uint8_t rbr_ = 0, dll_ = 0, dlm_ = 0, ier_ = 0, lcr_ = 0, mcr_ = 0;
  bool data_ready_ = false, overrun_ = false, thre_pending_ = false, busy_ = false;
  std::uint8_t msr_ = 0;  // lines in the high nibble, deltas in the low
  std::vector<std::uint8_t> sent_;
};

}  // namespace winlib_test
