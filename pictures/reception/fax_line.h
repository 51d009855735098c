#pragma once
// One FAX line burst as the receiver collects it (`FaxLineBuffer`), and
// what of it is drawn: the `DotColumn`s after the line's header, in groups
// of the display's pattern.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pictures/display/display_kind.h"
#include "pictures/display/strip.h"

namespace reception {

inline constexpr std::size_t kFaxLineBufferSize = 1001;
// Two separators, the "K", four command bytes, the `WidthCode` and the high
// count byte come before the first `DotColumn`.
inline constexpr std::size_t kFaxLineHeader = 9;

struct FaxLine {
  std::uint8_t FaxLineBuffer[kFaxLineBufferSize] = {};
  std::uint16_t lineLength = 0;
  // Bytes of the burst that did not fit the buffer; they are not kept.
  std::uint32_t dropped = 0;

  void Clear() {
    lineLength = 0;
    dropped = 0;
  }
  // Keeps b unless the buffer is full.
  void Add(std::uint8_t b);
  std::span<const std::uint8_t> Bytes() const { return {FaxLineBuffer, lineLength}; }
  // A burst shorter than a line header (the TNC's echo of a command, say)
  // carries no picture line: it is neither drawn, printed nor spooled.
  bool IsLine() const { return lineLength >= kFaxLineHeader; }
};

// The pattern a display draws FAX lines with, and the number of whole groups
// of a line of that many bytes (none for a burst without `DotColumn`s).
pictures::StripPattern FaxPattern(pictures::DisplayKind kind);
std::uint16_t FaxGroups(std::uint16_t lineLength, pictures::DisplayKind kind);

// Strips a screen shows, and where the next line goes once they are full:
// the picture moves up (one strip on a CGA, two on the Hercules card).
struct FaxScroll {
  std::uint16_t lastStrip;    // the highest strip drawn without scrolling
  std::uint16_t stripAfter;   // stripIndex after the screen has moved up
  std::uint16_t movedOffset;  // each bank's bytes move up from here to 0
  std::uint16_t movedBytes;
};
FaxScroll FaxScrollOf(pictures::DisplayKind kind);

}  // namespace reception
