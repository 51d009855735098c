#include "pictures/formats/fax_file.h"

#include <algorithm>

#include "pictures/formats/offset_encoding.h"

namespace pictures {

std::optional<uint8_t> WidthLowByte(uint8_t widthCode) {
  for (const WidthCodeEntry& entry : kWidthCodes)
    if (entry.code == widthCode) return entry.lowByte;
  return std::nullopt;
}

std::optional<uint8_t> WidthCodeFor(uint8_t lowByte) {
  for (const WidthCodeEntry& entry : kWidthCodes)
    if (entry.lowByte == lowByte) return entry.code;
  return std::nullopt;
}

std::optional<uint32_t> DeclaredWidth(const GraphicsLine& line) {
  const std::optional<uint8_t> low = WidthLowByte(line.widthCode);
  if (!low) return std::nullopt;
  return *low + 256u * line.widthHigh;
}

std::optional<GraphicsLine> MakeGraphicsLine(std::span<const uint8_t> dotColumns, std::span<const uint8_t> lead,
                                             const std::array<uint8_t, kCommandBytes>& command) {
  if (dotColumns.size() > 0xFFFF) return std::nullopt;
  const std::optional<uint8_t> code = WidthCodeFor(static_cast<uint8_t>(dotColumns.size() & 0xFF));
  if (!code) return std::nullopt;
  if (std::any_of(dotColumns.begin(), dotColumns.end(), [](uint8_t v) { return v > kDotColumnMask; }))
    return std::nullopt;
  GraphicsLine line;
  line.lead.assign(lead.begin(), lead.end());
  line.command = command;
  line.widthCode = *code;
  line.widthHigh = static_cast<uint8_t>(dotColumns.size() >> 8);
  line.dotColumns.assign(dotColumns.begin(), dotColumns.end());
  return line;
}

FaxReadResult ReadFaxFile(std::span<const uint8_t> data, FaxScan scan) {
  FaxReadResult result;
  const size_t n = data.size();
  size_t leadStart = 0;
  size_t i = 0;
  auto stop = [&](FormatStatus status) {
    result.status = status;
    result.stopOffset = i;
  };
  while (i < n) {
    const uint8_t c = data[i];
    if (c != kEscapeChar) {
      if (scan == FaxScan::Strict && !IsFaxSeparator(c)) {
        stop(FormatStatus::SyncError);
        break;
      }
      ++i;
      continue;
    }
    if (n - i < kGraphicsLineHeader) {
      stop(FormatStatus::Truncated);
      break;
    }
    GraphicsLine line;
    line.widthCode = data[i + 1 + kCommandBytes];
    const std::optional<uint8_t> low = WidthLowByte(line.widthCode);
    if (!low) {
      stop(FormatStatus::BadWidthCode);
      break;
    }
    line.lead.assign(data.begin() + static_cast<ptrdiff_t>(leadStart), data.begin() + static_cast<ptrdiff_t>(i));
    for (size_t k = 0; k < kCommandBytes; ++k) line.command[k] = FromOffset(data[i + 1 + k]);
    line.widthHigh = FromOffset(data[i + 2 + kCommandBytes]);
    const size_t width = *low + 256u * line.widthHigh;
    const size_t first = i + kGraphicsLineHeader;
    const size_t available = std::min(width, n - first);
    line.dotColumns.resize(available);
    for (size_t k = 0; k < available; ++k) line.dotColumns[k] = FromOffset(data[first + k]);
    result.file.lines.push_back(std::move(line));
    i = first + available;
    leadStart = i;
    if (available < width) {
      stop(FormatStatus::Truncated);
      break;
    }
  }
  if (i >= n && result.status == FormatStatus::Ok) result.stopOffset = n;
  result.file.tail.assign(data.begin() + static_cast<ptrdiff_t>(leadStart), data.end());
  return result;
}

void AppendGraphicsLine(const GraphicsLine& line, std::vector<uint8_t>& out) {
  out.insert(out.end(), line.lead.begin(), line.lead.end());
  out.push_back(kEscapeChar);
  for (uint8_t v : line.command) out.push_back(ToOffset(v));
  out.push_back(line.widthCode);
  out.push_back(ToOffset(line.widthHigh));
  const size_t first = out.size();
  out.resize(first + line.dotColumns.size());
  for (size_t k = 0; k < line.dotColumns.size(); ++k) out[first + k] = ToOffset(line.dotColumns[k]);
}

std::vector<uint8_t> WriteFaxFile(const FaxFile& file) {
  std::vector<uint8_t> out;
  size_t size = file.tail.size();
  for (const GraphicsLine& line : file.lines) size += line.lead.size() + kGraphicsLineHeader + line.dotColumns.size();
  out.reserve(size);
  for (const GraphicsLine& line : file.lines) AppendGraphicsLine(line, out);
  out.insert(out.end(), file.tail.begin(), file.tail.end());
  return out;
}

ImageResult FaxImage(const FaxFile& file) {
  ImageResult result;
  if (file.lines.empty()) {
    result.status = FormatStatus::Empty;
    return result;
  }
  // Every line the reader keeps has a code from the table.
  const size_t width = DeclaredWidth(file.lines.back()).value_or(0);
  if (width == 0) {
    result.status = FormatStatus::Empty;
    return result;
  }
  if (!AllocateImage(result.image, width, file.lines.size() * kStripHeight, 0)) {
    result.status = FormatStatus::TooLarge;
    return result;
  }
  result.image.palette = {Rgb{0xFF, 0xFF, 0xFF}, Rgb{0x00, 0x00, 0x00}};
  uint8_t* strip = result.image.pixels.data();
  for (const GraphicsLine& line : file.lines) {
    const size_t columns = std::min(width, line.dotColumns.size());
    for (int k = 0; k < kStripHeight; ++k) {
      uint8_t* row = strip + static_cast<size_t>(k) * width;
      const int shift = kStripHeight - 1 - k;  // bit 5 is the top dot
      for (size_t x = 0; x < columns; ++x) row[x] = static_cast<uint8_t>((line.dotColumns[x] >> shift) & 1);
    }
    strip += width * kStripHeight;
  }
  return result;
}

ImageResult DecodeFaxImage(std::span<const uint8_t> data) {
  const FaxReadResult read = ReadFaxFile(data);
  ImageResult result = FaxImage(read.file);
  if (result.status != FormatStatus::TooLarge && read.status != FormatStatus::Ok) result.status = read.status;
  return result;
}

}  // namespace pictures
