// The AGW decoder on any byte stream, fed in pieces whose sizes the input
// chooses: frames come out whole, never read past the stream, and a frame
// that is encoded again decodes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/serial/agw_protocol.h"

namespace agw = host::serial::agw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  agw::Decoder decoder;
  for (std::size_t at = 1; at < size; at += piece) {
    decoder.feed(data + at, at + piece <= size ? piece : size - at);
    while (auto frame = decoder.next()) {
      (void)agw::report_text(*frame);
      (void)agw::outstanding_count(*frame);
      if (frame->data.size() > agw::kMaxDataLength) std::abort();
      agw::Decoder again;
      const auto bytes = agw::encode(*frame);
      again.feed(bytes.data(), bytes.size());
      auto back = again.next();
      if (!back || back->kind != frame->kind || back->data != frame->data || back->from != frame->from) std::abort();
    }
  }
  return 0;
}
