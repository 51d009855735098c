#pragma once
// The printer on the first parallel port as picture printing reaches it:
// through the DOS device "LPT1", through the BIOS printer service, and by
// asking its status port whether it is ready.
#include <cstdint>

namespace pictures {

class PicturePrinter {
 public:
  virtual ~PicturePrinter() = default;
  // `PrinterReady`: the status port's error line is high (no error).
  virtual bool Ready() = 0;
  // One byte to the DOS device "LPT1".
  virtual void ToDevice(uint8_t byte) = 0;
  // One byte through BIOS service 17h, function 00h, printer 0.
  virtual void ToBios(uint8_t byte) = 0;
};

}  // namespace pictures
