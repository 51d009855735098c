#pragma once
// pckeys: shows, for each key pressed, the ASCII code and scan code the PC
// receives, so a user can check what a terminal can send.
#include <string>

#include "pc/keyboard.h"

namespace pckeys {

// What the key is called on a PC keyboard: "F1", "Alt-X", "Ctrl-End", "'a'".
std::string key_name(pc::Key key);
// One line of the list: the codes in hex, then the name.
std::string key_line(pc::Key key);

int pckeys_main();

}  // namespace pckeys
