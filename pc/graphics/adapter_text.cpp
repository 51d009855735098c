// Text in graphics modes, as the video BIOS draws it: 8-pixel-wide glyphs of
// the mode's character height, and scrolling of character rectangles.
#include <algorithm>

#include "pc/graphics/adapter.h"
#include "pc/graphics/font.h"

namespace pc {

void GraphicsAdapter::draw_char(std::uint8_t ch, std::uint8_t colour, int row, int col) {
  if (!current_) return;
  const GraphicsMode& m = *current_;
  if (row < 0 || col < 0 || col >= m.columns || (row + 1) * m.char_height > m.height) return;
  const BitmapFont* glyphs = font(m.char_height == 8 ? FontFace::Bios8x8 : FontFace::Ega8x14);
  if (!glyphs) return;  // the font package is missing; the display reports it
  // In the 640 x 200 mode the BIOS draws the glyph itself whatever the colour.
  const int fg = m.bits_per_pixel == 1 ? 1 : colour & ((1 << m.bits_per_pixel) - 1);
  const bool xor_mode = (colour & 0x80) != 0;
  const int x0 = col * 8;
  const int y0 = row * m.char_height;
  for (int y = 0; y < m.char_height; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int c = glyphs->dot(ch, x, y) ? fg : 0;
      put_pixel(x0 + x, y0 + y, xor_mode ? (pixel(x0 + x, y0 + y) ^ c) : c);
    }
  }
}

void GraphicsAdapter::scroll(int lines, bool up, std::uint8_t fill, int top, int left, int bottom, int right) {
  if (!current_) return;
  const GraphicsMode& m = *current_;
  const int rows = m.height / m.char_height;
  bottom = std::min(bottom, rows - 1);
  right = std::min(right, m.columns - 1);
  top = std::max(top, 0);
  left = std::max(left, 0);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  const int colour = fill & ((1 << m.bits_per_pixel) - 1);
  const int x0 = left * 8;
  const int x1 = (right + 1) * 8;
  auto copy_line = [&](int to, int from) {
    for (int x = x0; x < x1; ++x) put_pixel(x, to, pixel(x, from));
  };
  auto blank_line = [&](int y) {
    for (int x = x0; x < x1; ++x) put_pixel(x, y, colour);
  };
  const int ch = m.char_height;
  const int shift = lines * ch;
  const int first = top * ch;
  const int last = (bottom + 1) * ch - 1;
  if (up) {
    for (int y = first; y + shift <= last; ++y) copy_line(y, y + shift);
    for (int y = last - shift + 1; y <= last; ++y) blank_line(y);
  } else {
    for (int y = last; y - shift >= first; --y) copy_line(y, y - shift);
    for (int y = first; y < first + shift; ++y) blank_line(y);
  }
}

}  // namespace pc
