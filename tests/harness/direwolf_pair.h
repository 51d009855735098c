#pragma once
// Two Direwolf software TNCs joined by the audio relay of direwolf_pair.py,
// for tests and benchmarks: started here, ready once the harness prints the
// ports (never after a fixed time), stopped by closing its input and then by
// its pid. Each offers its AGW port; KISS ports, A's KISS pseudo-terminal and
// receive errors on request. Users define DIREWOLF_PAIR, the harness's path.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/child_end.h"

namespace agw_test {

struct PairOptions {
  bool kiss_a = false, kiss_b = false;  // a KISS TCP port
  bool pty_a = false;                   // KISS on a pseudo-terminal (direwolf -p)
  // Receive bit error rate, both sides: "6e-5" loses one I frame of 256 bytes in ten.
  std::string errors;
};

inline bool HaveDirewolf() { return std::system("command -v direwolf >/dev/null 2>&1") == 0; }

class DirewolfPair {
 public:
  explicit DirewolfPair(const PairOptions& options = {}) {
    std::string dir = (std::filesystem::temp_directory_path() / "dwpair-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) return;
    dir_ = dir;
    if (std::getenv("DWPAIR_KEEP") != nullptr) std::fprintf(stderr, "Direwolf logs in %s\n", dir_.c_str());
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    std::vector<std::string> args{"python3", DIREWOLF_PAIR, dir, "QX1AAA", "QX2BBB"};
    const std::string kiss = std::string(options.kiss_a ? "A" : "") + (options.kiss_b ? "B" : "");
    if (!kiss.empty()) args.insert(args.end(), {"--kiss", kiss});
    if (options.pty_a) args.push_back("--pty");
    if (!options.errors.empty()) args.insert(args.end(), {"--errors", options.errors});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execvp("python3", argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    // Waits for the ready line, never for a fixed time.
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char c;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      if (::read(out[0], &c, 1) != 1) break;
      if (c != '\n') {
        line += c;
        continue;
      }
      char pty[256] = "";
      if (std::sscanf(line.c_str(), "READY %d %d %d %d %255s", &port_a_, &port_b_, &kiss_a_, &kiss_b_, pty) == 5) {
        if (options.pty_a) pty_a_ = pty;
        break;
      }
      line.clear();
    }
    close(out[0]);
  }
  ~DirewolfPair() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0 && !terminal_test::ChildEnded(pid_, std::chrono::seconds(10))) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    // DWPAIR_KEEP leaves the Direwolfs' logs (every frame, timed) for a look.
    std::error_code ignored;
    if (!dir_.empty() && std::getenv("DWPAIR_KEEP") == nullptr) std::filesystem::remove_all(dir_, ignored);
  }
  bool ready() const { return port_a_ > 0 && port_b_ > 0; }
  // The option that puts COM port com on one side's KISS TCP port.
  std::string kiss(int side, int com = 3) const {
    return "--com" + std::to_string(com) + "=kiss:127.0.0.1:" + std::to_string(side == 0 ? kiss_a_ : kiss_b_);
  }
  // A's KISS pseudo-terminal, as a serial KISS TNC.
  std::string kiss_pty(int com = 3) const { return "--com" + std::to_string(com) + "=kiss:" + pty_a_; }
  const std::string& dir() const { return dir_; }
  // The option that puts COM port com on one side's AGW port.
  std::string agw(int side, int com = 3) const {
    return "--com" + std::to_string(com) + "=agw:127.0.0.1:" + std::to_string(side == 0 ? port_a_ : port_b_);
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_a_ = 0, port_b_ = 0;
  int kiss_a_ = 0, kiss_b_ = 0;
  std::string pty_a_;
};

}  // namespace agw_test
