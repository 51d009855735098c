// The real ravlin in a pty, read back through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/terminal/program_in_pty.h"
#include "tests/terminal/tncsim_process.h"

namespace {

using namespace std::chrono_literals;
using terminal_test::ProgramInPty;

// ravlin in a directory of its own, without its banner.
class RavlinInPty : public ProgramInPty {
 public:
  explicit RavlinInPty(std::vector<std::string> options)
      : ProgramInPty(RAVLIN_PATH, with_banner_off(std::move(options))) {}

 private:
  static std::vector<std::string> with_banner_off(std::vector<std::string> options) {
    options.insert(options.begin(), "--sound=none");
    options.push_back("B");
    return options;
  }
};

// tncsim on a pty of its own; its first line of output names the pty.
class TncsimOnPty {
 public:
  TncsimOnPty() : process_(TNCSIM_PATH, {"--pty"}) {
    const std::vector<std::string> paths = process_.paths(1);
    if (!paths.empty()) path_ = paths[0];
  }
  const std::string& path() const { return path_; }

 private:
  terminal_test::TncsimProcess process_;
  std::string path_;
};

const std::string kRow19 = "═════════════════════════════════ RAVLIN 3.0 ═══════════════════════════════════";
const std::string kRow21 = "═════════════════════════════════════════════════════════════ ALT H for help ═══";

TEST(RavlinEndToEnd, StartScreenClockAndExit) {
  RavlinInPty p({"--com3=none"});
  ASSERT_TRUE(p.wait_for("ALT H for help")) << p.row(21);
  EXPECT_EQ(p.row(19), kRow19);
  EXPECT_EQ(p.row(21), kRow21);
  EXPECT_EQ(p.row(20).substr(0, 44), " Buffer | Chars: 0     | Prn |             |");
  // The clock: " hh:mm " at column 74.
  const std::string clock = p.row(20).substr(p.row(20).size() - 7);
  EXPECT_EQ(clock[0], ' ');
  EXPECT_EQ(clock[3], ':');
  p.type("\033q");  // Alt-Q
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(p.probe.cursor_visible());
  EXPECT_FALSE(p.probe.alt_screen());
}

// A working station: the start screen, "cmd:" after F1, a connect to the
// robot with its remote call and the timer notice, a line echoed, Alt-Q.
void WorkingStation(RavlinInPty& p) {
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  EXPECT_EQ(p.row(19), kRow19);
  EXPECT_EQ(p.row(21), kRow21);
  EXPECT_EQ(p.row(20).substr(0, 44), " Buffer | Chars: 0     | Prn |             |");
  p.type("\033t");  // Alt-T: the disconnect timer on
  p.type("\033OP");  // F1: command mode
  ASSERT_TRUE(p.wait_for("cmd:")) << p.row(1);
  p.type("C ROBOT\r");
  ASSERT_TRUE(p.wait_for("*** CONNECTED to ROBOT")) << p.row(2);
  ASSERT_TRUE(p.wait_for(" Disconnect Timer is Now Active on ROBOT"));
  p.type("hello robot\r");
  ASSERT_TRUE(p.wait_for("ROBOT> hello robot"));
  EXPECT_EQ(p.row(19), kRow19);
  p.type("\033q");  // Alt-Q
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(p.probe.cursor_visible());
  EXPECT_FALSE(p.probe.alt_screen());
}

TEST(RavlinEndToEnd, ASignalEndsItThroughTheExitHooks) {
  RavlinInPty p({});
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  p.signal(SIGTERM);
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_TRUE(p.probe.cursor_visible());
  EXPECT_FALSE(p.probe.alt_screen());
}

TEST(RavlinEndToEnd, WorksWithTheBuiltInSimulator) {
  RavlinInPty p({});
  WorkingStation(p);
}

TEST(RavlinEndToEnd, WorksWithTncsimOnAPty) {
  TncsimOnPty tncsim;
  ASSERT_FALSE(tncsim.path().empty());
  RavlinInPty p({"--com3=" + tncsim.path()});
  WorkingStation(p);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// F5 sends a text file to the robot, which sends every line back; Alt-F5
// has the lines that come back written to a file.
TEST(RavlinEndToEnd, SendsATextFileAndCapturesWhatComesBack) {
  TncsimOnPty tncsim;
  ASSERT_FALSE(tncsim.path().empty());
  RavlinInPty p({"--com3=" + tncsim.path()});
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  std::ofstream(p.dir() / "NOTE.TXT", std::ios::binary) << "first line\r\nsecond\tline\r\n";
  p.type("\033OP");  // F1: command mode (the TNC may echo what is typed there)
  ASSERT_TRUE(p.wait_for("cmd:"));
  p.type("C ROBOT\r");
  ASSERT_TRUE(p.wait_for("*** CONNECTED to ROBOT"));

  p.type("\033[15;3~");  // Alt-F5
  ASSERT_TRUE(p.wait_for(" Name of OUTPUT file --> "));
  p.type("CAP.TXT\r");
  ASSERT_TRUE(p.wait_for("Rxfile open."));

  p.type("\033[15~");  // F5
  ASSERT_TRUE(p.wait_for("Mask : "));
  p.type("N*.TXT\r");  // not the capture file
  ASSERT_TRUE(p.wait_for("to   S E N D."));
  p.type("\r");
  ASSERT_TRUE(p.wait_for("NOTE.TXT has been sent."));
  ASSERT_TRUE(p.wait_for("ROBOT> first line"));
  ASSERT_TRUE(p.wait_for("ROBOT> secondline"));  // the TAB is not sent

  p.type("\033[15;3~");  // Alt-F5 again closes the file
  ASSERT_TRUE(p.wait_for("bytes written to disk."));
  const std::string captured = ReadFile(p.dir() / "CAP.TXT");
  EXPECT_NE(captured.find("ROBOT> first line\r\n"), std::string::npos) << captured;
  EXPECT_NE(captured.find("ROBOT> secondline\r\n"), std::string::npos) << captured;

  p.type("\033q");  // Alt-Q
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
