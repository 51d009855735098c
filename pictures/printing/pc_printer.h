#pragma once
// The printer of the running PC: the program's open handle of the DOS device
// "LPT1", the BIOS printer service for printer 0, and the status register of
// the first parallel port.
#include <cstdint>

#include "pc/dos/kernel.h"
#include "pictures/printing/picture_printer.h"

namespace pictures {

// `PrinterReady`: bit 3 (the error line, high when there is no error) of the
// status register at the first parallel port's base (0040:0008) + 1; not
// ready when the BIOS table holds no port. The terminal's echo asks it too.
bool PrinterReady();

class PcPicturePrinter final : public PicturePrinter {
 public:
  // lpt1: the handle the program opened "LPT1" with; it stays the program's.
  explicit PcPicturePrinter(pc::dos::Handle lpt1) : lpt1_(lpt1) {}

  bool Ready() override { return PrinterReady(); }
  // A byte the printer does not take shows as not ready at the next byte.
  void ToDevice(uint8_t byte) override;
  void ToBios(uint8_t byte) override;

 private:
  pc::dos::Handle lpt1_;
};

}  // namespace pictures
