#pragma once
// What the terminal on standard output can draw, as it answered the
// device-attributes query the terminal backend sends at start (only that
// backend can read the answer, since it owns the input). The start does not
// wait for the answer; the display backend's preview, which uses sixel
// graphics where the terminal reports them, asks at the first graphics mode.
#include <chrono>
#include <string_view>

namespace host {

struct TerminalCaps {
  bool sixel = false;
};

// By the terminal backend: the query is out, and an answer that has not come
// by then will not come.
void expect_terminal_caps(std::chrono::steady_clock::time_point answer_by);
// By the terminal backend, with the answer.
void report_terminal_caps(TerminalCaps caps);
// What the terminal reported; while a query is out, waits for its answer
// until the time it was given.
TerminalCaps terminal_caps();

// A primary device-attributes reply ("ESC [ ? 62 ; 4 ; 22 c"): attribute 4
// is sixel graphics.
bool reply_reports_sixel(std::string_view reply);

}  // namespace host
