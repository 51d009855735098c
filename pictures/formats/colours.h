#pragma once
// The colours a picture's registers stand for on the PC's adapters.
#include <array>
#include <cstdint>
#include <vector>

#include "pictures/formats/indexed_image.h"

namespace pictures {

// CGA colour 0-15 (IRGB; colour 6 is brown). Higher bits are ignored.
Rgb CgaColourRgb(uint8_t colour);

// EGA colour value 0-63 (bits rgbRGB: bit 0 blue, 1 green, 2 red at 2/3
// intensity, bits 3-5 the same at 1/3). Higher bits are ignored.
Rgb EgaColourRgb(uint8_t value);

// The same value in the EGA's 200-line modes (such as mode 13), where the
// monitor runs as a CGA one: bits 0-2 are blue, green, red and bit 4 the
// intensity; bits 3 and 5 show nothing.
Rgb EgaColourRgb200Lines(uint8_t value);

// The colour settings of the CGA graphics modes, as the BIOS sets them with
// service 0Bh: background (BH = 0) and palette (BH = 1).
struct CgaColours {
  uint8_t background = 0;  // 0-15; also the border
  uint8_t palette = 0;     // 0 or 1
};

// Palette of BIOS mode 4, 5 or 6 as an EGA/VGA shows it after the two 0Bh calls:
// mode 6 is background and white; modes 4 and 5 are background, then
// green, red, brown (palette 0) or cyan, magenta, light grey (palette 1).
std::vector<Rgb> CgaPalette(uint8_t mode, CgaColours colours);

// The 16 palette registers of an EGA mode, as colours (350 or 200 lines).
std::vector<Rgb> EgaPalette(const std::array<uint8_t, 16>& registers, bool twoHundredLines);

}  // namespace pictures
