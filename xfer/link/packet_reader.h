#pragma once
// The block protocol's packets as they come off the line: a type byte, then
// a second byte for the control pairs, or a length and that many bytes for
// the counted packets (data, refusal, cancel, information). No checksum, no
// escaping: every byte value is data where data is due.
#include <cstdint>

#include "xfer/link/transfer_state.h"

namespace xfer {

// Where the bytes come from: wait() is false when none will come (time-out
// or operator abort), and then nothing more is read.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual bool wait() = 0;
  virtual std::uint8_t take() = 0;
};

// Reads one packet and sets its code; a counted packet replaces the data.
void read_packet_from(ByteSource& source, Packet& packet);

}  // namespace xfer
