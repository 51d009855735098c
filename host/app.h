#pragma once
// The frame every program's main runs in: settings, signals, the real clock,
// the machine with its backends, and the exit code.
//
// Each backend is a Component: it adds its options, starts on the machine
// once they are parsed (registering what must be undone with the machine's
// exit hooks), and stops after the program has ended.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/settings.h"
#include "pc/machine.h"

namespace host {

class Component {
 public:
  virtual ~Component() = default;
  virtual void add_options(Settings& settings) { (void)settings; }
  // Returns an error text (one line) when the program cannot run.
  virtual std::string start(pc::Machine& machine) = 0;
  // Also after a start that failed part of the way: undoes what it did.
  virtual void stop(pc::Machine& machine) { (void)machine; }
};

struct AppInfo {
  std::string name;     // as on the command line: "ravlin"
  std::string summary;  // one line for --help
  // The program's own arguments, as its DOS command line took them: {"B", "..."}.
  std::vector<Settings::HelpLine> arguments = {};
};

class App {
 public:
  explicit App(AppInfo info);
  // Components start in the order added and stop in reverse.
  void add(std::unique_ptr<Component> component);
  // Parses the settings, runs program on the machine and returns the exit code
  // (2 for a bad option, 1 when a backend cannot start).
  int run(int argc, const char* const* argv, const std::function<int()>& program);

 private:
  int run_on(pc::Machine& machine, const std::function<int()>& program);

  AppInfo info_;
  pc::MachineConfig config_;
  std::vector<std::unique_ptr<Component>> components_;
};

// The components every program gets, in start order (terminal, serial,
// drives, printer, display, sound): each backend issue adds its own here.
void add_standard_components(App& app);

}  // namespace host
