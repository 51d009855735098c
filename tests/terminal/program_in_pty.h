#pragma once
// A program of the suite run for real in an 80 x 25 pty, in a directory of
// its own, with its screen read through a VtermProbe.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/terminal/vterm_probe.h"

namespace terminal_test {

class ProgramInPty {
 public:
  // Runs path with args (after the program name) in dir, as a user's
  // terminal would: TERM=xterm-256color, LC_ALL=C.UTF-8.
  ProgramInPty(const std::string& path, const std::vector<std::string>& args, const std::string& dir);
  ~ProgramInPty();
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  void type(const std::string& bytes);
  // Reads the screen until it shows text; false on the time-out.
  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = 10s);
  // Reads whatever the program sends for this long.
  void drain(std::chrono::milliseconds time);
  // Reads until the program has closed the terminal; its wait status.
  int wait_exit(std::chrono::milliseconds timeout = 10s);

  VtermProbe probe{25, 80};

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
};

}  // namespace terminal_test
