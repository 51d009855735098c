#include "tests/terminal/program_in_pty.h"

#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace terminal_test {

ScratchDir::ScratchDir() {
  std::string dir_template = (std::filesystem::temp_directory_path() / "suite-pty-XXXXXX").string();
  if (::mkdtemp(dir_template.data()) != nullptr) path_ = dir_template;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

ProgramInPty::ProgramInPty(const std::string& path, std::vector<std::string> args,
                           const std::function<void(const std::filesystem::path& dir)>& prepare, int rows)
    : probe(rows, 80), own_dir_(std::in_place) {
  dir_ = own_dir_->path();
  if (prepare && !dir_.empty()) prepare(dir_);
  start(path, std::move(args), rows);
}

ProgramInPty::ProgramInPty(const std::string& path, std::vector<std::string> args, const std::filesystem::path& dir,
                           int rows)
    : probe(rows, 80), dir_(dir) {
  start(path, std::move(args), rows);
}

void ProgramInPty::start(const std::string& path, std::vector<std::string> args, int rows) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    if (dir_.empty() || ::chdir(dir_.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (auto& a : args) argv.push_back(a.data());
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

bool ProgramInPty::wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  return probe.read_until(master_, pred, timeout);
}

void ProgramInPty::type(const std::string& bytes) {
  [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size());
}

void ProgramInPty::drain(std::chrono::milliseconds time) {
  probe.read_until(master_, [] { return false; }, time);
}

void ProgramInPty::signal(int sig) { kill(pid_, sig); }

int ProgramInPty::wait_exit(std::chrono::milliseconds timeout) {
  probe.read_to_end(master_, timeout);
  int status = -1;
  waitpid(pid_, &status, 0);
  reaped_ = true;
  return status;
}

}  // namespace terminal_test
