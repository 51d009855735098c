/*
 * Holds the transfer state in one thread-local object that xfer() hands out by reference, so all
 * steps on a thread work on the same data; the setters cut texts to their field widths.
 */
#include "xfer/link/transfer_state.h"

namespace xfer {

namespace {
thread_local TransferState state;

std::string cut(std::string_view text, std::size_t max) { return std::string(text.substr(0, max)); }
}  // namespace

TransferState& xfer() { return state; }

void zero_counters() {
  state.blocks_in = state.blocks_out = 0;
  state.bytes_in = state.bytes_out = 0;
}

void set_abort_reason(std::string_view text) { state.abort_reason = cut(text, kReasonMax); }

void set_transfer_texts(std::string_view name, std::string_view size, std::string_view blocks) {
  state.name_text = cut(name, kFileNameTextMax);
  state.size_text = cut(size, kCountTextMax);
  state.blocks_text = cut(blocks, kCountTextMax);
}

// A view into the packet buffer, not a copy: the next read_packet may change what it shows.
std::string_view packet_text() {
  return std::string_view(reinterpret_cast<const char*>(state.packet.data), state.packet.length);
}

void close_transfer_file() {
  if (!state.file) return;
  pc::dos::close(*state.file);
  state.file.reset();
}

}  // namespace xfer
