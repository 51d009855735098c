#include "pictures/formats/grey_patterns.h"

namespace pictures {

void PlotGreyByteInLine(std::span<uint8_t> line, uint16_t& col, uint16_t maxCol, uint8_t byte, GreyLevels levels) {
  const GreyPixels pixels = UnpackGreyByte(byte, levels);
  auto fits = [&] { return col <= maxCol && col / 2u < line.size(); };
  if (levels == GreyLevels::Eight) {
    // The column test guards only the first pixel of the pair.
    if (!fits()) return;
    line[col / 2u] = static_cast<uint8_t>(Level8Patterns[pixels.value[0]] << 4);
    ++col;
    if (col / 2u < line.size()) line[col / 2u] |= Level8Patterns[pixels.value[1]];
    ++col;
    return;
  }
  for (int k = 0; k < pixels.count; ++k) {
    if (!fits()) return;
    const uint8_t pattern = Level4Patterns[pixels.value[static_cast<size_t>(k)]];
    if (col % 2 == 0)
      line[col / 2u] = pattern;
    else
      line[col / 2u] |= static_cast<uint8_t>(pattern >> 4);
    ++col;
  }
}

}  // namespace pictures
