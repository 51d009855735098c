// What a new user meets in the real program: a terminal too small, the
// host's notices at 80 x 25, the help text.
#include <gtest/gtest.h>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/harness/program_in_pty.h"

namespace {

namespace fs = std::filesystem;
using terminal_test::ProgramInPty;
using terminal_test::ProgramSetup;
using namespace std::chrono_literals;

class Ravlin : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_.path() / "config"); }

  // ravlin in its start directory, with no settings file of the user's.
  ProgramSetup setup(std::vector<std::string> options, bool skip_logo = true) {
    ProgramSetup s{.path = RAVLIN_PATH, .args = {"--sound=none"}, .env = {{"XDG_CONFIG_HOME", (dir_.path() / "config").string()}}};
    s.args.insert(s.args.end(), options.begin(), options.end());
    if (skip_logo) s.args.push_back("B");
    s.dir = dir_.path().string();
    return s;
  }
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

  void quit(ProgramInPty& p) {
    p.type("\033q");  // Alt-Q
    const int status = p.wait_exit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  terminal_test::ScratchDir dir_;
};

TEST_F(Ravlin, KeysWhileTheTerminalIsTooSmallRingInsteadOfTyping) {
  ProgramInPty p(setup({"--com3=sim"}));
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  p.resize(20, 60);
  ASSERT_TRUE(p.wait_for("needs 80 x 25"));
  // F1 (command mode), then a connect typed blind. Rings run together, so
  // each key is typed once the one before has rung: all were refused before
  // the terminal grows again.
  std::vector<std::string> keys{"\033OP"};
  for (const char c : std::string("C ROBOT\r")) keys.emplace_back(1, c);
  for (const std::string& key : keys) {
    const int bells = p.probe.bells();
    p.type(key);
    ASSERT_TRUE(p.probe.read_until(p.master(), [&] { return p.probe.bells() > bells; })) << "no ring for " << key;
  }
  p.resize(25, 80);
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  p.type("\033OP");
  ASSERT_TRUE(p.wait_for("cmd:"));
  // Nothing of what was typed while too small reached the program or the TNC.
  EXPECT_FALSE(p.probe.screen_contains("C ROBOT"));
  EXPECT_FALSE(p.probe.screen_contains("CONNECTED"));
  quit(p);
}

// The logo's melody through the terminal bell is one ring, not one per note.
TEST_F(Ravlin, TheBellRingsOncePerSound) {
  ProgramInPty p(setup({"--com3=none", "--sound=bell"}, false));
  ASSERT_TRUE(p.probe.read_until(p.master(), [&] { return p.probe.bells() >= 1; }));
  p.type(" ");  // taken once the melody is over
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  quit(p);
  EXPECT_EQ(p.probe.bells(), 1);
}

// The rows (1-based) holding text, for a notice over the bottom rows.
int row_of(ProgramInPty& p, const std::string& text) {
  for (int r = 0; r < p.probe.rows(); ++r) {
    if (p.probe.row_text(r).find(text) != std::string::npos) return r + 1;
  }
  return 0;
}

// At exactly 80 x 25 a notice is shown over the bottom rows while the
// program runs, goes after a few seconds, and the host key brings it back.
TEST_F(Ravlin, NoticesShowOverTheBottomRowsAndComeBackOnTheHostKey) {
  const std::string link = path("tnc");
  ProgramInPty p(setup({"--com1=pty:" + link}));
  ASSERT_TRUE(p.wait_for("COM1: connect the TNC side to " + link));
  EXPECT_GE(row_of(p, "COM1: connect"), 24);  // the bottom row, or above the next notice
  // The program opens COM3: the setting for COM1 is not what it uses. On a
  // busy machine the first notice may have gone by then; if not, it moves up.
  ASSERT_TRUE(p.wait_for("COM3 is not set, so it is the simulator: the setting is for COM1 (use --com3)"));
  EXPECT_EQ(row_of(p, "COM3 is not set"), 25);
  EXPECT_TRUE(row_of(p, "COM1: connect") == 24 || row_of(p, "COM1: connect") == 0);
  EXPECT_TRUE(p.probe.screen_contains("ALT H for help"));  // the rest of the PC's screen stays
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link).string().rfind("/dev/pts/", 0), 0u) << fs::read_symlink(link);
  // Gone after a few seconds (each counts from when it came), the PC's rows
  // back as they were.
  ASSERT_TRUE(p.probe.read_until(p.master(), [&] {
    return !p.probe.screen_contains("COM1: connect") && !p.probe.screen_contains("COM3 is not set");
  }, 15s));
  EXPECT_EQ(p.probe.row_text(23), std::string(80, ' '));
  EXPECT_EQ(p.probe.row_text(24), std::string(80, ' '));
  EXPECT_TRUE(p.probe.screen_contains("ALT H for help"));
  p.type("\035n");
  ASSERT_TRUE(p.wait_for("COM1: connect the TNC side to " + link));
  ASSERT_TRUE(p.wait_for("COM3 is not set"));  // both may not come in one read
  EXPECT_EQ(row_of(p, "COM1: connect"), 24);
  EXPECT_EQ(row_of(p, "COM3 is not set"), 25);
  quit(p);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(Ravlin, TheHostKeySaysWhereThePictureOfTheScreenWent) {
  fs::create_directories(path("shots"));
  ProgramInPty p(setup({"--com3=none", "--snapshots=" + path("shots")}));
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  p.type("\035p");
  ASSERT_TRUE(p.wait_for("screen saved as " + path("shots") + "/screen-"));
  const std::string row = p.probe.row_text(24);
  const std::string saved = row.substr(row.find(path("shots")), row.find(".png") + 4 - row.find(path("shots")));
  EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
  quit(p);
}

TEST_F(Ravlin, HelpListsItsOwnArgumentsAndTheHostKeys) {
  ProgramInPty p({.path = RAVLIN_PATH, .args = {"--help"}, .rows = 80, .cols = 160});
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(p.probe.screen_contains("  B                             start at once, without the logo"));
  EXPECT_TRUE(p.probe.screen_contains("Host keys (Ctrl-] and then the key"));
  EXPECT_TRUE(p.probe.screen_contains("  q                             end the program"));
  EXPECT_TRUE(p.probe.screen_contains("--com1=PATH|pty|pty:LINK|sim|none"));
}

// Read on the 80-column terminal the programs need: no row runs past it.
TEST_F(Ravlin, HelpFitsAnEightyColumnTerminal) {
  ProgramInPty p({.path = RAVLIN_PATH, .args = {"--help"}, .rows = 80, .cols = 160});
  ASSERT_EQ(p.wait_exit(), 0);
  const std::vector<std::string> rows = p.text_rows();
  ASSERT_GT(rows.size(), 30u);
  for (const std::string& row : rows) EXPECT_LE(row.size(), 79u) << row;
  EXPECT_TRUE(p.probe.screen_contains("  --com1=PATH|pty|pty:LINK|sim|none|tcp:HOST:PORT|rfc2217://HOST:PORT|"));
  EXPECT_TRUE(p.probe.screen_contains("  --display=auto|window|terminal|none"));
  EXPECT_TRUE(p.probe.screen_contains("                                where graphics are shown: a window (F12"));
}

// Text from the built-in simulator while the program runs and ends each
// way: under the sanitizers any program code run without its machine stops
// the program with a report instead of the expected status.
class SimulatorSession : public Ravlin, public ::testing::WithParamInterface<int> {};

TEST_P(SimulatorSession, EndsCleanly) {
  ProgramInPty p(setup({"--com3=sim", "--sound=bell"}));
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  p.type("\033OP");  // F1
  ASSERT_TRUE(p.wait_for("cmd:"));
  p.type("C ROBOT\r");
  ASSERT_TRUE(p.wait_for("*** CONNECTED to ROBOT"));
  p.type("one\rtwo\rthree\r");
  ASSERT_TRUE(p.wait_for("ROBOT> three"));
  p.type("four\r");  // still arriving as the program ends
  int expected = 0;
  if (GetParam() == 0) {
    p.type("\033q");
  } else if (GetParam() == 1) {
    p.type("\035q");
    expected = 130;
  } else {
    p.signal(GetParam());
    expected = 128 + GetParam();
  }
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected) << status;
  EXPECT_FALSE(p.probe.screen_contains("runtime error"));
  EXPECT_FALSE(p.probe.screen_contains("Sanitizer"));
}

INSTANTIATE_TEST_SUITE_P(WaysOut, SimulatorSession, ::testing::Values(0, 1, SIGTERM), [](const auto& info) {
  return info.param == 0 ? std::string("alt_q") : info.param == 1 ? std::string("host_key") : std::string("TERM");
});

// The link to the pty goes on every way out.
class PtyLink : public Ravlin, public ::testing::WithParamInterface<int> {};

TEST_P(PtyLink, IsRemovedWhenTheProgramEnds) {
  const std::string link = path("tnc");
  ProgramInPty p(setup({"--com1=pty:" + link}));
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  ASSERT_TRUE(fs::is_symlink(link));
  if (GetParam() == 0) {
    p.type("\035q");
  } else {
    p.signal(GetParam());
  }
  p.wait_exit();
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

INSTANTIATE_TEST_SUITE_P(WaysOut, PtyLink, ::testing::Values(0, SIGTERM, SIGHUP, SIGSEGV),
                         [](const auto& info) {
                           return info.param == 0 ? std::string("host_key") : std::string(sigabbrev_np(info.param));
                         });

TEST_F(Ravlin, APtyLinkOverAFileIsRefused) {
  const std::string file = path("taken");
  { std::ofstream(file) << "mine"; }
  ProgramInPty p(setup({"--com1=pty:" + file}));
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(p.probe.screen_contains("COM1: " + file + ": exists and is not a symbolic link"));
  EXPECT_TRUE(fs::is_regular_file(file));
}

// A serial device the user may not open: the usual cause is a group the user
// has not joined yet, and the one line says which and how.
TEST_F(Ravlin, ADeviceRefusedNamesItsGroup) {
  const group* dialout = getgrnam("dialout");
  if (geteuid() != 0 || !dialout) GTEST_SKIP() << "needs root to drop to another user, and the group dialout";
  int master = -1, slave = -1;
  char name[64];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  ASSERT_EQ(chown(name, 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(name, 0660), 0);
  fs::create_directories(path("lock"));
  fs::permissions(path("lock"), fs::perms::all);
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  ProgramSetup s = setup({"--com3=" + std::string(name), "--lock-dir=" + path("lock")});
  // The other user may not reach the build tree (a checkout in a private
  // directory): it runs a copy from the test's own directory.
  fs::copy_file(RAVLIN_PATH, path("ravlin"));
  s.path = path("ravlin");
  s.before_exec = [] {
    const gid_t nogroup = 65534;
    if (setgroups(1, &nogroup) != 0 || setgid(nogroup) != 0 || setuid(65534) != 0) _exit(99);
  };
  ProgramInPty p(s);
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(p.probe.screen_contains("COM3: " + std::string(name) + ": Permission denied (the device is for the group"))
      << p.row(1);
  EXPECT_TRUE(p.probe.screen_contains("sudo usermod -aG dialout $USER, then log in again)")) << p.row(2);
  close(slave);
  close(master);
}

}  // namespace
