#include "host/terminal/terminal_caps.h"

#include <atomic>

namespace host {

namespace {
std::atomic<bool> sixel{false};
}

void report_terminal_caps(TerminalCaps caps) { sixel.store(caps.sixel); }

TerminalCaps terminal_caps() { return {sixel.load()}; }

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
