#pragma once
// The terminal component: the PC's text screen and keyboard on the terminal
// the program runs in. It starts before every other backend and is the last
// thing undone, so their messages still reach the user.
#include <memory>
#include <string>

#include "host/app.h"
#include "pc/backends.h"

namespace host {

class TerminalScreen;

std::unique_ptr<Component> make_terminal_component();

// A message from the host (not the PC): shown below the PC's screen when the
// terminal has rows to spare, otherwise printed once the program has ended;
// on standard error when no terminal is in use. Any thread.
void notice(const std::string& text);

// Tells the user where a picture of the screen they asked for went (the host
// key, the window's key), or why it could not be kept.
void tell_saved(const pc::SavedScreen& saved);

// The screen of the running terminal component, or null: for the bell and a
// graphics preview. Valid until that component stops.
TerminalScreen* active_terminal_screen();

}  // namespace host
