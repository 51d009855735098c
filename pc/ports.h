#pragma once
// The I/O port bus: devices claim port ranges; a port nobody claims reads FFh.
#include <cstdint>

#include "pc/zeroed.h"

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t in(std::uint16_t port) = 0;
  virtual void out(std::uint16_t port, std::uint8_t value) = 0;
};

class PortBus {
 public:
  PortBus();
  // Claims [first, last]; a later claim over the same ports replaces it.
  void attach(std::uint16_t first, std::uint16_t last, PortDevice* device);
  void detach(PortDevice* device);
  // Inline: a handler reads a port or two for every byte received.
  [[gnu::always_inline]] std::uint8_t in(std::uint16_t port) {
    PortDevice* d = devices_[port];
    return d ? d->in(port) : 0xFF;
  }
  [[gnu::always_inline]] void out(std::uint16_t port, std::uint8_t value) {
    if (PortDevice* d = devices_[port]) d->out(port, value);
  }

 private:
  ZeroedArray<PortDevice*> devices_;  // per port: the programs touch a few dozen
};

}  // namespace pc
