#include "pc/graphics/hercules.h"

namespace pc {

HerculesCard::HerculesCard(PortBus& ports) {
  ports.attach(0x3B4, 0x3B5, this);
  ports.attach(0x3B8, 0x3B8, this);
  ports.attach(0x3BF, 0x3BF, this);
}

std::uint8_t HerculesCard::in(std::uint16_t port) {
  if (port == 0x3B5) return crtc_[index_];
  return 0xFF;  // the others are write-only
}

void HerculesCard::out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3B4:
      index_ = value & 31;
      break;
    case 0x3B5:
      crtc_[index_] = value;
      break;
    case 0x3B8:
      mode_control_ = value;
      break;
    case 0x3BF:
      config_ = value & 0x03;
      break;
    default:
      break;
  }
}

}  // namespace pc
