// The app's frame ends every component that began to start, before the
// machine goes, on every way out: a start that fails, a start or a program
// that throws (no thread, no memory), a normal end.
#include <gtest/gtest.h>

#include <cstdlib>

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "host/app.h"

namespace {

enum class Start { Works, Fails, Throws };

// Records each start and stop, and that the machine is still usable then.
class Recorder final : public host::Component {
 public:
  Recorder(std::string name, Start how, std::vector<std::string>& log) : name_(std::move(name)), how_(how), log_(log) {}
  std::string start(pc::Machine& machine) override {
    machine_ = &machine;
    log_.push_back("start " + name_);
    if (how_ == Start::Fails) return name_ + " cannot start";
    if (how_ == Start::Throws) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return {};
  }
  void stop(pc::Machine& machine) override {
    // The machine it started on, still whole: its memory answers.
    EXPECT_EQ(&machine, machine_);
    machine.memory().write8(0x500, 1);
    log_.push_back("stop " + name_);
  }

 private:
  std::string name_;
  Start how_;
  std::vector<std::string>& log_;
  pc::Machine* machine_ = nullptr;
};

struct Case {
  const char* name;
  Start second;
  bool program_throws;
  int code;
  std::vector<std::string> log;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EveryWayOut : public ::testing::TestWithParam<Case> {};

TEST_P(EveryWayOut, StopsWhatBeganToStartInReverse) {
  const Case& c = GetParam();
  std::vector<std::string> log;
  host::App app({"apptest", "test"});
  app.add(std::make_unique<Recorder>("one", Start::Works, log));
  app.add(std::make_unique<Recorder>("two", c.second, log));
  app.add(std::make_unique<Recorder>("three", Start::Works, log));
  setenv("XDG_CONFIG_HOME", "/nonexistent/app-test", 1);  // no settings file
  const char* argv[] = {"apptest"};
  const int code = app.run(1, argv, [&]() -> int {
    log.push_back("program");
    if (c.program_throws) throw std::bad_alloc();
    return 7;
  });
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(log, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EveryWayOut,
    ::testing::Values(Case{"normal", Start::Works, false, 7,
                           {"start one", "start two", "start three", "program", "stop three", "stop two", "stop one"}},
                      Case{"start_fails", Start::Fails, false, 1, {"start one", "start two", "stop two", "stop one"}},
                      Case{"start_throws", Start::Throws, false, 1, {"start one", "start two", "stop two", "stop one"}},
                      Case{"program_throws", Start::Works, true, 1,
                           {"start one", "start two", "start three", "program", "stop three", "stop two",
                            "stop one"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
