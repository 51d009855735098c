/*
 * Turns terminal bytes into PC key events with a state machine that takes one byte at a time.
 * feed() passes the byte to the handler for state_: ground() takes plain bytes and opens the
 * longer forms, after_esc() and sequence() follow an Esc, and prefix() follows the host prefix.
 * Finished keys are appended to the caller's vector, while a half-read key stays in the members
 * until reset() drops it, so handlers copy what they still need before resetting. When waiting()
 * is true and no further byte comes, the caller ends the wait with expire().
 */
#include "host/terminal/key_decoder.h"

#include <optional>

#include "host/terminal/cp437.h"
#include "pc/keys.h"

namespace host {

namespace {

using pc::Key;
namespace scan = pc::scan;

constexpr int kShift = 1, kAlt = 2, kCtrl = 4;
// Past this length sequence() stops storing and sets bad_, so an endless run of parameter bytes
// can't grow params_.
constexpr std::size_t kMaxParams = 64;  // a device-attributes reply is long

// The xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
int modifiers(int param) {
  // A parameter of 0 or 1 means no modifier. 6 gives bits 5, Shift and Ctrl; 9 gives bits 8, and
  // Meta is folded into Alt.
  if (param < 2) return 0;
  const int bits = param - 1;
  return (bits & (kShift | kAlt | kCtrl)) | ((bits & 8) ? kAlt : 0);
}

// The cursor block and its neighbours: plain, with Ctrl, with Alt.
enum class Named { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };
// There is no Shift column: with Shift alone these keys give their plain code.
struct NamedCodes {
  std::uint8_t plain, ctrl, alt;
};
// named() indexes this by the enum's value, so the rows must stay in the order of Named.
constexpr NamedCodes kNamed[] = {
    {scan::kUp, 0x8D, 0x98},   {scan::kDown, 0x91, 0xA0},         {scan::kLeft, scan::kCtrlLeft, 0x9B},
    {scan::kRight, scan::kCtrlRight, 0x9D}, {scan::kHome, scan::kCtrlHome, 0x97},
    {scan::kEnd, scan::kCtrlEnd, 0x9F},     {scan::kPgUp, scan::kCtrlPgUp, 0x99},
    {scan::kPgDn, scan::kCtrlPgDn, 0xA1},   {scan::kIns, 0x92, 0xA2}, {scan::kDel, 0x93, 0xA3},
};

// The BIOS gives Alt precedence over Ctrl, and Ctrl over Shift.
Key named(Named k, int mods) {
  const NamedCodes& c = kNamed[static_cast<int>(k)];
  return scan::extended((mods & kAlt) ? c.alt : (mods & kCtrl) ? c.ctrl : c.plain);
}

Key function_key(int n, int mods) {
  if (n <= 10) {
    if (mods & kAlt) return scan::alt_f(n);
    if (mods & kCtrl) return scan::ctrl_f(n);
    if (mods & kShift) return scan::shift_f(n);
    return scan::f(n);
  }
  // F11 and F12 have neighbouring codes in each group, so Ctrl-F12 is 0x89 + 12 - 11 = 0x8A.
  const int base = (mods & kAlt) ? 0x8B : (mods & kCtrl) ? 0x89 : (mods & kShift) ? 0x87 : scan::kF11;
  return scan::extended(static_cast<std::uint8_t>(base + n - 11));
}

// F1..F12 as the host prefix names them: 1..9, 0, -, =.
int function_number(std::uint8_t b) {
  // 0 means not a function key, so prefix() can use the result directly as its test.
  if (b >= '1' && b <= '9') return b - '0';
  if (b == '0') return 10;
  if (b == '-') return 11;
  if (b == '=') return 12;
  return 0;
}

// A key pressed with Alt, as the terminal sends it after Esc.
std::optional<Key> alt_key(std::uint8_t b) {
  const char c = static_cast<char>(b);
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return scan::alt(c);
  // Alt with a control letter counts as Alt with the letter: 03h gives 'a' + 2, Alt-C. Backspace,
  // Tab and Enter lie in the same range but are keys of their own, so the switch below takes them.
  if (b >= 1 && b <= 26 && b != '\b' && b != '\t' && b != '\r') return scan::alt(static_cast<char>('a' + b - 1));
  switch (b) {
    case '-': case '_': return scan::extended(0x82);
    case '=': case '+': return scan::extended(0x83);
    case '\r': return scan::extended(scan::kEnter);
    case '\b': case 0x7F: return scan::extended(scan::kBackspace);
    case '\t': return scan::extended(0xA5);
    case ' ': return Key{' ', scan::kSpace};
    default: break;
  }
  if (b > ' ' && b < 0x7F) {
    if (const std::uint8_t code = scan::for_char(c)) return scan::extended(code);
  }
  return std::nullopt;
}

// The numbering skips 16 and 22, so each run has its own offset: 15 - 10 is F5, 17 - 11 is F6 and
// 23 - 12 is F11.
std::optional<Key> tilde_key(int code, int mods) {
  switch (code) {
    case 1: case 7: return named(Named::Home, mods);
    case 2: return named(Named::Ins, mods);
    case 3: return named(Named::Del, mods);
    case 4: case 8: return named(Named::End, mods);
    case 5: return named(Named::PgUp, mods);
    case 6: return named(Named::PgDn, mods);
    case 11: case 12: case 13: case 14: case 15: return function_key(code - 10, mods);
    case 17: case 18: case 19: case 20: case 21: return function_key(code - 11, mods);
    case 23: case 24: return function_key(code - 12, mods);
    default: return std::nullopt;
  }
}

std::optional<Key> cursor_key(std::uint8_t final_byte, int mods) {
  switch (final_byte) {
    case 'A': return named(Named::Up, mods);
    case 'B': return named(Named::Down, mods);
    case 'C': return named(Named::Right, mods);
    case 'D': return named(Named::Left, mods);
    case 'H': return named(Named::Home, mods);
    case 'F': return named(Named::End, mods);
    case 'P': case 'Q': case 'R': case 'S': return function_key(final_byte - 'P' + 1, mods);
    default: return std::nullopt;
  }
}

// The keypad in application mode (SS3 j..y).
std::optional<Key> keypad_key(std::uint8_t final_byte) {
  if (final_byte == 'M') return Key{'\r', scan::kEnter};
  if (final_byte == 'X') return scan::typed('=');
  if (final_byte >= 'j' && final_byte <= 'y') {
    // One character for each final byte from 'j' to 'y', in that order: 'p' is index 6, the digit
    // 0.
    static constexpr char kKeypad[] = "*+,-./0123456789";
    return scan::typed(kKeypad[final_byte - 'j']);
  }
  return std::nullopt;
}

void emit(std::vector<KeyEvent>& out, Key k) { out.push_back({KeyEvent::Kind::Key, k}); }

constexpr Key kEscKey{0x1B, scan::kEsc};

}  // namespace

// code_point_ is left alone, and feed() relies on that: it resets first and then passes the
// finished code point to character().
void KeyDecoder::reset() {
  state_ = State::Ground;
  alt_ = false;
  params_.clear();
  bad_ = false;
  continuation_ = 0;
  prefix_modifier_ = 0;
}

// The prefix states are not listed, so a host command waits for its next byte without a timeout.
bool KeyDecoder::waiting() const {
  switch (state_) {
    case State::Esc: case State::Csi: case State::Ss3: case State::LinuxF: case State::Utf8: return true;
    default: return false;
  }
}

void KeyDecoder::feed(std::uint8_t b, std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::Ground: ground(b, out); break;
    case State::Esc: after_esc(b, out); break;
    case State::Csi: case State::Ss3: case State::LinuxF: sequence(b, out); break;
    case State::Utf8:
      if ((b & 0xC0) == 0x80) {
        // Each continuation byte adds six low bits: E2h 94h 80h goes from 2 to 94h to 2500h.
        code_point_ = (code_point_ << 6) | (b & 0x3F);
        if (--continuation_ == 0) {
          reset();
          character(code_point_, out);
        }
      } else {
        reset();  // a broken sequence is dropped; the byte starts afresh
        ground(b, out);
      }
      break;
    case State::Prefix: case State::PrefixFn: case State::PrefixAlt: prefix(b, out); break;
  }
}

void KeyDecoder::ground(std::uint8_t b, std::vector<KeyEvent>& out) {
  switch (b) {
    case 0x1B: state_ = State::Esc; return;
    case kHostPrefix: state_ = State::Prefix; return;
    case '\r': emit(out, {'\r', scan::kEnter}); return;
    // This byte is Ctrl-J, so it carries the scan code of the J key and stays distinct from Enter.
    case '\n': emit(out, {'\n', scan::for_char('j')}); return;
    case '\b': case 0x7F: emit(out, {'\b', scan::kBackspace}); return;
    case '\t': emit(out, {'\t', scan::kTab}); return;
    case 0x00: emit(out, {0, 0x03}); return;  // Ctrl-@: the PC's Ctrl-2
    case 0x1C: emit(out, {0x1C, 0x2B}); return;
    case 0x1E: emit(out, {0x1E, 0x07}); return;
    case 0x1F: emit(out, {0x1F, 0x0C}); return;
    default: break;
  }
  if (b < 0x80) {
    emit(out, scan::typed(static_cast<char>(b)));
    return;
  }
  // Latin-1 bytes equal the first 256 Unicode code points, so the byte needs no conversion.
  if (!options_.utf8) {
    character(b, out);  // Latin-1
    return;
  }
  // The ranges leave out C0h, C1h and F5h up, which no valid UTF-8 contains; stray continuation
  // bytes are dropped with them.
  if (b >= 0xC2 && b <= 0xDF) {
    code_point_ = b & 0x1F;
    continuation_ = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    code_point_ = b & 0x0F;
    continuation_ = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    code_point_ = b & 0x07;
    continuation_ = 3;
  } else {
    return;  // not a lead byte
  }
  state_ = State::Utf8;
}

void KeyDecoder::character(char32_t u, std::vector<KeyEvent>& out) {
  const auto b = cp437::from_unicode(u);
  if (!b) return;  // no such glyph on a PC
  if (*b < 0x80) emit(out, scan::typed(static_cast<char>(*b)));
  else emit(out, {*b, 0});  // as Alt and the keypad type it: no scan code
}

void KeyDecoder::after_esc(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (b == '[' || b == 'O') {
    // alt_ is kept here, so Esc Esc [ A ends as Alt-Up.
    state_ = b == '[' ? State::Csi : State::Ss3;
    params_.clear();
    bad_ = false;
    return;
  }
  if (b == 0x1B) {
    // Esc Esc: either Alt with a sequence still to come, or Esc pressed twice.
    if (alt_) emit(out, kEscKey);
    // At most two Escs are held back. A third sends one on and leaves two pending, and the state
    // stays Esc.
    alt_ = true;
    return;
  }
  // After two Escs the first was a key by itself and the second belongs to this byte: Esc Esc a
  // gives Esc, then Alt-A.
  const bool twice = alt_;
  reset();
  if (twice) emit(out, kEscKey);
  if (auto k = alt_key(b)) {
    emit(out, *k);
  } else if (b >= 0x80 || b == kHostPrefix) {
    ground(b, out);  // Alt with a character the PC has no Alt code for
  }
}

void KeyDecoder::sequence(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (state_ == State::LinuxF) {
    // The Linux console's F1..F5: Esc [ [ A..E.
    if (b >= 'A' && b <= 'E') emit(out, function_key(b - 'A' + 1, alt_ ? kAlt : 0));
    // One byte ends this form, whether or not it named a key.
    reset();
    return;
  }
  // With parameters already collected, '[' is instead a final byte and ends the sequence below.
  if (state_ == State::Csi && b == '[' && params_.empty()) {
    state_ = State::LinuxF;
    return;
  }
  if (b >= 0x20 && b <= 0x3F) {
    // Parameters; intermediates (20h-2Fh) never end a key the PC knows.
    if (b < 0x30 || params_.size() >= kMaxParams) bad_ = true;
    else params_.push_back(static_cast<char>(b));
    return;
  }
  if (b >= 0x40 && b <= 0x7E) {
    // finish_sequence() reads state_, alt_, params_ and bad_, so the reset has to come after it. A
    // bad sequence gets this far too, which keeps its tail from reaching the program as typed
    // text.
    finish_sequence(b, out);
    reset();
    return;
  }
  reset();  // a control byte cuts the sequence short
  if (b == 0x1B) state_ = State::Esc;
  else ground(b, out);
}

void KeyDecoder::finish_sequence(std::uint8_t final_byte, std::vector<KeyEvent>& out) {
  if (!bad_ && state_ == State::Csi && final_byte == 'c' && !params_.empty() && params_[0] == '?') {
    out.push_back({KeyEvent::Kind::DeviceAttributes, {}, params_});
    return;
  }
  if (bad_ || (!params_.empty() && (params_[0] < '0' || params_[0] > ';'))) return;  // private forms
  // An omitted number counts as 1, so Esc [ A has no modifier. "3;5" followed by ~ gives 3 and 5:
  // Del with Ctrl.
  int values[2] = {1, 1};
  int index = 0;
  bool seen[2] = {false, false};
  for (char c : params_) {
    if (c == ';') {
      if (++index > 1) return;
    } else if (c >= '0' && c <= '9') {
      // The first digit replaces the default; otherwise "5" would be read as 15.
      if (!seen[index]) values[index] = 0;
      seen[index] = true;
      values[index] = values[index] * 10 + (c - '0');
      // params_ can hold dozens of digits, so the limit also keeps the int from overflowing.
      if (values[index] > 9999) return;
    } else {
      return;
    }
  }
  const bool ss3 = state_ == State::Ss3;
  // Old xterms put a lone modifier after SS3: Esc O 5 P.
  int mods = modifiers(ss3 && seen[0] && !seen[1] ? values[0] : values[1]);
  if (alt_) mods |= kAlt;

  std::optional<Key> key;
  if (ss3) {
    key = cursor_key(final_byte, mods);
    if (!key) key = keypad_key(final_byte);
  } else {
    switch (final_byte) {
      case '~': key = tilde_key(values[0], mods); break;
      // The final byte itself carries the modifier: Esc [ 3 ^ is Ctrl-Del.
      case '^': key = tilde_key(values[0], mods | kCtrl); break;  // rxvt
      case '$': key = tilde_key(values[0], mods | kShift); break;
      case '@': key = tilde_key(values[0], mods | kCtrl | kShift); break;
      case 'Z': key = scan::extended(scan::kTab); break;  // Shift-Tab
      default: key = cursor_key(final_byte, mods); break;
    }
  }
  if (key) emit(out, *key);
}

void KeyDecoder::prefix(std::uint8_t b, std::vector<KeyEvent>& out) {
  // Copied because reset() returns to Ground. A command therefore ends the prefix unless its case
  // below sets a new state.
  const State state = state_;
  const int mod = prefix_modifier_;
  reset();
  if (b == 0x1B) {  // Esc leaves the prefix and starts a key of its own
    state_ = State::Esc;
    return;
  }
  if (state == State::PrefixAlt) {
    if (auto k = alt_key(b)) emit(out, *k);
    return;
  }
  // mod is 0 directly after the prefix and set after s, c or a, so one path gives both F3 and
  // Shift-F3.
  if (const int n = function_number(b)) {
    emit(out, function_key(n, mod));
    return;
  }
  // After s, c or a, anything but a function number cancels: a q here does not end the program.
  if (state == State::PrefixFn) return;
  switch (b) {
    case kHostPrefix: emit(out, {kHostPrefix, 0x1B}); break;
    case 'q': case 'Q': out.push_back({KeyEvent::Kind::HostExit, {}}); break;
    case 'p': case 'P': out.push_back({KeyEvent::Kind::SaveScreen, {}}); break;
    case 'n': case 'N': out.push_back({KeyEvent::Kind::ShowNotices, {}}); break;
    case 's': case 'S': state_ = State::PrefixFn; prefix_modifier_ = kShift; break;
    case 'c': case 'C': state_ = State::PrefixFn; prefix_modifier_ = kCtrl; break;
    case 'a': case 'A': state_ = State::PrefixFn; prefix_modifier_ = kAlt; break;
    case 'm': case 'M': state_ = State::PrefixAlt; break;
    case 'h': case 'H': emit(out, scan::extended(scan::kCtrlHome)); break;
    case 'e': case 'E': emit(out, scan::extended(scan::kCtrlEnd)); break;
    default: break;  // not a prefix command: dropped
  }
}

void KeyDecoder::expire(std::vector<KeyEvent>& out) {
  const State state = state_;
  const bool twice = alt_;
  // Once parameters have arrived this is a sequence cut short, not Alt-[ or Alt-O, and nothing is
  // emitted for it.
  const bool bare = params_.empty() && !bad_;
  reset();
  switch (state) {
    case State::Esc:
      emit(out, kEscKey);
      if (twice) emit(out, kEscKey);
      break;
    case State::Csi:  // Alt-[ or Alt-O, when nothing followed
      // The dereference needs scan::for_char('[') to be nonzero, since alt_key() returns nullopt
      // otherwise.
      if (bare) emit(out, *alt_key('['));
      break;
    case State::Ss3:
      if (bare) emit(out, scan::alt('O'));
      break;
    default: break;  // an unfinished sequence is dropped
  }
}

}  // namespace host
