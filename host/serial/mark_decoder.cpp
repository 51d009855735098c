#include "host/serial/mark_decoder.h"

namespace host::serial {

bool MarkDecoder::feed(std::uint8_t byte, pc::RxChar& out, bool& marked) {
  marked = false;
  switch (state_) {
    case 1:
      if (byte == 0xFF) {
        state_ = 0;
        out = {0xFF, 0};
        return true;
      }
      if (byte == 0x00) {
        state_ = 2;
        return false;
      }
      // The kernel never sends a lone FF; take what follows as data.
      state_ = 0;
      out = {byte, 0};
      return true;
    case 2:
      state_ = 0;
      marked = true;
      out = {byte, byte == 0 ? pc::line_error::kBreak : pc::line_error::kFraming};
      return true;
    default:
      if (byte == 0xFF) {
        state_ = 1;
        return false;
      }
      out = {byte, 0};
      return true;
  }
}

}  // namespace host::serial
