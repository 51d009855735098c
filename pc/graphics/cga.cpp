#include "pc/graphics/cga.h"

namespace pc {

CgaRegisters::CgaRegisters(PortBus& ports) { ports.attach(0x3D8, 0x3D9, this); }

std::uint8_t CgaRegisters::in(std::uint16_t) { return 0xFF; }  // write-only on a CGA

void CgaRegisters::out(std::uint16_t port, std::uint8_t value) {
  if (port == 0x3D8) {
    mode_control_ = value;
  } else {
    colour_select_ = value & 0x3F;
  }
}

}  // namespace pc
