#pragma once
// The display backend (--display=auto|window|terminal|none): shows graphics
// modes in the picture window where a display exists, else as a preview in
// the terminal, and keeps PNG pictures of the screen on request (the
// program's, or F12 in the window) in the --snapshots directory.
//
// It sits in front of the text sink (the terminal backend): text screens go
// on to it; while graphics are shown they do not, and on the way back to text
// the text sink is invalidated and repaints (see pc::ScreenSink).
#include <memory>
#include <string>

#include "host/app.h"

namespace host::display {

enum class DisplayMode { Auto, Window, Terminal, None };

std::unique_ptr<Component> make_display_component();

// A file name for a snapshot: the program's name reduced to a plain name of
// letters, digits, '.', '-' and '_', ending in ".png"; from the time when empty.
std::string snapshot_file_name(const std::string& requested, const std::string& stamp);

}  // namespace host::display
