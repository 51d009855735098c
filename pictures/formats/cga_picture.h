#pragma once
// A CGA graphics picture of BIOS mode 4, 5 or 6: 200 lines of 80 bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pictures/formats/colours.h"
#include "pictures/formats/indexed_image.h"

namespace pictures {

inline constexpr size_t kCgaLineBytes = 80;
inline constexpr size_t kCgaLines = 200;
inline constexpr size_t kCgaPictureBytes = kCgaLineBytes * kCgaLines;  // 16000
inline constexpr size_t kCgaOddBankOffset = 0x2000;

// Offset of scan line y in CGA video memory: even lines from 0, odd ones from 2000h.
constexpr size_t CgaLineOffset(size_t y) { return (y & 1) * kCgaOddBankOffset + (y >> 1) * kCgaLineBytes; }

constexpr bool IsCgaGraphicsMode(uint8_t mode) { return mode >= 4 && mode <= 6; }

// The picture of `lines` (80-byte lines from the top, up to 200; missing ones
// stay background): mode 6 is 640 x 200 with a bit per pixel, bit 7 leftmost;
// modes 4 and 5 are 320 x 200 with two bits per pixel, bits 7-6 leftmost.
// A mode that is not 4, 5 or 6 gives BadMode.
ImageResult CgaPictureImage(std::span<const uint8_t> lines, uint8_t mode, CgaColours colours);

}  // namespace pictures
