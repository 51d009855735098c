#include "pictures/printing/graphics_line_printer.h"

#include <algorithm>
#include <vector>

#include "pictures/formats/offset_encoding.h"
#include "pictures/formats/printer_streams.h"

namespace pictures {
namespace {

// Positions in the printed line: ESC, four command bytes, the count's low byte.
constexpr size_t kLowCountPosition = 1 + kCommandBytes;

}  // namespace

std::optional<GraphicsLine> GraphicsLineInBurst(std::span<const uint8_t> burst) {
  const auto escape = std::find(burst.begin(), burst.end(), kEscapeChar);
  const size_t at = static_cast<size_t>(escape - burst.begin());
  if (burst.size() - at < kGraphicsLineHeader) return std::nullopt;
  GraphicsLine line;
  line.lead.assign(burst.begin(), escape);
  for (size_t k = 0; k < kCommandBytes; ++k) line.command[k] = FromOffset(burst[at + 1 + k]);
  line.widthCode = burst[at + 1 + kCommandBytes];
  line.widthHigh = FromOffset(burst[at + 2 + kCommandBytes]);
  const size_t low = WidthLowByte(line.widthCode).value_or(line.widthCode);
  const size_t width = low + 256u * line.widthHigh;
  const auto dots = burst.subspan(at + kGraphicsLineHeader);
  const size_t present = std::min(width, dots.size());
  line.dotColumns.resize(present);
  std::transform(dots.begin(), dots.begin() + static_cast<ptrdiff_t>(present), line.dotColumns.begin(), FromOffset);
  return line;
}

bool PrintGraphicsLine(std::span<const uint8_t> burst, PicturePrinter& printer) {
  const std::optional<GraphicsLine> line = GraphicsLineInBurst(burst);
  if (!line) return true;
  std::vector<uint8_t> bytes;
  AppendGraphicsLinePrint(*line, PrintPolarity::Normal, bytes);
  // The closing CR LF goes to the device once the whole line has gone out.
  const size_t lineEnd = bytes.size() - 2;
  for (size_t k = 0; k < lineEnd; ++k) {
    if (!printer.Ready()) return false;
    if (k == kLowCountPosition)
      printer.ToDevice(bytes[k]);
    else
      printer.ToBios(bytes[k]);
  }
  printer.ToDevice(bytes[lineEnd]);
  printer.ToDevice(bytes[lineEnd + 1]);
  return true;
}

}  // namespace pictures
