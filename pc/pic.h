#pragma once
// The 8259 interrupt controller as the programs use it: the mask register at
// 21h, the non-specific end of interrupt at 20h, and edge-triggered requests
// from the devices on IRQ 0-7 (vectors 08h-0Fh).
#include <cstdint>
#include <optional>

#include "pc/ports.h"

namespace pc {

class Pic final : public PortDevice {
 public:
  static constexpr std::uint8_t kVectorBase = 0x08;

  // A device's interrupt line: a rising edge latches a request.
  [[gnu::always_inline]] void set_line(int irq, bool level) {
    const auto bit = static_cast<std::uint8_t>(1u << irq);
    if (level) {
      if (!(lines_ & bit)) irr_ |= bit;
      lines_ |= bit;
    } else {
      lines_ &= static_cast<std::uint8_t>(~bit);
      irr_ &= static_cast<std::uint8_t>(~bit);
    }
  }
  // The IRQ to deliver now, if any: requested, unmasked and above every
  // interrupt in service.
  std::optional<int> next() const {
    if (!requested()) return std::nullopt;
    return next_requested();
  }
  // Any unmasked request at all: the cheap question asked at every access.
  bool requested() const { return (irr_ & static_cast<std::uint8_t>(~imr_)) != 0; }
  // The CPU took the interrupt: request becomes in-service.
  void acknowledge(int irq);
  // Between the CPU taking the interrupt and its end of interrupt.
  bool in_service(int irq) const { return (isr_ >> irq) & 1u; }
  std::uint8_t mask() const { return imr_; }

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  // With a request present: the lowest-numbered one, unless an interrupt of
  // that priority or higher is in service.
  std::optional<int> next_requested() const {
    const unsigned ready = irr_ & static_cast<std::uint8_t>(~imr_);
    const int irq = __builtin_ctz(ready);
    if (isr_ & ((2u << irq) - 1)) return std::nullopt;
    return irq;
  }

  std::uint8_t irr_ = 0;  // requests
  std::uint8_t isr_ = 0;  // in service
  std::uint8_t imr_ = 0xB8;  // as the BIOS leaves it: IRQ 3, 4, 5 and 7 masked
  std::uint8_t lines_ = 0;
};

}  // namespace pc
