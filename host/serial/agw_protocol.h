#pragma once
// Frames of the AGW network protocol that software TNCs (Direwolf) speak on
// TCP: a 36-byte header (radio port, kind, PID, two call signs, the data
// length) and the data. Only what a connected-mode client needs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::serial::agw {

constexpr std::size_t kHeaderBytes = 36;
constexpr std::size_t kCallBytes = 10;
// Connected-mode data frames carry at most this much.
constexpr std::size_t kMaxFrameData = 256;
// Anything longer is not a frame a TNC sends: the stream is out of step.
constexpr std::uint32_t kMaxDataLength = 64 * 1024;
constexpr std::uint8_t kPidText = 0xF0;

struct Frame {
  std::uint8_t port = 0;
  char kind = 0;
  std::uint8_t pid = 0;
  std::string from;
  std::string to;
  std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> encode(const Frame& frame);

// Assembles frames from a byte stream as it arrives.
class Decoder {
 public:
  void feed(const std::uint8_t* bytes, std::size_t n);
  // The next complete frame, if any.
  std::optional<Frame> next();
  // A header announced more data than any frame carries.
  bool broken() const { return broken_; }
  void reset();

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
  bool broken_ = false;
};

// The registration, connect, data, disconnect and outstanding-frames
// requests, from `own` (and to `remote`).
Frame register_call(std::string_view own);
Frame unregister_call(std::string_view own);
Frame connect(std::string_view own, std::string_view remote, const std::vector<std::string>& via);
Frame data(std::string_view own, std::string_view remote, std::vector<std::uint8_t> bytes);
Frame disconnect(std::string_view own, std::string_view remote);
Frame outstanding_query(std::string_view own, std::string_view remote);

// The text of a report frame ('C', 'd'): up to its CR or NUL.
std::string report_text(const Frame& frame);
// The count in a 'Y' reply.
std::optional<std::uint32_t> outstanding_count(const Frame& frame);

}  // namespace host::serial::agw
