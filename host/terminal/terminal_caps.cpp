#include "host/terminal/terminal_caps.h"

#include <condition_variable>
#include <mutex>

namespace host {

namespace {
std::mutex mutex;
std::condition_variable answered;
TerminalCaps reported;
bool awaited = false;  // a query is out and unanswered
std::chrono::steady_clock::time_point answer_by;
}  // namespace

void expect_terminal_caps(std::chrono::steady_clock::time_point by) {
  std::lock_guard lock(mutex);
  awaited = true;
  answer_by = by;
}

void report_terminal_caps(TerminalCaps caps) {
  {
    std::lock_guard lock(mutex);
    reported = caps;
    awaited = false;
  }
  answered.notify_all();
}

TerminalCaps terminal_caps() {
  std::unique_lock lock(mutex);
  if (awaited) answered.wait_until(lock, answer_by, [] { return !awaited; });
  awaited = false;  // no answer by then: none is coming
  return reported;
}

bool reply_reports_sixel(std::string_view reply) {
  const auto start = reply.find("\x1b[?");
  if (start == std::string_view::npos) return false;
  const auto end = reply.find('c', start);
  if (end == std::string_view::npos) return false;
  std::string_view params = reply.substr(start + 3, end - start - 3);
  bool first = true;  // the first number is the terminal's class, not an attribute
  while (!params.empty()) {
    const auto semi = params.find(';');
    const std::string_view p = params.substr(0, semi);
    if (!first && p == "4") return true;
    first = false;
    if (semi == std::string_view::npos) break;
    params.remove_prefix(semi + 1);
  }
  return false;
}

}  // namespace host
