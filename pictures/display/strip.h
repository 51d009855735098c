#pragma once
// FAX pictures on the graphics screen: one `GraphicsLine` is a strip of six
// screen lines, each screen byte made from one group of `DotColumn`s.
#include <cstdint>
#include <span>

#include "pictures/formats/fax_file.h"

namespace pictures {

// How a group of `DotColumn`s becomes the eight pixels of a screen byte.
enum class StripPattern : uint8_t {
  TwelveToEight,  // 12 columns, positions 0, 3, 6 and 9 skipped
  TenToEight,     // 10 columns, positions 3 and 8 skipped
  EightToEight,   // 8 columns, none skipped
};

int GroupSize(StripPattern pattern);

// Draws strip `strip` (screen lines 6 x strip to 6 x strip + 5) of the current
// display: screen byte b is group firstGroup + b of `data` (values less 30h,
// bit 5 the top dot). A dot lights its pixel when it is paper (normal) or
// printed (reversed). Groups that `data` does not hold whole, bytes past the
// end of a screen line and lines below the screen are not drawn.
void DrawStrip(uint16_t strip, std::span<const DotColumn> data, uint16_t firstGroup, uint16_t groupCount,
               StripPattern pattern, bool reversed);

}  // namespace pictures
