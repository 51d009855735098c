#include "host/display/sdl_keys.h"

#include "pc/keys.h"

namespace host::display {

namespace {

struct Extended {
  SDL_Keycode key;
  std::uint8_t plain, ctrl;
};
constexpr Extended kCursorBlock[] = {
    {SDLK_HOME, pc::scan::kHome, pc::scan::kCtrlHome}, {SDLK_END, pc::scan::kEnd, pc::scan::kCtrlEnd},
    {SDLK_UP, pc::scan::kUp, pc::scan::kUp},           {SDLK_DOWN, pc::scan::kDown, pc::scan::kDown},
    {SDLK_LEFT, pc::scan::kLeft, pc::scan::kCtrlLeft}, {SDLK_RIGHT, pc::scan::kRight, pc::scan::kCtrlRight},
    {SDLK_PAGEUP, pc::scan::kPgUp, pc::scan::kCtrlPgUp}, {SDLK_PAGEDOWN, pc::scan::kPgDn, pc::scan::kCtrlPgDn},
    {SDLK_INSERT, pc::scan::kIns, pc::scan::kIns},     {SDLK_DELETE, pc::scan::kDel, pc::scan::kDel},
};

}  // namespace

std::optional<pc::Key> key_from_press(SDL_Keycode key, Uint16 mod) {
  const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    const int n = static_cast<int>(key - SDLK_F1) + 1;
    if (alt) return pc::scan::alt_f(n);
    if (ctrl) return pc::scan::ctrl_f(n);
    if (shift) return pc::scan::shift_f(n);
    return pc::scan::f(n);
  }
  if (key == SDLK_F11) return pc::scan::extended(pc::scan::kF11);
  for (const Extended& e : kCursorBlock) {
    if (e.key == key) return pc::scan::extended(ctrl ? e.ctrl : e.plain);
  }
  switch (key) {
    case SDLK_ESCAPE: return pc::Key{27, pc::scan::kEsc};
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return pc::Key{'\r', pc::scan::kEnter};
    case SDLK_BACKSPACE: return pc::Key{8, pc::scan::kBackspace};
    case SDLK_TAB: return shift ? pc::scan::extended(pc::scan::kTab) : pc::Key{9, pc::scan::kTab};
    default: break;
  }
  const bool letter = key >= SDLK_a && key <= SDLK_z;
  const bool digit = key >= SDLK_0 && key <= SDLK_9;
  if (alt && (letter || digit)) return pc::scan::alt(static_cast<char>(key));
  if (ctrl && letter) return pc::scan::typed(static_cast<char>(key - SDLK_a + 1));
  return std::nullopt;
}

std::optional<pc::Key> key_from_text(char32_t c, Uint16 mod) {
  if (mod & (KMOD_CTRL | KMOD_ALT)) return std::nullopt;  // the key press gave it
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  return pc::scan::typed(static_cast<char>(c));
}

}  // namespace host::display
