#include "host/terminal/terminal.h"

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <mutex>

#include "host/real_clock.h"
#include "host/terminal/input.h"
#include "host/terminal/screen.h"
#include "host/terminal/terminal_caps.h"
#include "pc/machine.h"

namespace host {

namespace {

std::mutex active_mutex;
TerminalScreen* active = nullptr;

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
    if (clock_) clock_->watch(STDIN_FILENO, [this] { return input_.take_input(); });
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
    if (clock_) clock_->watch(-1, {});
    clock_ = nullptr;
    input_.stop();
    machine.set_screen(nullptr);
    {
      std::lock_guard lock(active_mutex);
      if (active == &screen_) active = nullptr;
    }
    screen_.close();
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
