#pragma once
// A one-line input field edited in place at the screen cursor.

namespace winlib {

// The characters a field accepts when the caller names none.
extern const char kDefaultFieldChars[];

// Edits text (the caller's buffer of width + 1 bytes, zero-terminated) until
// Enter or Esc; both keep the text as edited. upper_case == 1 upper-cases
// what is typed; allowed is the set of accepted characters, or nullptr for
// the default set.
void line_edit(int width, char* text, int upper_case, const char* allowed);

}  // namespace winlib
