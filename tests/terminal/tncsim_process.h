#pragma once
// The tncsim program with its standard output on a pipe, for end-to-end
// tests: the pty paths it prints, and an end by its process id.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace terminal_test {

class TncsimProcess {
 public:
  TncsimProcess(const std::string& path, std::vector<std::string> args);
  ~TncsimProcess();
  TncsimProcess(const TncsimProcess&) = delete;
  TncsimProcess& operator=(const TncsimProcess&) = delete;

  // The first n lines it prints (its pty paths); fewer when it stopped or
  // the time-out passed.
  std::vector<std::string> paths(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace terminal_test
