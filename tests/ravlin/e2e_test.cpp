// The real ravlin in a pty, read back through a terminal emulator.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/terminal/vterm_probe.h"

namespace {

using namespace std::chrono_literals;
using terminal_test::VtermProbe;

class RavlinInPty {
 public:
  // In a directory of its own, or in dir (kept) when one is given; a
  // terminal taller than 25 rows shows the host's notices below the screen.
  explicit RavlinInPty(std::vector<std::string> options, int rows = 25, std::filesystem::path dir = {})
      : probe(rows, 80), dir_(std::move(dir)), own_dir_(dir_.empty()) {
    if (own_dir_) dir_ = std::filesystem::temp_directory_path() / ("ravlin-e2e-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (::chdir(dir_.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      std::vector<char*> argv{const_cast<char*>("ravlin"), const_cast<char*>("--sound=none")};
      for (auto& o : options) argv.push_back(o.data());
      argv.push_back(const_cast<char*>("B"));
      argv.push_back(nullptr);
      execv(RAVLIN_PATH, argv.data());
      _exit(127);
    }
  }
  ~RavlinInPty() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (own_dir_) std::filesystem::remove_all(dir_);
  }

  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    return probe.read_until(master_, [&] { return probe.screen_contains(text); }, timeout);
  }
  bool wait_gone(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    return probe.read_until(master_, [&] { return !probe.screen_contains(text); }, timeout);
  }
  // Reads the screen until pred holds (for a state outside the screen too).
  bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 10s) {
    return probe.read_until(master_, pred, timeout);
  }
  void signal(int sig) { kill(pid_, sig); }
  void type(const std::string& bytes) { [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size()); }
  std::string row(int r) { return probe.row_text(r - 1); }
  int wait_exit() {
    EXPECT_TRUE(probe.read_to_end(master_));
    int status = -1;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }
  const std::filesystem::path& dir() const { return dir_; }

  VtermProbe probe;

 private:
  std::filesystem::path dir_;
  bool own_dir_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
};

// tncsim on a pty of its own; its first line of output names the pty.
class TncsimOnPty {
 public:
  TncsimOnPty() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execl(TNCSIM_PATH, "tncsim", "--pty", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    if (f && std::fgets(line, sizeof line, f)) path_ = line;
    if (!path_.empty() && path_.back() == '\n') path_.pop_back();
    if (f) std::fclose(f);
  }
  ~TncsimOnPty() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& path() const { return path_; }

 private:
  pid_t pid_ = -1;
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

// Ctrl-F9 with the built-in simulator: each line of the command file goes
// out after a "cmd:" and the simulator takes it.
TEST(RavlinEndToEnd, CtrlF9ConfiguresTheBuiltInSimulator) {
  RavlinInPty p({});
  std::ofstream(p.dir() / "CONFIG.TNC") << "MYCALL QX9ZZZ\r\nECHO ON\r\n";
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  p.type("\033[20;5~");  // Ctrl-F9
  ASSERT_TRUE(p.wait_for(" Sending configuration to TNC  -- Stand by "));
  ASSERT_TRUE(p.wait_gone(" Sending configuration to TNC"));
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  EXPECT_FALSE(p.probe.screen_contains("No cmd: prompt"));
  p.type("MYCALL\r");  // the TNC is left in command mode
  ASSERT_TRUE(p.wait_for("MYCALL QX9ZZZ")) << p.row(1) << "\n" << p.row(2);
  p.type("\033q");
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The pty path the host announces below the PC's screen.
std::string AnnouncedPty(RavlinInPty& p) {
  const std::string marker = "connect the TNC side to ";
  if (!p.wait_for(marker)) return {};
  for (int r = 26; r <= 30; ++r) {
    const std::string text = p.row(r);
    const auto at = text.find(marker);
    if (at == std::string::npos) continue;
    std::string path = text.substr(at + marker.size());
    return path.substr(0, path.find(' '));
  }
  return {};
}

speed_t PtySpeed(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 0;
  termios t{};
  const speed_t speed = tcgetattr(fd, &t) == 0 ? cfgetospeed(&t) : 0;
  ::close(fd);
  return speed;
}

// F3 reprograms the UART and the pty follows at once; Ctrl-F10 keeps the new
// speed, so the next start opens the port with it.
TEST(RavlinEndToEnd, F3SetsThePtySpeedAndTheSavedSettingsKeepIt) {
  const auto dir = std::filesystem::temp_directory_path() / ("ravlin-e2e-f3-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    RavlinInPty p({"--com3=pty"}, 30, dir);
    const std::string path = AnnouncedPty(p);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(p.wait_for("ALT H for help"));
    // A new pty starts at 9600; the program opens it at 4800.
    EXPECT_TRUE(p.wait_until([&] { return PtySpeed(path) == B4800; }, 5s)) << PtySpeed(path);
    p.type("\033OR");  // F3
    ASSERT_TRUE(p.wait_for(" CHANGE COMM PARAMETERS "));
    p.type("1111");  // round the ports back to 3, so the record holds it
    p.type("2222222");  // 4800, 9600, 110, 150, 300, 1200, 1800: 2400
    ASSERT_TRUE(p.wait_for("2. Current Baudrate: 2400"));
    p.type("\r");
    ASSERT_TRUE(p.wait_gone(" CHANGE COMM PARAMETERS "));
    EXPECT_TRUE(p.wait_until([&] { return PtySpeed(path) == B2400; }, 5s)) << PtySpeed(path);
    p.type("\033[21;5~");  // Ctrl-F10
    ASSERT_TRUE(p.wait_until([&] { return std::filesystem::exists(dir / "RAVLIN.CNF"); }, 5s));
    ASSERT_TRUE(p.wait_gone("Saving current configuration"));
    p.type("\033q");
    const int status = p.wait_exit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(std::filesystem::file_size(dir / "RAVLIN.CNF"), 78u);
  {
    RavlinInPty p({"--com3=pty"}, 30, dir);
    const std::string path = AnnouncedPty(p);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(p.wait_for("ALT H for help"));
    EXPECT_TRUE(p.wait_until([&] { return PtySpeed(path) == B2400; }, 5s)) << PtySpeed(path);
    p.type("\033q");
    p.wait_exit();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
