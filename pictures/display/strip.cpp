#include "pictures/display/strip.h"

#include <array>

#include "pc/machine.h"
#include "pictures/display/display_kind.h"

namespace pictures {
namespace {

struct PatternLayout {
  int groupSize;
  std::array<uint8_t, 8> kept;  // positions in the group, leftmost pixel first
};

constexpr PatternLayout LayoutOf(StripPattern pattern) {
  switch (pattern) {
    case StripPattern::TwelveToEight:
      return {12, {1, 2, 4, 5, 7, 8, 10, 11}};
    case StripPattern::TenToEight:
      return {10, {0, 1, 2, 4, 5, 6, 7, 9}};
    case StripPattern::EightToEight:
      break;
  }
  return {8, {0, 1, 2, 3, 4, 5, 6, 7}};
}

}  // namespace

int GroupSize(StripPattern pattern) { return LayoutOf(pattern).groupSize; }

void DrawStrip(uint16_t strip, std::span<const DotColumn> data, uint16_t firstGroup, uint16_t groupCount,
               StripPattern pattern, bool reversed) {
  pc::Memory& memory = pc::this_pc().memory();
  const ScreenGeometry& screen = GeometryOf(CurrentDisplayKind());
  const PatternLayout layout = LayoutOf(pattern);
  const size_t size = static_cast<size_t>(layout.groupSize);
  const uint32_t top = uint32_t{kStripHeight} * strip;
  // A set dot is printed: normal polarity lights the paper.
  const uint8_t flip = reversed ? 0x00 : kDotColumnMask;

  for (uint16_t b = 0; b < groupCount && b < screen.bytesPerLine; ++b) {
    const size_t first = (size_t{firstGroup} + b) * size;
    if (first + size > data.size()) break;
    std::array<uint8_t, kStripHeight> lines{};
    for (size_t bit = 0; bit < layout.kept.size(); ++bit) {
      const uint8_t dots = static_cast<uint8_t>(data[first + layout.kept[bit]] ^ flip);
      const auto pixel = static_cast<uint8_t>(0x80 >> bit);
      for (int k = 0; k < kStripHeight; ++k)
        if (dots & (0x20 >> k)) lines[static_cast<size_t>(k)] |= pixel;
    }
    for (int k = 0; k < kStripHeight; ++k) {
      const uint32_t y = top + static_cast<uint32_t>(k);
      if (y >= screen.lines) break;
      const uint16_t offset = static_cast<uint16_t>(LineOffset(screen, static_cast<uint16_t>(y)) + b);
      memory.poke(screen.videoSegment, offset, lines[static_cast<size_t>(k)]);
    }
  }
}

}  // namespace pictures
