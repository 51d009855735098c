#pragma once
// A real program of the suite in a pty of 80 x 25, or taller, which shows
// the host's notices below the PC's screen (TERM=xterm-256color,
// LC_ALL=C.UTF-8), read back through a terminal emulator: in a fresh
// directory of its own, removed when it goes, or in one the caller keeps
// (a program started again in the same place). Killed when it goes.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/terminal/vterm_probe.h"

namespace terminal_test {

// A fresh directory under the temporary directory, removed with all it holds.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ProgramInPty {
 public:
  // In a fresh directory of its own; prepare, when given, fills it before
  // the program starts.
  ProgramInPty(const std::string& path, std::vector<std::string> args,
               const std::function<void(const std::filesystem::path& dir)>& prepare = {}, int rows = 25);
  // In a directory the test keeps (a second run finds what the first left).
  ProgramInPty(const std::string& path, std::vector<std::string> args, const std::filesystem::path& dir,
               int rows = 25);
  ~ProgramInPty();
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = 10s);
  // Reads what the program sends until pred holds (a state outside the
  // screen too, looked at between reads); false on the time-out.
  bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 10s);
  void type(const std::string& bytes);
  // Reads whatever the program sends for this long.
  void drain(std::chrono::milliseconds time);
  void signal(int sig);
  std::string row(int r) { return probe.row_text(r - 1); }  // 1-based
  // Reads until the program has ended; its wait status.
  int wait_exit(std::chrono::milliseconds timeout = 10s);

  VtermProbe probe;

 private:
  void start(const std::string& path, std::vector<std::string> args, int rows);

  std::optional<ScratchDir> own_dir_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
};

}  // namespace terminal_test
