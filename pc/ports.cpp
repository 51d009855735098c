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

std::uint8_t PortBus::in(std::uint16_t port) {
  PortDevice* d = devices_[port];
  return d ? d->in(port) : 0xFF;
}

void PortBus::out(std::uint16_t port, std::uint8_t value) {
  if (PortDevice* d = devices_[port]) d->out(port, value);
}

}  // namespace pc
