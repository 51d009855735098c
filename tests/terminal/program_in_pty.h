#pragma once
// A real program of the suite in a pty of 80 x 25 under TERM=xterm-256color
// and a UTF-8 locale, its screen read back through libvterm.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/terminal/vterm_probe.h"

namespace terminal_test {

class ProgramInPty {
 public:
  // Runs path with args (after its name) in dir, which the caller owns.
  ProgramInPty(const std::string& path, const std::vector<std::string>& args, const std::filesystem::path& dir);
  ~ProgramInPty();
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = 10s);
  void signal(int sig);
  void type(const std::string& bytes);
  std::string row(int r);  // 1-based
  // Reads to the end and returns the wait status.
  int wait_exit();

  VtermProbe probe{25, 80};

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
};

// A fresh directory for one test's programs, removed afterwards.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace terminal_test
