// What the other station sends during and before a transfer: block
// protocol packets (any bytes, cut off anywhere) and the fields and file
// names of its command headers. Packets keep their limits, and no received
// name can leave the transfer directory or name a device.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/names.h"
#include "xfer/link/header_fields.h"
#include "xfer/link/packet_reader.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

class BufferSource final : public xfer::ByteSource {
 public:
  BufferSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool wait() override { return at_ < size_; }
  std::uint8_t take() override { return data_[at_++]; }
  bool done() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void check_packets(const std::uint8_t* data, std::size_t size) {
  BufferSource source(data, size);
  xfer::Packet p;
  while (!source.done()) {
    xfer::read_packet_from(source, p);
    Require(p.code <= xfer::kBlocksAck);
    Require(p.length <= xfer::kPacketMax);
    Require(p.data[p.length] == 0);
  }
  // With nothing more to come a read fails as a time-out would.
  xfer::read_packet_from(source, p);
  Require(p.code == xfer::kLocalFailure);
}

void check_name(std::string_view field) {
  const std::string name = xfer::received_name(field);
  if (name.empty()) return;
  Require(name.find_first_of(":\\/") == std::string::npos);
  Require(name != "." && name != "..");
  Require(!pc::dos::device_name(name));
  Require(pc::dos::dos_component(name) == name);  // already 8.3
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_packets(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const xfer::HeaderFields h = xfer::split_header(text);
  for (const std::string* f : {&h.sender, &h.command, &h.field[0], &h.field[1], &h.field[2]}) {
    Require(f->find_first_of(",\r") == std::string::npos);
    check_name(*f);
  }
  check_name(text);
  return 0;
}
