#pragma once
// tncsim as a process of its own, its standard output on a pipe: the pty
// paths it prints first, then it runs until the test ends it by its id.
#include <sys/types.h>

#include <string>
#include <vector>

namespace terminal_test {

class TncsimProcess {
 public:
  TncsimProcess(const std::string& path, std::vector<std::string> args);
  ~TncsimProcess();
  TncsimProcess(const TncsimProcess&) = delete;
  TncsimProcess& operator=(const TncsimProcess&) = delete;

  // The first n lines it prints: its pty paths (fewer when it failed).
  std::vector<std::string> paths(std::size_t n);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

}  // namespace terminal_test
