#include "pc/pic.h"

namespace pc {

void Pic::acknowledge(int irq) {
  const auto bit = static_cast<std::uint8_t>(1u << irq);
  irr_ &= static_cast<std::uint8_t>(~bit);
  isr_ |= bit;
}

std::uint8_t Pic::in(std::uint16_t port) {
  return (port & 1) ? imr_ : irr_;
}

void Pic::out(std::uint16_t port, std::uint8_t value) {
  if (port & 1) {
    imr_ = value;
    return;
  }
  if (value == 0x20) {  // non-specific EOI: clears the highest in service
    for (int irq = 0; irq < 8; ++irq) {
      const auto bit = static_cast<std::uint8_t>(1u << irq);
      if (isr_ & bit) {
        isr_ &= static_cast<std::uint8_t>(~bit);
        break;
      }
    }
  }
}

}  // namespace pc
