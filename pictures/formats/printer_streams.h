#pragma once
// The byte streams an Epson-compatible dot-matrix printer receives for a FAX
// line and for a screen image. Sending them is the printing code's job.
#include <cstdint>
#include <span>
#include <vector>

#include "pictures/formats/fax_file.h"
#include "pictures/formats/indexed_image.h"
#include "pictures/formats/screen_image.h"

namespace pictures {

enum class PrintPolarity : uint8_t { Normal, Reversed };

inline constexpr uint8_t kPrinterEscape = 0x1B;
inline constexpr uint8_t kPrinterLineFeed = 0x0A;
inline constexpr uint8_t kPrinterFormFeed = 0x0C;
inline constexpr uint8_t kPrinterCarriageReturn = 0x0D;

// One printed `GraphicsLine`: 1Bh, the four command bytes, the low count byte
// from the `WidthCode` table (a code outside it goes out as it is), the high
// count byte, the W `DotColumn`s (exclusive-ored with 3Fh when reversed), CR LF.
// A line whose data ended early is completed with empty columns, so that the
// printer never takes the bytes after it for picture data.
void AppendGraphicsLinePrint(const GraphicsLine& line, PrintPolarity polarity, std::vector<uint8_t>& out);

struct PrintStreamResult {
  std::vector<uint8_t> bytes;
  FormatStatus status = FormatStatus::Ok;
};

// A whole `FaxFile` printed: every line found by "K" (other bytes are passed
// over), then a single line feed. A `WidthCode` outside the table ends printing
// before any byte of that line (BadWidthCode; no line feed follows).
PrintStreamResult FaxFilePrintStream(std::span<const uint8_t> data, PrintPolarity polarity);

// A `ScreenImageFile` turned a quarter turn clockwise: for each of the 80 byte
// columns, ESC "3" 18h CR, ESC "L" 20h 03h, 800 bit-image bytes, LF; then CR LF.
inline constexpr size_t kScreenImagePrintSize = 80 * (4 + 4 + 800 + 1) + 2;
std::vector<uint8_t> ScreenImagePrintStream(const ScreenImageFile& file, PrintPolarity polarity);

}  // namespace pictures
