#include "host/terminal/cell_style.h"

#include <algorithm>

namespace host {

CellStyle colour_style(std::uint8_t attr) {
  CellStyle s;
  s.fg = attr & 0x0F;
  s.bg = (attr >> 4) & 0x07;
  s.blink = (attr & 0x80) != 0;
  return s;
}

CellStyle mono_style(std::uint8_t attr) {
  CellStyle s;
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  if (fg == 0 && (bg == 0 || bg == 7)) {
    // Black on black shows nothing; black on grey is the reverse attribute.
    s.invisible = bg == 0;
    s.reverse = bg == 7;
  } else {
    s.underline = fg == 1;
    s.bold = (attr & 0x08) != 0;
  }
  s.blink = !s.invisible && (attr & 0x80) != 0;
  return s;
}

int cell_lines(bool monochrome) { return monochrome ? 14 : 8; }

CursorLook cursor_look(pc::CursorShape shape, int lines) {
  if (shape.hidden()) return CursorLook::Hidden;
  const int start = shape.start & 0x1F;
  const int end = shape.end & 0x1F;
  if (start >= lines) return CursorLook::Hidden;  // below the cell
  // An end above the start wraps round the cell, as the CRTC draws it.
  const int shown = end >= start ? std::min(end, lines - 1) - start + 1 : (lines - start) + std::min(end + 1, lines);
  return 2 * shown >= lines ? CursorLook::Block : CursorLook::Underline;
}

}  // namespace host
