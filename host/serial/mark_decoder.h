#pragma once
// Reads the byte stream of a tty in PARMRK mode back into characters with
// their errors: FF FF is a data byte FF, FF 00 c a character c that arrived
// with a parity or framing error, FF 00 00 a break. Which of parity and
// framing it was, and overruns, the caller learns from the error counters.
#include <cstdint>

#include "pc/serial_line.h"

namespace host::serial {

class MarkDecoder {
 public:
  // True when a character is complete in out; marked tells an error mark.
  bool feed(std::uint8_t byte, pc::RxChar& out, bool& marked);

 private:
  int state_ = 0;  // 0 plain, 1 after FF, 2 after FF 00
};

}  // namespace host::serial
