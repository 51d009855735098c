// What a new user meets in the real program: a terminal too small, the
// host's notices at 80 x 25, the help text.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/terminal/program_in_pty.h"

namespace {

namespace fs = std::filesystem;
using terminal_test::ProgramInPty;
using terminal_test::ProgramSetup;

class Ravlin : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ravlin-first-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "config");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // ravlin in its start directory, with no settings file of the user's.
  ProgramSetup setup(std::vector<std::string> options) {
    ProgramSetup s{.path = RAVLIN_PATH, .args = {"--sound=none"}, .env = {{"XDG_CONFIG_HOME", (dir_ / "config").string()}}};
    s.args.insert(s.args.end(), options.begin(), options.end());
    s.args.push_back("B");
    s.dir = dir_.string();
    return s;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void quit(ProgramInPty& p) {
    p.type("\033q");  // Alt-Q
    const int status = p.wait_exit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  fs::path dir_;
};

TEST_F(Ravlin, KeysWhileTheTerminalIsTooSmallRingInsteadOfTyping) {
  ProgramInPty p(setup({"--com3=sim"}));
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  p.resize(20, 60);
  ASSERT_TRUE(p.wait_for("needs 80 x 25"));
  const int bells = p.probe.bells();
  p.type("\033OP");  // F1: command mode, then a connect typed blind
  p.type("C ROBOT\r");
  ASSERT_TRUE(p.probe.read_until(p.master_, [&] { return p.probe.bells() >= bells + 1; }));
  p.resize(25, 80);
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  p.type("\033OP");
  ASSERT_TRUE(p.wait_for("cmd:"));
  // Nothing of what was typed while too small reached the program or the TNC.
  EXPECT_FALSE(p.probe.screen_contains("C ROBOT"));
  EXPECT_FALSE(p.probe.screen_contains("CONNECTED"));
  quit(p);
}

}  // namespace
