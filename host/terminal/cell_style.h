#pragma once
// How a text cell's attribute byte and the cursor shape look on a terminal.
// Pure functions: the screen backend turns them into curses attributes.
#include <cstdint>

#include "pc/video.h"

namespace host {

// Colours are the PC's numbers (0 black, 1 blue ... 7 light grey; +8 bright).
struct CellStyle {
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool blink = false;
  bool bold = false;       // monochrome high intensity
  bool underline = false;
  bool reverse = false;
  bool invisible = false;  // shows as a blank
  bool operator==(const CellStyle&) const = default;
};

// A colour adapter in text mode: 16 foregrounds, 8 backgrounds, bit 7 blinks.
CellStyle colour_style(std::uint8_t attr);
// The monochrome adapter (mode 7): only normal, bright, underlined, reverse,
// invisible and blinking text exist.
CellStyle mono_style(std::uint8_t attr);

// The terminal colour for a PC colour: the PC counts blue first, ANSI red.
inline int ansi_colour(int pc_colour) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc_colour & 7] + (pc_colour & 8);
}

enum class CursorLook { Hidden, Underline, Block };
// Scan lines per character cell of the adapter in its text mode.
int cell_lines(bool monochrome);
// Hidden when the start line has bit 5 set, a block when the lines shown fill
// half the cell or more, else an underline.
CursorLook cursor_look(pc::CursorShape shape, int cell_lines);

}  // namespace host
