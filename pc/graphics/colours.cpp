#include "pc/graphics/colours.h"

namespace pc {

Rgb cga_colour(int index) {
  index &= 15;
  const std::uint8_t lo = (index & 8) ? 0x55 : 0x00;
  Rgb c{static_cast<std::uint8_t>(lo + ((index & 4) ? 0xAA : 0)), static_cast<std::uint8_t>(lo + ((index & 2) ? 0xAA : 0)),
        static_cast<std::uint8_t>(lo + ((index & 1) ? 0xAA : 0))};
  if (index == 6) c.g = 0x55;  // the monitor's brown
  return c;
}

Rgb ega_colour(int value) {
  auto channel = [value](int primary, int secondary) {
    return static_cast<std::uint8_t>(((value >> primary) & 1) * 0xAA + ((value >> secondary) & 1) * 0x55);
  };
  return {channel(2, 5), channel(1, 4), channel(0, 3)};
}

Rgb ega_colour_200_lines(int value) { return cga_colour((value & 7) | ((value & 0x10) ? 8 : 0)); }

}  // namespace pc
