#pragma once
// The viewer's file picker: the listing of the current directory (always
// "*.*") with a highlight bar, and Alt+D to change drive and directory.
#include <string>

namespace viewer {

inline constexpr char kPickerHelp[] = " Highlight Picture Filename using arrows, ALT D change Dir else ESC to exit. ";

// The name of the chosen file; empty when the operator leaves with ESC.
std::string PickPicture();

}  // namespace viewer
