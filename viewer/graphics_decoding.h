#pragma once
// The viewer's own reading of a `FaxFile`: the `GraphicsLine`s of the file,
// in place, become rows of `DotColumn` values, strip after strip. Its rules
// are looser than the format's reader (anything but the control characters
// is passed over while searching) and it never searches the last 50 bytes.
#include <cstdint>
#include <span>

namespace viewer {

inline constexpr std::uint16_t kViewerBufferSize = 64001;
// A line is searched for only while this many bytes are left.
inline constexpr int kUnsearchedTail = 50;

enum class DecodeEnd : std::uint8_t {
  EndOfData,     // the data or the searched part of it ran out
  BadWidthCode,  // "Error decoding type"
  SyncError,     // another byte where the search had to stop
};

struct DecodeResult {
  DecodeEnd end = DecodeEnd::EndOfData;
  std::uint16_t width = 0;       // `DotColumn`s per strip: W of the last line decoded
  std::uint16_t stripCount = 0;  // lines decoded (the last one perhaps cut short)
  std::uint16_t decoded = 0;     // `DotColumn` values now at the front of the data
  std::uint16_t stoppedAt = 0;   // input index of the byte that ended the search
};

// data is the file as read (at most kViewerBufferSize bytes). A line that
// runs past the end is copied as far as the data goes. width is kept from
// the caller when no line is decoded.
DecodeResult DecodeGraphicsFile(std::span<std::uint8_t> data, std::uint16_t width = 0);

}  // namespace viewer
