// A program in a pty is ended every way a user or the system ends it; the
// terminal must come back as it was: cursor shown, normal screen, sane modes.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "tests/terminal/vterm_probe.h"

namespace terminal_test {
namespace {

class ProgramInPty {
 public:
  ProgramInPty() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    termios sane{};
    // What a shell leaves a terminal in: canonical input with echo and signals.
    sane.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
    sane.c_oflag = OPOST | ONLCR;
    sane.c_cflag = CS8 | CREAD | B38400;
    sane.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
    sane.c_cc[VINTR] = 3;
    sane.c_cc[VQUIT] = 0x1C;
    sane.c_cc[VERASE] = 0x7F;
    sane.c_cc[VEOF] = 4;
    sane.c_cc[VMIN] = 1;
    sane.c_cc[VSUSP] = 0x1A;
    sane.c_cc[VSTART] = 0x11;
    sane.c_cc[VSTOP] = 0x13;
    cfsetspeed(&sane, B38400);
    pid_ = forkpty(&master_, nullptr, &sane, &ws);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      execl(PCKEYS_PATH, "pckeys", "--sound=bell", static_cast<char*>(nullptr));
      _exit(127);
    }
    tcgetattr(master_, &before_);
  }

  ~ProgramInPty() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  void type(const std::string& bytes) { [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size()); }

  // Waits for the program to end, reading what it sends meanwhile.
  int wait_exit() {
    EXPECT_TRUE(probe.read_to_end(master_)) << "the program did not close the terminal";
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    pollfd p{pidfd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 10'000), 1) << "the program did not end";
    close(pidfd);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  termios modes() {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }

  void expect_restored() {
    EXPECT_TRUE(probe.cursor_visible());
    EXPECT_FALSE(probe.alt_screen());
    EXPECT_EQ(probe.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    const termios now = modes();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), before_.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_EQ(now.c_iflag & (ICRNL | IXON), before_.c_iflag & (ICRNL | IXON));
    EXPECT_EQ(now.c_oflag & OPOST, before_.c_oflag & OPOST);
  }

  VtermProbe probe{25, 80};
  pid_t pid_ = -1;
  int master_ = -1;
  termios before_{};
  bool reaped_ = false;
};

// Up and running, keys reaching the PC, the terminal in raw mode.
void start(ProgramInPty& p) {
  ASSERT_TRUE(p.probe.read_until(p.master_, [&] { return p.probe.screen_contains("Scan   Key"); }))
      << p.probe.row_text(0);
  EXPECT_TRUE(p.probe.alt_screen());
  // The shape follows the cells, sent once curses has written them.
  EXPECT_TRUE(p.probe.read_until(p.master_,
                                 [&] { return p.probe.cursor_shape() == VTERM_PROP_CURSORSHAPE_UNDERLINE; }));
  p.type("\033[1;5F");  // Ctrl-End
  ASSERT_TRUE(p.probe.read_until(p.master_, [&] { return p.probe.screen_contains("75h    Ctrl-End"); }));
  p.type("\003");  // Ctrl-C is a key, not a signal
  ASSERT_TRUE(p.probe.read_until(p.master_, [&] { return p.probe.screen_contains("03h     2Eh    Ctrl-C"); }));
  p.type("\033");  // a lone Esc: it stands alone once the pause has passed
  ASSERT_TRUE(p.probe.read_until(p.master_, [&] { return p.probe.screen_contains("1Bh     01h    Esc"); }));
  EXPECT_EQ(p.modes().c_lflag & (ICANON | ECHO | ISIG), 0u);
}

class Killed : public ::testing::TestWithParam<int> {};

TEST_P(Killed, LeavesTheTerminalAsItWas) {
  const int sig = GetParam();
  ProgramInPty p;
  ASSERT_NO_FATAL_FAILURE(start(p));
  kill(p.pid_, sig);
  const int status = p.wait_exit();
  if (sig == SIGSEGV) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) << status;
  }
  p.expect_restored();
}

INSTANTIATE_TEST_SUITE_P(Signals, Killed, ::testing::Values(SIGTERM, SIGHUP, SIGSEGV),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(HostKey, EndsTheProgramThroughItsExitHooks) {
  ProgramInPty p;
  ASSERT_NO_FATAL_FAILURE(start(p));
  p.type("\035q");
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
  p.expect_restored();
}

TEST(Resize, RedrawsWhenTheTerminalChangesSize) {
  ProgramInPty p;
  ASSERT_NO_FATAL_FAILURE(start(p));
  p.resize(20, 60);
  ASSERT_TRUE(p.probe.read_until(p.master_, [&] { return p.probe.screen_contains("needs 80 x 25"); }));
  p.resize(25, 80);
  ASSERT_TRUE(p.probe.read_until(p.master_, [&] {
    return !p.probe.screen_contains("needs 80 x 25") && p.probe.screen_contains("Ctrl-End");
  }));
  p.type("\035q");
  p.wait_exit();
}

}  // namespace
}  // namespace terminal_test
