#include "pictures/printing/pc_printer.h"

#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace pictures {

bool PrinterReady() {
  constexpr uint8_t kNoError = 0x08;
  pc::Machine& machine = pc::this_pc();
  const uint16_t base = machine.memory().peekw(pc::bda::kSegment, pc::bda::kLptBase);
  if (base == 0) return false;  // the BIOS found no printer port
  return (machine.in(static_cast<uint16_t>(base + 1)) & kNoError) != 0;
}

void PcPicturePrinter::ToDevice(uint8_t byte) { pc::dos::write(lpt1_, &byte, 1); }

void PcPicturePrinter::ToBios(uint8_t byte) { pc::dos::printer_print(byte); }

}  // namespace pictures
