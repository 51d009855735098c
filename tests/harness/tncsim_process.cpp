#include "tests/harness/tncsim_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "tests/harness/child_end.h"

namespace terminal_test {

namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 10s;

}  // namespace

TncsimProcess::TncsimProcess(const std::string& path, std::vector<std::string> args) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0) return;
  if (::pipe(err) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

TncsimProcess::~TncsimProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    wait_exit();
  }
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

std::vector<std::string> TncsimProcess::paths(std::size_t n) {
  read_into(out_, output_, [&] { return lines(output_) >= n; });
  std::vector<std::string> found;
  std::size_t start = 0;
  for (std::size_t nl; found.size() < n && (nl = output_.find('\n', start)) != std::string::npos; start = nl + 1)
    found.push_back(output_.substr(start, nl - start));
  return found;
}

int TncsimProcess::wait_exit() {
  if (pid_ <= 0) return status_;
  int status = 0;
  if (!ChildEnded(pid_, kTimeout, &status)) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  status_ = status;
  return status_;
}

std::string TncsimProcess::output() {
  read_into(out_, output_, [] { return false; });
  return output_;
}

std::string TncsimProcess::errors() {
  read_into(err_, errors_, [] { return false; });
  return errors_;
}

std::size_t TncsimProcess::lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace terminal_test
