#pragma once
// The first parallel port with its printer: the status port the programs
// poll, the BIOS printer service 17h and the DOS device "LPT1" all feed one
// host sink, so what they send arrives in the order they sent it. Without a
// sink, or with one that failed, the printer reads as not ready.
#include <cstdint>

#include "pc/dos/backends.h"
#include "pc/ports.h"

namespace pc::dos {

class Printer final : public PortDevice {
 public:
  static constexpr std::uint16_t kBase = 0x378;  // data; status +1, control +2

  // Status port bits: not busy, acknowledge, paper out, selected, no error.
  static constexpr std::uint8_t kPortReady = 0xDF;
  static constexpr std::uint8_t kPortNotReady = 0x47;  // busy, off line, error
  // BIOS status bits: not busy 80h, selected 10h, I/O error 08h, time-out 01h.
  static constexpr std::uint8_t kBiosReady = 0x90;
  static constexpr std::uint8_t kBiosNotReady = 0x08;
  static constexpr std::uint8_t kBiosFailed = 0x09;

  explicit Printer(PortBus& ports);
  ~Printer() override;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Host side: the sink lives as long as the machine may print.
  void set_sink(PrinterSink* sink) { sink_ = sink; }
  PrinterSink* sink() const { return sink_; }

  bool ready();
  // False when the printer did not take every byte.
  bool send(const std::uint8_t* data, std::size_t n);

  // BIOS 17h for printer 0: functions 00h (print), 01h (initialise), 02h
  // (status); each returns the status byte (AH).
  std::uint8_t bios_print(std::uint8_t byte);
  std::uint8_t bios_init();
  std::uint8_t bios_status();

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  PortBus& ports_;
  PrinterSink* sink_ = nullptr;
  std::uint8_t data_ = 0;
  std::uint8_t control_ = 0x0C;  // not initialising, selected
};

}  // namespace pc::dos
