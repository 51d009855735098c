#include "host/terminal/terminal.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <mutex>

#include "host/terminal/input.h"
#include "host/terminal/screen.h"
#include "pc/machine.h"

namespace host {

namespace {

std::mutex active_mutex;
TerminalScreen* active = nullptr;

class TerminalComponent final : public Component {
 public:
  std::string start(pc::Machine& machine) override {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "standard input and output must be a terminal";
    std::setlocale(LC_CTYPE, "");
    if (std::string err = screen_.open(STDIN_FILENO, STDOUT_FILENO); !err.empty()) return err;
    screen_.set_waker([&machine] { machine.wake(); });
    const std::string err = input_.start(STDIN_FILENO, machine, {.utf8 = screen_.utf8()}, [this, &machine] {
      screen_.request_resize();
      machine.wake();
    });
    if (!err.empty()) {
      screen_.close();
      return err;
    }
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
  void shut_down(pc::Machine& machine) {
    input_.stop();
    machine.set_screen(nullptr);
    {
      std::lock_guard lock(active_mutex);
      if (active == &screen_) active = nullptr;
    }
    screen_.close();
  }

  TerminalScreen screen_;
  TerminalInput input_;
};

}  // namespace

std::unique_ptr<Component> make_terminal_component() { return std::make_unique<TerminalComponent>(); }

void notice(const std::string& text) {
  std::lock_guard lock(active_mutex);
  if (active) active->add_notice(text);
  else std::fprintf(stderr, "%s\n", text.c_str());
}

TerminalScreen* active_terminal_screen() {
  std::lock_guard lock(active_mutex);
  return active;
}

}  // namespace host
