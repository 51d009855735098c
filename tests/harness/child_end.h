#pragma once
// The end of a child process, waited for on its pidfd with a time-out
// rather than looked for again and again.
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace terminal_test {

// True once the child has ended (reaped, its wait status in *status);
// false while it still runs after `timeout`.
inline bool ChildEnded(pid_t pid, std::chrono::milliseconds timeout, int* status = nullptr) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(timeout.count()));
    ::close(pidfd);
  }
  int s = 0;
  if (::waitpid(pid, &s, WNOHANG) != pid) return false;
  if (status) *status = s;
  return true;
}

}  // namespace terminal_test
