#pragma once
// A real program of the suite in a pty of 80 x 25 (TERM=xterm-256color,
// LC_ALL=C.UTF-8), in a fresh directory of its own, read back through a
// terminal emulator. Killed, and its directory removed, when it goes.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/terminal/vterm_probe.h"

namespace terminal_test {

class ProgramInPty {
 public:
  ProgramInPty(const std::string& path, std::vector<std::string> args);
  ~ProgramInPty();
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = 10s);
  void type(const std::string& bytes);
  void signal(int sig);
  std::string row(int r) { return probe.row_text(r - 1); }  // 1-based
  // Reads until the program has ended; its wait status.
  int wait_exit(std::chrono::milliseconds timeout = 10s);

  VtermProbe probe{25, 80};

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
};

}  // namespace terminal_test
