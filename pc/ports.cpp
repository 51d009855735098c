#include "pc/ports.h"

namespace pc {

PortBus::PortBus() : devices_(0x10000) {}

void PortBus::attach(std::uint16_t first, std::uint16_t last, PortDevice* device) {
  for (std::uint32_t p = first; p <= last; ++p) devices_[p] = device;
}

void PortBus::detach(PortDevice* device) {
  for (auto& d : devices_) {
    if (d == device) d = nullptr;
  }
}

}  // namespace pc
