#include "host/serial/lock_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/exit_hooks.h"

namespace host::serial {

namespace {

std::string error_text(int err) { return std::strerror(err); }

// The PID in a lock file, or 0 when it holds none.
long read_owner(const std::string& path) {
  char buf[32] = {};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  return pid > 0 ? pid : 0;
}

bool owner_alive(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH); }

}  // namespace

std::string lock_file_name(const std::string& device) {
  std::string rest = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  for (char& c : rest) {
    if (c == '/') c = '_';
  }
  return "LCK.." + rest;
}

LockFile::Result LockFile::acquire(const std::string& dir, const std::string& device, std::string& message) {
  release();
  const std::string path = dir + "/" + lock_file_name(device);
  static std::atomic<unsigned> serial{0};
  const std::string temp = dir + "/LTMP." + std::to_string(getpid()) + "." + std::to_string(serial++);
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    message = "no lock file in " + dir + ": " + error_text(errno);
    return Result::Unavailable;
  }
  char pid[16];
  const int len = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
  const bool written = write(fd, pid, static_cast<std::size_t>(len)) == len;
  close(fd);
  if (!written) {
    unlink(temp.c_str());
    message = "no lock file in " + dir + ": cannot write";
    return Result::Unavailable;
  }
  // link() is atomic: another process sees either no lock or a complete one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (link(temp.c_str(), path.c_str()) == 0) {
      unlink(temp.c_str());
      path_ = path;
      std::snprintf(crash_path_, sizeof crash_path_, "%s", path.c_str());
      fatal_slot_ = pc::add_fatal_hook(&LockFile::remove_on_crash, this);
      return Result::Held;
    }
    if (errno != EEXIST) {
      message = "no lock file " + path + ": " + error_text(errno);
      unlink(temp.c_str());
      return Result::Unavailable;
    }
    const long owner = read_owner(path);
    if (owner_alive(owner)) {
      unlink(temp.c_str());
      message = device + " is in use by process " + std::to_string(owner) + " (lock file " + path + ")";
      return Result::Busy;
    }
    unlink(path.c_str());  // stale: its process is gone
  }
  unlink(temp.c_str());
  message = device + ": lock file " + path + " keeps coming back";
  return Result::Busy;
}

void LockFile::release() {
  if (path_.empty()) return;
  pc::remove_fatal_hook(fatal_slot_);
  fatal_slot_ = -1;
  if (read_owner(path_) == getpid()) unlink(path_.c_str());
  path_.clear();
  crash_path_[0] = '\0';
}

void LockFile::remove_on_crash(void* self) {
  auto* lock = static_cast<LockFile*>(self);
  if (lock->crash_path_[0]) unlink(lock->crash_path_);
}

}  // namespace host::serial
