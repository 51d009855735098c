#include "host/serial/agw_protocol.h"

#include <algorithm>

namespace host::serial::agw {

namespace {

void put_call(std::vector<std::uint8_t>& out, std::size_t at, std::string_view call) {
  const std::size_t n = std::min(call.size(), kCallBytes - 1);  // keep a NUL
  std::copy_n(call.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(at));
}

// A call field holds at most nine characters and a NUL; a tenth is dropped
// as a field that encodes it again would drop it.
std::string get_call(const std::uint8_t* p) {
  std::string call;
  for (std::size_t i = 0; i + 1 < kCallBytes && p[i] != 0; ++i) {
    if (p[i] > ' ' && p[i] < 0x7F) call.push_back(static_cast<char>(p[i]));
  }
  return call;
}

std::uint32_t get_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

Frame make(char kind, std::string_view own, std::string_view remote) {
  Frame f;
  f.kind = kind;
  f.from = std::string(own);
  f.to = std::string(remote);
  return f;
}

}  // namespace

std::vector<std::uint8_t> encode(const Frame& frame) {
  std::vector<std::uint8_t> out(kHeaderBytes, 0);
  out[0] = frame.port;
  out[4] = static_cast<std::uint8_t>(frame.kind);
  out[6] = frame.pid;
  put_call(out, 8, frame.from);
  put_call(out, 18, frame.to);
  const auto n = static_cast<std::uint32_t>(frame.data.size());
  for (int i = 0; i < 4; ++i) out[28 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  out.insert(out.end(), frame.data.begin(), frame.data.end());
  return out;
}

void Decoder::feed(const std::uint8_t* bytes, std::size_t n) {
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes, bytes + n);
}

std::optional<Frame> Decoder::next() {
  if (broken_) return std::nullopt;
  const std::size_t avail = buffer_.size() - start_;
  if (avail < kHeaderBytes) return std::nullopt;
  const std::uint8_t* h = buffer_.data() + start_;
  const std::uint32_t length = get_u32(h + 28);
  if (length > kMaxDataLength) {
    broken_ = true;
    return std::nullopt;
  }
  if (avail < kHeaderBytes + length) return std::nullopt;
  Frame f;
  f.port = h[0];
  f.kind = static_cast<char>(h[4]);
  f.pid = h[6];
  f.from = get_call(h + 8);
  f.to = get_call(h + 18);
  f.data.assign(h + kHeaderBytes, h + kHeaderBytes + length);
  start_ += kHeaderBytes + length;
  if (start_ > 4096 && start_ * 2 > buffer_.size()) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  return f;
}

void Decoder::reset() {
  buffer_.clear();
  start_ = 0;
  broken_ = false;
}

Frame register_call(std::string_view own) { return make('X', own, {}); }
Frame unregister_call(std::string_view own) { return make('x', own, {}); }

Frame connect(std::string_view own, std::string_view remote, const std::vector<std::string>& via) {
  if (via.empty()) return make('C', own, remote);
  Frame f = make('v', own, remote);
  const std::size_t hops = std::min<std::size_t>(via.size(), 7);
  f.data.assign(1 + hops * kCallBytes, 0);
  f.data[0] = static_cast<std::uint8_t>(hops);
  for (std::size_t i = 0; i < hops; ++i) put_call(f.data, 1 + i * kCallBytes, via[i]);
  return f;
}

Frame data(std::string_view own, std::string_view remote, std::vector<std::uint8_t> bytes) {
  Frame f = make('D', own, remote);
  f.pid = kPidText;
  f.data = std::move(bytes);
  return f;
}

Frame disconnect(std::string_view own, std::string_view remote) { return make('d', own, remote); }
Frame outstanding_query(std::string_view own, std::string_view remote) { return make('Y', own, remote); }

std::string report_text(const Frame& frame) {
  std::string text;
  for (std::uint8_t b : frame.data) {
    if (b == '\r' || b == '\n' || b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  return text;
}

std::optional<std::uint32_t> outstanding_count(const Frame& frame) {
  if (frame.kind != 'Y' || frame.data.size() < 4) return std::nullopt;
  return get_u32(frame.data.data());
}

}  // namespace host::serial::agw
