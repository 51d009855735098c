#pragma once
// Grey-level pixels as patterns of lit dots on a two-colour graphics screen:
// each pixel is four dots wide, two pixels to a screen byte.
#include <array>
#include <cstdint>
#include <span>

#include "pictures/formats/grey_level.h"

namespace pictures {

// Low nibble, bit 3 leftmost, for 8-level values 0 to 7.
inline constexpr std::array<uint8_t, 8> Level8Patterns{0x0F, 0x0D, 0x0B, 0x06, 0x05, 0x04, 0x02, 0x00};
// High nibble, bit 7 leftmost, for 4-level values 0 to 3.
inline constexpr std::array<uint8_t, 4> Level4Patterns{0xF0, 0xA0, 0x40, 0x00};

// Plots the pixels of one pixel byte into one screen line (its bytes, pixel
// col in byte col / 2) from pixel column col on, and advances col. A pixel past
// maxCol ends the call, as does one past the end of the line.
// 8 levels: the first pixel replaces its whole screen byte, the second is ored in.
// 4 levels: a pixel at an even col replaces the byte, one at an odd col is ored in.
void PlotGreyByteInLine(std::span<uint8_t> line, uint16_t& col, uint16_t maxCol, uint8_t byte, GreyLevels levels);

}  // namespace pictures
