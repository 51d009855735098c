#pragma once
// The printer echo: received text to the printer on the first parallel port
// while it reports ready (pictures::PrinterReady, shared with picture printing).
#include <string_view>

namespace capture {

// Opens the DOS device "LPT1" for the run (at start-up).
void PrinterOpen();
void TogglePrinter();
void PrinterEchoChar(char ch);
// Prints one line with its line end; false when DOS could not write it.
bool PrinterEchoLine(std::string_view text);

}  // namespace capture
