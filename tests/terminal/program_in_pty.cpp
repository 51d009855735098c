#include "tests/terminal/program_in_pty.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace terminal_test {

ProgramInPty::ProgramInPty(const std::string& path, const std::vector<std::string>& args,
                           const std::filesystem::path& dir) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<std::string> words{std::filesystem::path(path).filename().string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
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

bool ProgramInPty::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
  return probe.read_until(master_, [&] { return probe.screen_contains(text); }, timeout);
}

void ProgramInPty::signal(int sig) { kill(pid_, sig); }

void ProgramInPty::type(const std::string& bytes) {
  [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size());
}

std::string ProgramInPty::row(int r) { return probe.row_text(r - 1); }

int ProgramInPty::wait_exit() {
  EXPECT_TRUE(probe.read_to_end(master_));
  int status = -1;
  waitpid(pid_, &status, 0);
  reaped_ = true;
  return status;
}

ScratchDir::ScratchDir(const std::string& name)
    : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() { std::filesystem::remove_all(path_); }

}  // namespace terminal_test
