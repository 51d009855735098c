#include "xfer/link/packet_reader.h"

namespace xfer {

namespace {

constexpr std::uint8_t kData = 0x02, kEof = 0x03, kEot = 0x04, kSync = 0x05, kAck = 0x06;
constexpr std::uint8_t kInfo = 0x10, kRefuse = 0x15, kCancelType = 0x18;

// The second byte of a control pair; false (code 13) when it never came.
bool second_byte(ByteSource& source, Packet& p, std::uint8_t& byte) {
  if (!source.wait()) {
    p.code = kLocalFailure;
    return false;
  }
  byte = source.take();
  return true;
}

void read_counted(ByteSource& source, Packet& p, std::uint16_t code) {
  p.code = code;
  p.length = 0;
  p.data[0] = 0;
  if (!source.wait()) {
    p.code = kLocalFailure;
    return;
  }
  const std::uint8_t n = source.take();
  for (std::uint16_t i = 0; i < n; ++i) {
    if (!source.wait()) {
      p.code = kLocalFailure;
      break;
    }
    p.data[p.length++] = source.take();
  }
  p.data[p.length] = 0;
}

}  // namespace

void read_packet_from(ByteSource& source, Packet& p) {
  p.code = kUnrecognised;
  if (!source.wait()) {
    p.code = kLocalFailure;
    return;
  }
  std::uint8_t second = 0;
  switch (source.take()) {
    case kData: return read_counted(source, p, kDataBlock);
    case kInfo: return read_counted(source, p, kInformation);
    case kRefuse: return read_counted(source, p, kRefusal);
    case kCancelType: return read_counted(source, p, kCancel);
    case kEof:
      if (second_byte(source, p, second) && second == 0x01) p.code = kEndOfFile;
      return;
    case kEot:
      if (second_byte(source, p, second) && second == 0x01) p.code = kEndOfTransfer;
      return;
    case kSync:
      if (second_byte(source, p, second)) p.code = second == 0x01 ? kSyncRequest : second == 0x02 ? kSyncOther : kBadSync;
      return;
    case kAck:
      if (!second_byte(source, p, second)) return;
      switch (second) {
        case 0x01: p.code = kSyncAck; break;
        case 0x02: p.code = kEndOfFileAck; break;
        case 0x03: p.code = kEndOfTransferAck; break;
        case 0x04: p.code = kCancelAck; break;
        case 0x05: p.code = kBlocksAck; break;
        default: break;
      }
      return;
    default:
      return;
  }
}

}  // namespace xfer
