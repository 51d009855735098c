#pragma once
// Keys pressed in the picture window, as the PC's keyboard gives them.
// Printable characters come from SDL's text input (layout and Shift
// applied); key presses give everything else: function keys with their
// modifiers, the cursor block, Esc, Enter, Backspace, Tab, and Ctrl or Alt
// with a letter or digit.
#include <SDL.h>

#include <optional>

#include "pc/keyboard.h"

namespace host::display {

std::optional<pc::Key> key_from_press(SDL_Keycode key, Uint16 mod);
// One character of text input; nullopt for what a PC keyboard cannot type.
std::optional<pc::Key> key_from_text(char32_t c, Uint16 mod);

}  // namespace host::display
