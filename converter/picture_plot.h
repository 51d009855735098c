#pragma once
// GFX picture data on the screen of its mode, one decoded byte after the
// other from the top left: in the CGA modes a byte is a screen byte of video
// memory at B800h; in the 16-colour modes it is two pixels (high nibble
// first) written through the EGA's planes.
#include <cstdint>
#include <optional>

namespace converter {

// Sets one pixel of planar memory at A000h to colour (0-15) in write mode 0:
// the bit mask selects the pixel, a read loads the latches, the pixel is
// cleared in all planes and then set in the colour's planes.
void ega_put_pixel(int x, int y, std::uint8_t colour, std::uint16_t bytes_per_row);

class PicturePlot {
 public:
  // For a mode that GfxLayoutFor knows (4, 5, 6, 13 or 16); none otherwise.
  static std::optional<PicturePlot> for_mode(std::uint8_t mode);

  // Puts the next decoded byte; false once the screen is full, as data
  // beyond the screen is not shown.
  bool put(std::uint8_t value);

 private:
  PicturePlot(bool planar, int width, int height) : planar_(planar), width_(width), height_(height) {}

  bool planar_;
  int width_;   // pixels across in the planar modes, bytes across in the CGA ones
  int height_;
  int x_ = 0, y_ = 0;
};

}  // namespace converter
