#pragma once
// GFX pictures on the screen of their mode: the decoded picture bytes one
// after the other from the top left (in the CGA modes a byte of video memory
// at B800h, in the 16-colour modes two pixels, high nibble first, written
// through the EGA's planes), and the colour registers of the header.
#include <array>
#include <cstdint>
#include <optional>

#include "pictures/formats/gfx_file.h"

namespace pictures {

// Header byte 0 is the mode, 1-16 the palette registers, 17 the border.
using GfxHeaderBytes = std::array<uint8_t, kGfxHeaderSize>;

// Sets one pixel of planar memory at A000h to colour (0-15) in write mode 0:
// the bit mask selects the pixel, a read loads the latches, the pixel is
// cleared in all planes and then set in the colour's planes.
void EgaPutPixel(int x, int y, uint8_t colour, uint16_t bytesPerRow);

class GfxPlot {
 public:
  // For a mode that GfxLayoutFor knows (4, 5, 6, 13 or 16); none otherwise.
  static std::optional<GfxPlot> ForMode(uint8_t mode);

  // Puts the next decoded byte; false once the screen is full, as data
  // beyond the screen is not shown.
  bool Put(uint8_t value);

 private:
  GfxPlot(bool planar, int width, int height) : planar_(planar), width_(width), height_(height) {}

  bool planar_;
  int width_;  // pixels across in the planar modes, bytes across in the CGA ones
  int height_;
  int x_ = 0, y_ = 0;
};

// "A" to "Q" raise header byte 1 to 17 (palette registers 0-15, then the
// border) by one, "a" to "q" lower it, modulo 64. False for any other key.
bool AdjustGfxRegister(GfxHeaderBytes& header, char key);

// In the CGA modes only the background (low 4 bits of byte 1) and the
// palette (bit 0 of byte 2) count: the key steps keep them in range.
void MaskCgaColours(GfxHeaderBytes& header);

// Sets the adapter from the header: in the 16-colour modes the 16 palette
// registers and the border; in the CGA modes byte 1 as background and
// border and byte 2 as palette.
void ApplyGfxColours(const GfxHeaderBytes& header);

}  // namespace pictures
