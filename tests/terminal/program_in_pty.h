#pragma once
// A real program started in a pty the way a shell starts it (canonical
// input, echo, signals), read back through libvterm: for what a user sees
// and what the terminal is left in when the program ends.
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/terminal/vterm_probe.h"

namespace terminal_test {

struct ProgramSetup {
  std::string path;
  std::vector<std::string> args;                            // after argv[0]
  std::vector<std::pair<std::string, std::string>> env;     // on top of TERM, LC_ALL, SDL_AUDIODRIVER
  std::string dir;                                          // working directory; empty: the test's
  std::function<void()> before_exec;                        // in the child, after the change of directory
  int rows = 25;
  int cols = 80;
};

class ProgramInPty {
 public:
  explicit ProgramInPty(const ProgramSetup& setup);
  ~ProgramInPty();
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  void type(const std::string& bytes);
  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = 10s);
  // Waits for the program to end, reading what it sends meanwhile; returns
  // its wait status.
  int wait_exit();
  void resize(int rows, int cols);
  termios modes();
  // Cursor shown, normal screen, the shell's modes back.
  void expect_restored();
  // The rows of the screen that hold text, trailing spaces cut.
  std::vector<std::string> text_rows();

  VtermProbe probe;
  pid_t pid_ = -1;
  int master_ = -1;

 private:
  termios before_{};
  bool reaped_ = false;
};

}  // namespace terminal_test
