#pragma once
// A real program of the suite in a pty, started the way a shell starts it
// (canonical input, echo, signals; TERM=xterm-256color, LC_ALL=C.UTF-8), in
// a fresh directory of its own unless told another, read back through a
// terminal emulator. Killed, and its fresh directory removed, when it goes.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/terminal/vterm_probe.h"

namespace terminal_test {

struct ProgramSetup {
  std::string path;
  std::vector<std::string> args;                         // after argv[0]
  std::vector<std::pair<std::string, std::string>> env;  // on top of TERM, LC_ALL, SDL_AUDIODRIVER
  std::string dir;                                       // working directory; empty: a fresh one
  std::function<void()> before_exec;                     // in the child, after the change of directory
  int rows = 25;
  int cols = 80;
};

class ProgramInPty {
 public:
  explicit ProgramInPty(const ProgramSetup& setup);
  ProgramInPty(const std::string& path, std::vector<std::string> args)
      : ProgramInPty(ProgramSetup{.path = path, .args = std::move(args)}) {}
  ~ProgramInPty();
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  // The working directory the program was started in.
  const std::filesystem::path& dir() const { return dir_; }
  int master() const { return master_; }
  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = 10s);
  void type(const std::string& bytes);
  void signal(int sig);
  std::string row(int r) { return probe.row_text(r - 1); }  // 1-based
  // Reads until the program has ended; its wait status.
  int wait_exit(std::chrono::milliseconds timeout = 10s);
  void resize(int rows, int cols);
  termios modes();
  // Cursor shown, normal screen, the shell's modes back.
  void expect_restored();
  // The rows of the screen that hold text, trailing spaces cut.
  std::vector<std::string> text_rows();

  VtermProbe probe;

 private:
  std::filesystem::path dir_;
  bool own_dir_ = false;
  pid_t pid_ = -1;
  int master_ = -1;
  termios before_{};
  bool reaped_ = false;
};

}  // namespace terminal_test
