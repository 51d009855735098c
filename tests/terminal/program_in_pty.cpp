#include "tests/terminal/program_in_pty.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace terminal_test {

ProgramInPty::ProgramInPty(const std::string& path, const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv_text{path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
}

ProgramInPty::~ProgramInPty() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void ProgramInPty::type(const std::string& bytes) {
  [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
}

bool ProgramInPty::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
  return probe.read_until(master_, [&] { return probe.screen_contains(text); }, timeout);
}

void ProgramInPty::drain(std::chrono::milliseconds time) {
  probe.read_until(master_, [] { return false; }, time);
}

int ProgramInPty::wait_exit(std::chrono::milliseconds timeout) {
  EXPECT_TRUE(probe.read_to_end(master_, timeout)) << "the program did not close the terminal";
  int status = -1;
  waitpid(pid_, &status, 0);
  reaped_ = true;
  return status;
}

}  // namespace terminal_test
