// Cursor shapes and positions through the video BIOS, and the key reader that
// never waits.
#include "pc/console.h"
#include "pc/machine.h"
#include "terminal/screen/screen.h"

namespace screen {

namespace {

bool Monochrome() { return pc::this_pc().memory().peek(pc::bda::kSegment, pc::bda::kVideoMode) == 7; }

}  // namespace

void CursorOff() { pc::this_pc().video().set_cursor_shape(0x30, 0x00); }

void CursorOn() {
  if (Monochrome()) {
    pc::this_pc().video().set_cursor_shape(0x0B, 0x0D);
  } else {
    pc::this_pc().video().set_cursor_shape(0x06, 0x07);
  }
}

void CursorNormal() { CursorOn(); }

void CursorBlock() { pc::this_pc().video().set_cursor_shape(0x00, Monochrome() ? 0x0D : 0x07); }

int WhereCol() { return pc::this_pc().video().cursor(0).col + 1; }

int WhereRow() { return pc::this_pc().video().cursor(0).row + 1; }

void GotoScreen(int col, int row) {
  pc::this_pc().video().set_cursor(0, {static_cast<std::uint8_t>(row - 1), static_cast<std::uint8_t>(col - 1)});
}

KeyCode ReadKeyCode() {
  auto& crt = pc::this_pc().crt();
  KeyCode code;
  if (!crt.keypressed()) return code;
  code.codes[0] = crt.readkey();
  code.length = 1;
  if (code.codes[0] == 0 && crt.keypressed()) {
    code.codes[1] = crt.readkey();
    code.length = 2;
  }
  return code;
}

}  // namespace screen
