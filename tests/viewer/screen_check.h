#pragma once
// What the graphics screen must show of a FAX picture in a given view,
// worked out from the definitions: strip s of the screen is picture strip
// topStrip + s, six lines from line 6s; screen byte b is group hOffset + b of
// 12 columns (positions 0, 3, 6 and 9 skipped) or 8; a pixel is lit where
// its dot is paper, or printed when reversed. A group the picture does not
// hold whole is left dark.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "tests/viewer/fax_builder.h"
#include "viewer/strip_view.h"

namespace viewer_test {

struct Screen {
  std::uint16_t segment, banks, bytesPerLine, lines, strips;
};
inline constexpr Screen kCga{0xB800, 2, 80, 200, 33};
inline constexpr Screen kHercules{0xB000, 4, 90, 348, 53};

inline std::uint16_t LineOffset(const Screen& screen, int y) {
  return static_cast<std::uint16_t>((y % screen.banks) * 0x2000 + (y / screen.banks) * screen.bytesPerLine);
}

// The screen byte at line y, byte b, for pictures whose lines share one width.
inline std::uint8_t ExpectedByte(const std::vector<FaxLine>& lines, const viewer::StripView& view, const Screen& screen,
                                 int y, int b) {
  static constexpr std::array<int, 8> kCompressed{1, 2, 4, 5, 7, 8, 10, 11};
  const int s = y / 6, k = y % 6;
  const int shown = std::min<int>(view.stripCount, screen.strips);
  if (s >= shown || b >= 80) return 0;
  const int size = view.compress ? 12 : 8;
  const int perRow = view.width / size;
  const int group = view.hOffset + b;
  if (group > std::min(view.hOffset + 79, perRow - 1)) return 0;
  const Columns& columns = lines.at(static_cast<std::size_t>(view.topStrip + s)).columns;
  if (static_cast<std::size_t>((group + 1) * size) > columns.size()) return 0;
  std::uint8_t byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const int column = group * size + (view.compress ? kCompressed[static_cast<std::size_t>(bit)] : bit);
    const bool printed = (columns[static_cast<std::size_t>(column)] >> (5 - k)) & 1;
    if (printed == view.reverse) byte = static_cast<std::uint8_t>(byte | (0x80 >> bit));
  }
  return byte;
}

// "" when video memory shows the view, else where it first differs.
inline std::string ScreenDifference(pc::Machine& machine, const std::vector<FaxLine>& lines, const viewer::StripView& view,
                                    const Screen& screen) {
  int wrong = 0;
  std::string first;
  for (int y = 0; y < screen.lines; ++y) {
    for (int b = 0; b < screen.bytesPerLine; ++b) {
      const std::uint8_t shown = machine.memory().peek(screen.segment, static_cast<std::uint16_t>(LineOffset(screen, y) + b));
      const std::uint8_t expected = ExpectedByte(lines, view, screen, y, b);
      if (shown == expected) continue;
      if (wrong++ == 0)
        first = "line " + std::to_string(y) + " byte " + std::to_string(b) + ": " + std::to_string(shown) + " not " +
                std::to_string(expected);
    }
  }
  return wrong ? std::to_string(wrong) + " bytes differ, first at " + first : "";
}

}  // namespace viewer_test
