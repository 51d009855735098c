#include "pictures/formats/printer_streams.h"

#include <algorithm>

namespace pictures {

void AppendGraphicsLinePrint(const GraphicsLine& line, PrintPolarity polarity, std::vector<uint8_t>& out) {
  const uint8_t low = WidthLowByte(line.widthCode).value_or(line.widthCode);
  const size_t width = low + 256u * line.widthHigh;
  const uint8_t flip = polarity == PrintPolarity::Reversed ? kDotColumnMask : 0;
  out.push_back(kPrinterEscape);
  out.insert(out.end(), line.command.begin(), line.command.end());
  out.push_back(low);
  out.push_back(line.widthHigh);
  const size_t first = out.size();
  out.resize(first + width, flip);  // missing columns print as empty ones
  const size_t columns = std::min(width, line.dotColumns.size());
  for (size_t k = 0; k < columns; ++k) out[first + k] = static_cast<uint8_t>(line.dotColumns[k] ^ flip);
  out.push_back(kPrinterCarriageReturn);
  out.push_back(kPrinterLineFeed);
}

PrintStreamResult FaxFilePrintStream(std::span<const uint8_t> data, PrintPolarity polarity) {
  PrintStreamResult result;
  const FaxReadResult read = ReadFaxFile(data, FaxScan::SkipUnknown);
  for (const GraphicsLine& line : read.file.lines) AppendGraphicsLinePrint(line, polarity, result.bytes);
  result.status = read.status;
  if (read.status != FormatStatus::BadWidthCode) result.bytes.push_back(kPrinterLineFeed);
  return result;
}

std::vector<uint8_t> ScreenImagePrintStream(const ScreenImageFile& file, PrintPolarity polarity) {
  constexpr size_t kBands = kCgaLines / 4;  // four scan lines of 8 dots make 32 of the 800 columns
  const uint8_t invert = polarity == PrintPolarity::Normal ? 0xFF : 0x00;
  std::vector<uint8_t> out;
  out.reserve(kScreenImagePrintSize);
  for (size_t column = 0; column < kCgaLineBytes; ++column) {
    out.insert(out.end(), {kPrinterEscape, '3', 0x18, kPrinterCarriageReturn});
    out.insert(out.end(), {kPrinterEscape, 'L', 0x20, 0x03});
    for (size_t band = kBands; band-- > 0;) {
      for (size_t k = 4; k-- > 0;) {
        uint8_t byte = static_cast<uint8_t>(ScanLine(file, 4 * band + k)[column] ^ invert);
        if (byte == 0x1A) byte = 0x18;  // Ctrl-Z ends output to a DOS device that is not in raw mode
        out.insert(out.end(), 4, byte);
      }
    }
    out.push_back(kPrinterLineFeed);
  }
  out.push_back(kPrinterCarriageReturn);
  out.push_back(kPrinterLineFeed);
  return out;
}

}  // namespace pictures
