#pragma once
// What the terminal on standard output can draw, as it answered the
// device-attributes query the terminal backend sends at start (only that
// backend can read the answer, since it owns the input). The display
// backend's preview uses sixel graphics where the terminal reports them.
#include <string_view>

namespace host {

struct TerminalCaps {
  bool sixel = false;
};

// By the terminal backend, before the display backend starts.
void report_terminal_caps(TerminalCaps caps);
TerminalCaps terminal_caps();

// A primary device-attributes reply ("ESC [ ? 62 ; 4 ; 22 c"): attribute 4
// is sixel graphics.
bool reply_reports_sixel(std::string_view reply);

}  // namespace host
