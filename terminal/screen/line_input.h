#pragma once
// Line input and menus: the in-place field editor, and the single-key
// readers behind the Y/N questions and numbered menus of the commands.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "terminal/screen/pstring.h"

namespace screen {

// EditField options, one bit each.
using EditOptions = std::uint8_t;
constexpr EditOptions kEditNumeric = 1u << 0;    // digits, "." and "-" only
constexpr EditOptions kEditUpperCase = 1u << 1;  // typed letters become capitals
constexpr EditOptions kEditYesNo = 1u << 6;      // y, n, Y, N only, stored as capitals
constexpr EditOptions kEditAutoExit = 1u << 7;   // ends once the last cell is typed into

// Edits text in a field of fieldLength cells that starts at the hardware
// cursor, until Enter. There is no cancel: the text changes as it is typed.
// A text longer than the field is cut to it on entry.
void EditField(int fieldLength, PString<255>& text, EditOptions options = 0);

// The same for a text of smaller capacity: the field never grows past what
// the text can hold.
template <std::size_t N>
void EditField(int fieldLength, PString<N>& text, EditOptions options = 0) {
  PString<255> work(text.view());
  EditField(std::min(fieldLength, static_cast<int>(N)), work, options);
  text.assign(work.view());
}

// One key as a menu reads it: an ordinary character, or 0 and a scan code.
struct MenuKey {
  char ch = 0;
  std::uint8_t scan = 0;
  bool extended() const { return ch == 0; }
};

// Waits (idly) for the next key.
MenuKey ReadMenuKey();
// Waits for one of the ordinary characters in choices and returns it;
// every other key is passed over.
char ReadChoice(std::string_view choices);
// Waits for Y or N in either case and returns it as typed.
char ReadYesNo();
constexpr bool IsYes(char key) { return key == 'Y' || key == 'y'; }
// Waits for one of the extended keys and returns its scan code.
std::uint8_t ReadCommandKey(std::initializer_list<std::uint8_t> scans);

}  // namespace screen
