#pragma once
// The character generator: bitmap fonts for all 256 CP437 characters,
// rasterised at run time from the pixel-grid outline fonts of Debian's
// fonts-pc and fonts-pc-extra (never a copied ROM font).
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

enum class FontFace {
  Bios8x8,   // graphics-mode text of the video BIOS
  Cga8x8,    // CGA text
  Ega8x14,   // EGA text, and mode 10h graphics text
  Vga8x16,   // VGA text
  Mda9x14,   // monochrome (Hercules) text
};

class BitmapFont {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  // Row y of character ch; bit (width - 1 - x) is column x.
  std::uint16_t row(std::uint8_t ch, int y) const { return rows_[ch * height_ + y]; }
  bool dot(std::uint8_t ch, int x, int y) const { return (row(ch, y) >> (width_ - 1 - x)) & 1; }

 private:
  friend const BitmapFont* font(FontFace face);
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint16_t> rows_;
};

// Where the font files live.
std::string font_directory();
std::string font_path(FontFace face);

// The face, loaded once per process; nullptr when its file is missing or
// unreadable (the fonts packages are not installed).
const BitmapFont* font(FontFace face);

}  // namespace pc
