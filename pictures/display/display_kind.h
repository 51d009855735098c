#pragma once
// The two displays pictures are shown on, and where their screen lines lie.
// The kind follows the BIOS video mode byte: 7 is the Hercules card, any
// other mode a CGA (in BIOS mode 6).
#include <array>
#include <cstdint>

namespace pictures {

enum class DisplayKind : uint8_t { Cga, Hercules };

// Reads the mode byte at 0040:0049 of the running PC.
DisplayKind CurrentDisplayKind();

inline constexpr std::array<uint16_t, 4> BankOffsets{0x0000, 0x2000, 0x4000, 0x6000};

struct ScreenGeometry {
  uint16_t videoSegment;
  uint16_t banks;
  uint16_t bytesPerLine;
  uint16_t lines;
};

inline constexpr ScreenGeometry kCgaGeometry{0xB800, 2, 80, 200};
inline constexpr ScreenGeometry kHerculesGeometry{0xB000, 4, 90, 348};

constexpr const ScreenGeometry& GeometryOf(DisplayKind kind) {
  return kind == DisplayKind::Hercules ? kHerculesGeometry : kCgaGeometry;
}

// Offset of screen line y in the video segment.
constexpr uint16_t LineOffset(const ScreenGeometry& g, uint16_t y) {
  return static_cast<uint16_t>(BankOffsets[y % g.banks] + (y / g.banks) * g.bytesPerLine);
}

}  // namespace pictures
