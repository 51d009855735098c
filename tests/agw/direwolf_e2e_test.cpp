// Two ravlin on two Direwolf software TNCs whose audio is relayed between
// them at 1200 baud: a connect, lines both ways, a binary file byte for
// byte, a disconnect.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/ravlin/ravlin_pair.h"

namespace {

using namespace std::chrono_literals;

bool HaveDirewolf() { return std::system("command -v direwolf >/dev/null 2>&1") == 0; }

// The harness: started here, ready once it prints the two AGW ports,
// stopped by closing its input (then by its pid).
class DirewolfPair {
 public:
  DirewolfPair() {
    std::string dir = (std::filesystem::temp_directory_path() / "dwpair-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) return;
    dir_ = dir;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execlp("python3", "python3", DIREWOLF_PAIR, dir.c_str(), "QX1AAA", "QX2BBB", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    // Waits for the ready line, never for a fixed time.
    std::string line;
    const auto end = std::chrono::steady_clock::now() + 60s;
    char c;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      if (::read(out[0], &c, 1) != 1) break;
      if (c != '\n') {
        line += c;
        continue;
      }
      if (std::sscanf(line.c_str(), "READY %d %d", &port_a_, &port_b_) == 2) break;
      line.clear();
    }
    close(out[0]);
  }
  ~DirewolfPair() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) {
      for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        usleep(100'000);
      }
      if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
      }
    }
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  bool ready() const { return port_a_ > 0 && port_b_ > 0; }
  std::string agw(int side) const { return "--com3=agw:127.0.0.1:" + std::to_string(side == 0 ? port_a_ : port_b_); }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_a_ = 0, port_b_ = 0;
};

constexpr auto kAir = 60s;  // a connect or a line over the air, with retries

TEST(DirewolfEndToEnd, TwoStationsConnectTalkAndPassAFile) {
  if (!HaveDirewolf()) GTEST_SKIP() << "direwolf is not installed";
  DirewolfPair air;
  ASSERT_TRUE(air.ready());
  ravlin_test::RavlinPair pair;
  pair.Start({"--display=none", air.agw(0), "--agw-call=QX1AAA"}, {"--display=none", air.agw(1), "--agw-call=QX2BBB"});
  ASSERT_NO_FATAL_FAILURE(pair.Connect("QX1AAA", "QX2BBB", kAir));
  ASSERT_NO_FATAL_FAILURE(pair.ExpectLinesCross(kAir));
  // Some 20 s of mode changes and 3 s of blocks on the air.
  ASSERT_NO_FATAL_FAILURE(pair.Transfer("AIR.BIN", 500, 120s));
  ASSERT_NO_FATAL_FAILURE(pair.ExpectLinesCross(kAir));
  ravlin_test::RavlinInPty& a = *pair.sender;
  ravlin_test::RavlinInPty& b = *pair.receiver;
  a.type("\033OP");
  a.type("D\r");
  EXPECT_TRUE(pair.WaitFor(b, "*** DISCONNECTED", kAir));
  EXPECT_TRUE(pair.WaitFor(a, "*** DISCONNECTED", kAir));
  a.type("\033q");
  b.type("\033q");
  const int sa = a.wait_exit(), sb = b.wait_exit();
  EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << sa;
  EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << sb;
}

}  // namespace
