#pragma once
// Switching between text and the picture graphics mode: BIOS mode 6 on a
// CGA, the Hercules card programmed through its ports.
#include <array>
#include <cstdint>

namespace pictures {

// CRTC registers 0-11 of the Hercules card for 720 x 348 graphics and for
// 80 x 25 text.
inline constexpr std::array<uint8_t, 12> HerculesGraphicsCrtc{0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                               0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
inline constexpr std::array<uint8_t, 12> HerculesTextCrtc{0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                                           0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

inline constexpr uint8_t kCgaPictureMode = 6;

// Programs the Hercules card for graphics (first page cleared) or for text
// (the text page filled with blanks in the normal attribute).
void HerculesMode(bool graphics);

// Enters the picture graphics mode of the current display and clears it.
void GraphicsOn();

// Back to text: the Hercules text set-up, or textMode set by the BIOS on a CGA.
void GraphicsOff(uint8_t textMode);

}  // namespace pictures
