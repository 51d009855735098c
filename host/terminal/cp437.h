#pragma once
// Code page 437 as the PC's character generator draws it: every byte is a
// glyph, control codes included.
#include <cstdint>
#include <optional>

namespace host::cp437 {

// The Unicode character that looks like the PC's glyph for byte b (00h shows
// as a space).
char32_t to_unicode(std::uint8_t b);

// The byte whose glyph is u, for characters typed on a host keyboard; only
// printable ASCII and the glyphs 80h-FFh count, so a typed symbol never turns
// into a control code.
std::optional<std::uint8_t> from_unicode(char32_t u);

// How to show byte b on a terminal without Unicode: a line-drawing character
// of the terminal's alternate set (the ACS letter, as acsc names them), or a
// plain ASCII look-alike.
struct Fallback {
  char ch;
  bool line_drawing;
};
Fallback fallback(std::uint8_t b);

}  // namespace host::cp437
