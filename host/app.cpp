#include "host/app.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "host/display/display.h"
#include "host/dos/component.h"
#include "host/real_clock.h"
#include "host/serial/notices.h"
#include "host/serial/serial_component.h"
#include "host/signals.h"
#include "host/sound/sound.h"
#include "host/terminal/terminal.h"

namespace host {

namespace {

constexpr const char* kVersion = SUITE_VERSION;
std::atomic<pc::Machine*> running{nullptr};

std::string parse_adapter(const std::string& v, pc::Adapter& out) {
  if (v == "vga") out = pc::Adapter::Vga;
  else if (v == "ega") out = pc::Adapter::Ega;
  else if (v == "cga") out = pc::Adapter::Cga;
  else if (v == "hercules") out = pc::Adapter::Hercules;
  else return "expected vga, ega, cga or hercules";
  return {};
}

std::string parse_heap(const std::string& v, std::size_t& out) {
  char* end = nullptr;
  const unsigned long kb = std::strtoul(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || kb < 64 || kb > 1024) return "expected kilobytes from 64 to 1024";
  out = kb * 1024;
  return {};
}

}  // namespace

App::App(AppInfo info) : info_(std::move(info)) {}

void App::add(std::unique_ptr<Component> component) { components_.push_back(std::move(component)); }

int App::run(int argc, const char* const* argv, const std::function<int()>& program) {
  Settings settings(info_.name, kVersion, info_.summary);
  settings.add({"adapter", "vga|ega|cga|hercules", "display adapter of the PC (default vga)",
                [this](const std::string& v) { return parse_adapter(v, config_.adapter); }});
  settings.add({"heap", "KB", "memory for the program's heap (default 640)",
                [this](const std::string& v) { return parse_heap(v, config_.heap_bytes); }});
  for (auto& c : components_) c->add_options(settings);
  if (auto code = settings.parse(argc, argv)) return *code;

  install_signal_handlers([](int sig) {
    if (pc::Machine* m = running.load()) m->request_exit(128 + sig);
  });
  RealClock clock;
  pc::Machine machine(clock, config_);
  machine.set_args(settings.program_args());

  std::size_t started = 0;
  int code = 1;
  for (; started < components_.size(); ++started) {
    if (std::string err = components_[started]->start(machine); !err.empty()) {
      machine.exit_hooks().run_all();
      std::fprintf(stderr, "%s: %s\n", info_.name.c_str(), err.c_str());
      break;
    }
  }
  if (started == components_.size()) {
    running.store(&machine);
    code = machine.run(program);
    running.store(nullptr);
  }
  while (started > 0) components_[--started]->stop(machine);
  return code;
}

void add_standard_components(App& app) {
  app.add(make_terminal_component());  // first: the others may tell the user things
  app.add(serial::make_serial_component());
  // Serial notices go where the terminal shows them, not across its screen.
  serial::set_notice_sink([](const std::string& line) { notice(line); });
  app.add(std::make_unique<dos::DosComponent>());
  app.add(display::make_display_component());
  app.add(make_sound_component());
}

}  // namespace host
