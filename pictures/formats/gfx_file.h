#pragma once
// `GfxFile`: an 18-byte `GfxHeader`, then run-length coded picture data to the
// end of the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pictures/formats/colours.h"
#include "pictures/formats/indexed_image.h"

namespace pictures {

inline constexpr size_t kGfxHeaderSize = 18;
inline constexpr uint8_t kGfxMode320x200x16 = 0x0D;
inline constexpr uint8_t kGfxMode640x350x16 = 0x10;

struct GfxHeader {
  uint8_t mode = kGfxMode320x200x16;        // BIOS video mode: 4, 5, 6, 13 or 16
  std::array<uint8_t, 16> paletteRegisters{};  // EGA colour values 0-63
  uint8_t border = 0;                        // overscan colour 0-63
};

// The converter's registers before any file is loaded: 0, 1, ..., 15, border 0.
GfxHeader DefaultGfxHeader(uint8_t mode = kGfxMode320x200x16);

// In the CGA modes only the first two registers count: the background colour
// (low 4 bits) and the palette (bit 0).
CgaColours GfxCgaColours(const GfxHeader& header);

std::array<uint8_t, kGfxHeaderSize> WriteGfxHeader(const GfxHeader& header);
std::optional<GfxHeader> ReadGfxHeader(std::span<const uint8_t> data);

struct GfxFile {
  GfxHeader header;
  std::vector<uint8_t> data;  // run-length coded
};

struct GfxReadResult {
  GfxFile file;
  FormatStatus status = FormatStatus::Ok;
};

// Truncated when the file is shorter than its header. Any mode byte is kept.
GfxReadResult ReadGfxFile(std::span<const uint8_t> bytes);
std::vector<uint8_t> WriteGfxFile(const GfxFile& file);

// A file of the given decoded picture bytes.
GfxFile MakeGfxFile(const GfxHeader& header, std::span<const uint8_t> picture);

// How the decoded bytes of a mode fill the screen; none for modes other than
// 4, 5, 6, 13 and 16.
struct GfxLayout {
  int width = 0, height = 0;
  size_t bytesPerRow = 0;
};
std::optional<GfxLayout> GfxLayoutFor(uint8_t mode);

// The picture. CGA modes: 80 bytes per row in CGA bit layout, colours from
// the first two registers. Modes 13 and 16: two pixels per byte, high nibble
// first, each a palette register. Data beyond the screen is ignored; a screen
// the data does not fill stays at index 0 and reports Truncated.
ImageResult GfxImage(const GfxFile& file);
ImageResult DecodeGfxImage(std::span<const uint8_t> bytes);

}  // namespace pictures
