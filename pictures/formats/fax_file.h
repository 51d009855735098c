#pragma once
// The FAX picture stream of the TNC (`PrinterGraphicsStream`: Epson bit-image
// printer bytes, each offset by 30h except the `WidthCode`) and its file form
// `FaxFile`: the line bursts as received, one after the other. The stream and
// the file hold the same bytes, so the functions here serve both.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pictures/formats/indexed_image.h"

namespace pictures {

// Characters with a control meaning, as sent (value + 30h).
inline constexpr uint8_t kLineFeedChar = ':';        // 0Ah: separator
inline constexpr uint8_t kFormFeedChar = '<';        // 0Ch: a burst starting with it ends the picture
inline constexpr uint8_t kCarriageReturnChar = '=';  // 0Dh: separator
inline constexpr uint8_t kEscapeChar = 'K';          // 1Bh: first byte of a `GraphicsLine`

constexpr bool IsFaxSeparator(uint8_t c) {
  return c == kLineFeedChar || c == kFormFeedChar || c == kCarriageReturnChar;
}

// `WidthCode` (sent raw) to the low byte of the column count.
struct WidthCodeEntry {
  uint8_t code;
  uint8_t lowByte;
};
inline constexpr std::array<WidthCodeEntry, 5> kWidthCodes{
    {{0x08, 0x58}, {0x10, 0xE0}, {0x18, 0x68}, {0x20, 0xF0}, {0x34, 0x84}}};

std::optional<uint8_t> WidthLowByte(uint8_t widthCode);
std::optional<uint8_t> WidthCodeFor(uint8_t lowByte);

inline constexpr size_t kCommandBytes = 4;
inline constexpr size_t kGraphicsLineHeader = 1 + kCommandBytes + 2;  // "K", commands, WidthCode, high count
inline constexpr int kStripHeight = 6;                               // dots per `DotColumn`
inline constexpr uint8_t kDotColumnMask = 0x3F;

// Command bytes for generated streams: ESC "3" 18 (line spacing of six dots),
// ESC "L" (double-density bit image), completed by the count bytes. The TNC
// chooses its own; readers pass them on without looking at them.
inline constexpr std::array<uint8_t, kCommandBytes> kBitImageCommand{0x33, 0x12, 0x1B, 0x4C};
// What precedes the "K" of a burst: the CR LF that ended the previous line.
inline constexpr std::array<uint8_t, 2> kLineLead{kCarriageReturnChar, kLineFeedChar};

// A column of six dots, less 30h: bit 5 the top dot, bit 0 the bottom one;
// a set bit is printed (black), a clear one paper (white).
using DotColumn = uint8_t;

// One strip of the picture, six dots high. All values are less 30h except
// the raw `WidthCode`.
struct GraphicsLine {
  std::vector<uint8_t> lead;                        // raw bytes ahead of the "K"
  std::array<uint8_t, kCommandBytes> command{};     // passed on to the printer
  uint8_t widthCode = 0;                            // raw
  uint8_t widthHigh = 0;                            // high byte of the column count
  std::vector<DotColumn> dotColumns;                // fewer than W when the data ended early
};

// W = low byte from the table + 256 x high byte; none for a code outside the table.
std::optional<uint32_t> DeclaredWidth(const GraphicsLine& line);

// A line of the given `DotColumn`s (each 0-3Fh, bit 5 the top dot); none when a
// value has bit 6 or 7 set or the count's low byte has no `WidthCode`.
std::optional<GraphicsLine> MakeGraphicsLine(std::span<const uint8_t> dotColumns,
                                             std::span<const uint8_t> lead = kLineLead,
                                             const std::array<uint8_t, kCommandBytes>& command = kBitImageCommand);

struct FaxFile {
  std::vector<GraphicsLine> lines;
  std::vector<uint8_t> tail;  // raw bytes after the last line that start no line
};

// Strict: only separators may stand between lines (the viewer's rule).
// SkipUnknown: anything that is not "K" is passed over (the printing rule).
enum class FaxScan : uint8_t { Strict, SkipUnknown };

struct FaxReadResult {
  FaxFile file;
  FormatStatus status = FormatStatus::Ok;
  size_t stopOffset = 0;  // where reading stopped (the data size when it ran to the end)
};

// Finds each line by scanning for "K". Stops at the end of the data (a line
// cut short keeps the `DotColumn`s that are there: Truncated), at a `WidthCode`
// outside the table (BadWidthCode) or, when strict, at a byte that is neither
// a separator nor "K" (SyncError). WriteFaxFile of the result gives the input back.
FaxReadResult ReadFaxFile(std::span<const uint8_t> data, FaxScan scan = FaxScan::Strict);

void AppendGraphicsLine(const GraphicsLine& line, std::vector<uint8_t>& out);
std::vector<uint8_t> WriteFaxFile(const FaxFile& file);

// The picture: W (of the last line, as the viewer lays it out) dots wide and
// six dots per line high; index 1 is a printed dot (black), 0 paper (white).
// Lines narrower than W are filled with paper, wider ones are cut.
ImageResult FaxImage(const FaxFile& file);
ImageResult DecodeFaxImage(std::span<const uint8_t> data);

}  // namespace pictures
