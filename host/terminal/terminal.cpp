#include "host/terminal/terminal.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <mutex>

#include "host/real_clock.h"
#include "host/terminal/cp437.h"
#include "host/utf8.h"
#include "host/terminal/input.h"
#include "host/terminal/screen.h"
#include "host/terminal/terminal_caps.h"
#include "pc/machine.h"

namespace host {

namespace {

std::mutex active_mutex;
TerminalScreen* active = nullptr;

// A program that ends by itself leaves its last text on the screen, as it
// did on DOS ("Failure opening file", a farewell): the rows down to the
// cursor or the last one written, printed once full-screen mode is left. A
// stop from outside (the host key, a signal) leaves nothing behind.
std::string text_left_behind(pc::Machine& machine, bool utf8) {
  constexpr int kRows = 25, kColumns = 80;
  pc::VideoBios& video = machine.video();
  if (machine.exit_requested() || !video.text_mode()) return {};
  const std::uint32_t base = video.text_base();
  std::string rows[kRows];
  int last = video.cursor(video.active_page()).col > 0 ? video.cursor(video.active_page()).row : -1;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const std::uint8_t b = machine.memory().read8(base + static_cast<std::uint32_t>((r * kColumns + c) * 2));
      if (utf8) {
        append_utf8(rows[r], cp437::to_unicode(b));
      } else {
        const cp437::Fallback f = cp437::fallback(b);
        rows[r] += f.line_drawing ? '+' : f.ch;
      }
    }
    while (!rows[r].empty() && rows[r].back() == ' ') rows[r].pop_back();
    if (!rows[r].empty()) last = std::max(last, r);
  }
  std::string text;
  for (int r = 0; r <= last && r < kRows; ++r) text += rows[r] + "\n";
  return text;
}

class TerminalComponent final : public Component {
 public:
  void add_options(Settings& settings) override {
    settings.add_help_section(
        "Host keys (Ctrl-] and then the key; the README lists them all)",
        {{"q", "end the program (exit status 130)"},
         {"p", "save the screen as a PNG (into --snapshots)"},
         {"n", "show the host's last notices again"},
         {"1..9, 0, -, =", "F1..F10, F11, F12"},
         {"m and a key", "Alt with that key (m q is Alt-Q)"},
         {"Ctrl-]", "Ctrl-] itself"}});
  }

  std::string start(pc::Machine& machine) override {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "standard input and output must be a terminal";
    std::setlocale(LC_CTYPE, "");
    if (std::string err = screen_.open(STDIN_FILENO, STDOUT_FILENO); !err.empty()) return err;
    screen_.set_waker([&machine] { machine.wake(); });
    const std::string err = input_.start(
        STDIN_FILENO, machine, {.utf8 = screen_.utf8()},
        {.on_resize =
             [this, &machine] {
               screen_.request_resize();
               machine.wake();
             },
         .on_attributes = [this](const std::string& reply) { take_attributes(reply); },
         // While the screen cannot be shown, a key would be typed blind.
         .refuse_key =
             [this, &machine] {
               if (!screen_.too_small()) return false;
               screen_.ring_bell();
               machine.wake();
               return true;
             },
         .show_notices = [this] { screen_.show_notices_again(); }});
    if (!err.empty()) {
      screen_.close();
      return err;
    }
    // A waiting machine reads the keys itself.
    clock_ = dynamic_cast<RealClock*>(&machine.clock());
    if (clock_) clock_->watch(STDIN_FILENO, &input_);
    query_attributes();
    machine.set_screen(&screen_);
    {
      std::lock_guard lock(active_mutex);
      active = &screen_;
    }
    machine.exit_hooks().add([this, &machine] { shut_down(machine); });
    return {};
  }

  void stop(pc::Machine& machine) override { shut_down(machine); }

 private:
  // Asks the terminal what it can draw; the answer comes in with the keys
  // while the program runs (only a graphics preview needs it).
  void query_attributes() {
    static constexpr char kQuery[] = "\x1b[c";
    if (write(STDOUT_FILENO, kQuery, sizeof kQuery - 1) < 0) return;
    expect_terminal_caps(std::chrono::steady_clock::now() + std::chrono::milliseconds(kAttributesTimeoutMs));
  }

  void take_attributes(const std::string& reply) {
    report_terminal_caps({.sixel = reply_reports_sixel("\x1b[" + reply + "c")});
  }

  void shut_down(pc::Machine& machine) {
    if (clock_) clock_->watch(-1, nullptr);
    clock_ = nullptr;
    input_.stop();
    machine.set_screen(nullptr);
    {
      std::lock_guard lock(active_mutex);
      if (active == &screen_) active = nullptr;
    }
    const std::string left = screen_.is_open() ? text_left_behind(machine, screen_.utf8()) : std::string();
    screen_.close();
    if (!left.empty()) std::fwrite(left.data(), 1, left.size(), stdout);
    std::fflush(stdout);
  }

  static constexpr int kAttributesTimeoutMs = 300;

  TerminalScreen screen_;
  TerminalInput input_;
  RealClock* clock_ = nullptr;
};

}  // namespace

std::unique_ptr<Component> make_terminal_component() { return std::make_unique<TerminalComponent>(); }

void notice(const std::string& text) {
  std::lock_guard lock(active_mutex);
  if (active) active->add_notice(text);
  else std::fprintf(stderr, "%s\n", text.c_str());
}

void tell_saved(const pc::SavedScreen& saved) {
  notice(saved ? "screen saved as " + saved.path : "screen not saved: " + saved.error);
}

TerminalScreen* active_terminal_screen() {
  std::lock_guard lock(active_mutex);
  return active;
}

}  // namespace host
