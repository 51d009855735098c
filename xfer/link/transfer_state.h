#pragma once
// The one transfer in progress, shared by the block protocol, the file
// steps and the picture steps: the state, the last packet read, the counts,
// the open file and the texts the transfer screen shows.
#include <cstdint>
#include <optional>
#include <string>

#include "pc/dos/dos.h"
#include "winlib/window.h"

namespace xfer {

enum XferState : std::uint16_t {
  kIdle = 0,
  kSendingSync = 1,
  kSendHeader = 2,  // a name on the screen only
  kSendingData = 3,
  kSendingEndData = 4,
  kSendEndTransfer = 5,
  kReceiveWaiting = 6,
  kReceivingData = 7,
  kAbortingTransfer = 8,
  kCancelWaiting = 9,
  kCancelReceived = 10,
};
inline constexpr int kStateCount = 11;

// What reading a packet gave.
enum RxCode : std::uint16_t {
  kUnrecognised = 0,
  kSyncAck = 1,
  kSyncRequest = 2,
  kDataBlock = 3,
  kEndOfFile = 4,
  kEndOfTransfer = 5,
  kRefusal = 6,
  kCancel = 7,
  kCancelAck = 8,
  kSyncOther = 9,  // 05h 02h
  kInformation = 10,
  kEndOfTransferAck = 11,
  kEndOfFileAck = 12,
  kLocalFailure = 13,  // time-out or operator abort
  kBadSync = 14,
  kBlocksAck = 15,
};

inline constexpr std::uint16_t kWindowBlocks = 8;  // blocks per acknowledgement
inline constexpr std::size_t kBlockBytes = 128;
inline constexpr std::size_t kPacketMax = 255;
inline constexpr std::size_t kReasonMax = 80;
inline constexpr std::size_t kFileNameTextMax = 14, kCountTextMax = 9;

// The last packet read: its code, and the data or text of the last counted
// packet (terminated after its length).
struct Packet {
  std::uint16_t code = kUnrecognised;
  std::uint8_t data[kPacketMax + 1] = {};
  std::uint16_t length = 0;
};

struct TransferState {
  std::uint16_t xfer_state = kIdle;
  std::uint16_t rx_code = kUnrecognised;
  std::uint16_t xfer_ok = 0;
  Packet packet;
  std::string abort_reason;

  std::uint16_t blocks_in = 0, blocks_out = 0;
  std::int32_t bytes_in = 0, bytes_out = 0;

  std::optional<pc::dos::Handle> file;
  std::string file_name;  // the transfer file: what is sent, or what is written
  std::uint8_t send_block[2 + kBlockBytes] = {0x02};

  std::string name_text, size_text, blocks_text;  // for the screen

  winlib::TextWindow* left = nullptr;
  winlib::TextWindow* right = nullptr;
  winlib::TextWindow* info = nullptr;
};

TransferState& xfer();

void zero_counters();
void set_abort_reason(std::string_view text);
// The screen texts, cut to their fields.
void set_transfer_texts(std::string_view name, std::string_view size, std::string_view blocks);
// The packet's data or text as it arrived.
std::string_view packet_text();

// Closes the transfer file if it is open.
void close_transfer_file();

// Blocks for a size: 128 bytes each, the last one partly filled.
constexpr std::int32_t block_count(std::int32_t size) {
  return size <= 0 ? 0 : static_cast<std::int32_t>((size + static_cast<std::int32_t>(kBlockBytes) - 1) / 128);
}

}  // namespace xfer
