#include "pictures/formats/colours.h"

namespace pictures {

Rgb CgaColourRgb(uint8_t colour) {
  colour &= 0x0F;
  if (colour == 6) return {0xAA, 0x55, 0x00};  // the monitor turns dark yellow into brown
  const uint8_t bright = (colour & 0x08) ? 0x55 : 0x00;
  auto level = [&](uint8_t bit) { return static_cast<uint8_t>(((colour & bit) ? 0xAA : 0x00) + bright); };
  return {level(0x04), level(0x02), level(0x01)};
}

Rgb EgaColourRgb(uint8_t value) {
  auto level = [&](uint8_t primary, uint8_t secondary) {
    return static_cast<uint8_t>(((value & primary) ? 0xAA : 0x00) + ((value & secondary) ? 0x55 : 0x00));
  };
  return {level(0x04, 0x20), level(0x02, 0x10), level(0x01, 0x08)};
}

Rgb EgaColourRgb200Lines(uint8_t value) {
  return CgaColourRgb(static_cast<uint8_t>((value & 0x07) | ((value & 0x10) >> 1)));
}

std::vector<Rgb> CgaPalette(uint8_t mode, CgaColours colours) {
  const Rgb background = CgaColourRgb(colours.background);
  if (mode == 6) return {background, CgaColourRgb(15)};
  const uint8_t first = (colours.palette & 1) ? 3 : 2;
  return {background, CgaColourRgb(first), CgaColourRgb(static_cast<uint8_t>(first + 2)),
          CgaColourRgb(static_cast<uint8_t>(first + 4))};
}

std::vector<Rgb> EgaPalette(const std::array<uint8_t, 16>& registers, bool twoHundredLines) {
  std::vector<Rgb> palette;
  palette.reserve(registers.size());
  for (uint8_t value : registers) palette.push_back(twoHundredLines ? EgaColourRgb200Lines(value) : EgaColourRgb(value));
  return palette;
}

}  // namespace pictures
