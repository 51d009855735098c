#pragma once
// Colours as the monitors show them: the 16 RGBI colours of a CGA (dark
// yellow shown as brown) and the 64 rgbRGB colours of an EGA.
#include <cstdint>

namespace pc {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// 0-15: black, blue, green, cyan, red, magenta, brown, light grey, then bright.
Rgb cga_colour(int index);
// A 6-bit EGA colour value: bits 0-2 blue, green, red at 2/3, bits 3-5 at 1/3.
Rgb ega_colour(int value);
// The same value on a 200-line mode, where the monitor takes bits 0-2 as RGB
// and bit 4 as intensity.
Rgb ega_colour_200_lines(int value);

}  // namespace pc
