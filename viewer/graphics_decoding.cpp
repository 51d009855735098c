#include "viewer/graphics_decoding.h"

#include <algorithm>

#include "pictures/formats/fax_file.h"
#include "pictures/formats/offset_encoding.h"

namespace viewer {

namespace {

bool IsLineMark(std::uint8_t c) { return pictures::IsFaxSeparator(c) || c == pictures::kEscapeChar; }

}  // namespace

DecodeResult DecodeGraphicsFile(std::span<std::uint8_t> data, std::uint16_t width) {
  DecodeResult result;
  result.width = width;
  // Signed, so that a file shorter than the unsearched tail holds nothing.
  const int n = static_cast<int>(std::min<std::size_t>(data.size(), kViewerBufferSize));
  const int searchEnd = n - kUnsearchedTail;
  int i = 0, j = 0;
  while (j < n - 1) {
    while (j < searchEnd && !IsLineMark(data[static_cast<std::size_t>(j)])) ++j;
    if (j > searchEnd) break;
    const std::uint8_t c = data[static_cast<std::size_t>(j)];
    if (pictures::IsFaxSeparator(c)) {
      ++j;
      continue;
    }
    if (c != pictures::kEscapeChar) {
      result.end = DecodeEnd::SyncError;
      result.stoppedAt = static_cast<std::uint16_t>(j);
      break;
    }
    // The header lies inside the data: j is at least 50 bytes from its end.
    const auto low = pictures::WidthLowByte(data[static_cast<std::size_t>(j) + 1 + pictures::kCommandBytes]);
    if (!low) {
      result.end = DecodeEnd::BadWidthCode;
      result.stoppedAt = static_cast<std::uint16_t>(j);
      break;
    }
    const std::uint8_t high = pictures::FromOffset(data[static_cast<std::size_t>(j) + 2 + pictures::kCommandBytes]);
    result.width = static_cast<std::uint16_t>(*low + 256 * high);
    j += static_cast<int>(pictures::kGraphicsLineHeader);
    ++result.stripCount;
    const int copied = std::min<int>(result.width, n - j);
    // The output never overtakes the input: each line leaves its header behind.
    for (int k = 0; k < copied; ++k) data[static_cast<std::size_t>(i++)] = pictures::FromOffset(data[static_cast<std::size_t>(j++)]);
  }
  result.decoded = static_cast<std::uint16_t>(i);
  if (result.end == DecodeEnd::EndOfData) result.stoppedAt = static_cast<std::uint16_t>(std::max(j, 0));
  return result;
}

}  // namespace viewer
