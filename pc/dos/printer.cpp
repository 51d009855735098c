#include "pc/dos/printer.h"

namespace pc::dos {

Printer::Printer(PortBus& ports) : ports_(ports) { ports_.attach(kBase, kBase + 2, this); }

Printer::~Printer() { ports_.detach(this); }

bool Printer::ready() { return sink_ != nullptr && sink_->ready(); }

bool Printer::send(const std::uint8_t* data, std::size_t n) {
  if (!ready()) return false;
  return n == 0 || sink_->write(data, n);
}

std::uint8_t Printer::bios_print(std::uint8_t byte) {
  if (!ready()) return kBiosNotReady;
  data_ = byte;
  return send(&byte, 1) ? kBiosReady : kBiosFailed;
}

std::uint8_t Printer::bios_init() { return bios_status(); }

std::uint8_t Printer::bios_status() { return ready() ? kBiosReady : kBiosNotReady; }

std::uint8_t Printer::in(std::uint16_t port) {
  switch (port - kBase) {
    case 0: return data_;
    case 1: return ready() ? kPortReady : kPortNotReady;
    default: return static_cast<std::uint8_t>(control_ | 0xE0);
  }
}

void Printer::out(std::uint16_t port, std::uint8_t value) {
  if (port == kBase) data_ = value;
  else if (port == kBase + 2) control_ = value & 0x1F;
}

}  // namespace pc::dos
