#include "host/dos/printer_sinks.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace host::dos {

namespace {

// A command that stops reading for this long counts as a failed printer,
// as the BIOS gives up on a printer that stays busy.
constexpr int kStallLimitMs = 30'000;

// On a non-blocking descriptor, waits for room at most the stall limit.
bool write_all(int fd, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kStallLimitMs) <= 0 || (p.revents & (POLLERR | POLLHUP))) return false;
      continue;
    }
    if (put <= 0) return false;
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

// Whether a file could be appended to: it exists writable, or its directory
// takes new files.
bool can_append(const std::string& path) {
  if (::access(path.c_str(), F_OK) == 0) return ::access(path.c_str(), W_OK) == 0;
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

// --- File -------------------------------------------------------------------

FilePrinterSink::FilePrinterSink(std::string path) : path_(std::move(path)), failed_(!can_append(path_)) {}

FilePrinterSink::~FilePrinterSink() {
  if (fd_ >= 0) ::close(fd_);
}

bool FilePrinterSink::write(const std::uint8_t* data, std::size_t n) {
  if (failed_) return false;
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      failed_ = true;
      return false;
    }
  }
  if (!write_all(fd_, data, n)) failed_ = true;
  return !failed_;
}

// --- Pipe -------------------------------------------------------------------

PipePrinterSink::PipePrinterSink(std::string command) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    failed_ = true;
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The program ignores SIGPIPE; the command gets the usual behaviour back.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  const int err = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(fds[0]);
  if (err != 0) {
    ::close(fds[1]);
    failed_ = true;
    return;
  }
  pid_ = pid;
  fd_ = fds[1];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

PipePrinterSink::~PipePrinterSink() { close(); }

bool PipePrinterSink::ready() {
  if (failed_ || fd_ < 0) return false;
  // A pipe whose reader is gone reports an error on its write end.
  pollfd p{fd_, 0, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP))) failed_ = true;
  return !failed_;
}

bool PipePrinterSink::write(const std::uint8_t* data, std::size_t n) {
  if (!ready()) return false;
  if (!write_all(fd_, data, n)) failed_ = true;  // EPIPE: SIGPIPE is ignored
  return !failed_;
}

bool PipePrinterSink::await_reader_gone(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return true;
  pollfd p{fd_, 0, 0};
  return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
}

void PipePrinterSink::close(std::chrono::milliseconds patience) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  failed_ = true;
  if (pid_ < 0) return;
  // Wait for the command on a pidfd, so that a command that never ends
  // delays the exit only by the patience given.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, static_cast<int>(patience.count())) > 0;
    ::close(pidfd);
    if (!ended) {
      pid_ = -1;  // left to finish on its own
      return;
    }
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

// --- Choice -------------------------------------------------------------------

std::string parse_printer_choice(const std::string& value, PrinterChoice& out) {
  auto take = [&](const char* prefix, PrinterChoice::Kind kind) {
    const std::string p = prefix;
    if (value.rfind(p, 0) != 0 || value.size() == p.size()) return false;
    out = {kind, value.substr(p.size())};
    return true;
  };
  if (value == "none") {
    out = {PrinterChoice::Kind::None, {}};
    return {};
  }
  if (take("file:", PrinterChoice::Kind::File) || take("pipe:", PrinterChoice::Kind::Pipe) ||
      take("pages:", PrinterChoice::Kind::Pages)) {
    return {};
  }
  return "expected file:PATH, pipe:COMMAND, pages:DIR or none";
}

std::unique_ptr<pc::dos::PrinterSink> make_printer_sink(const PrinterChoice& choice) {
  switch (choice.kind) {
    case PrinterChoice::Kind::File: return std::make_unique<FilePrinterSink>(choice.target);
    case PrinterChoice::Kind::Pipe: return std::make_unique<PipePrinterSink>(choice.target);
    default: return nullptr;
  }
}

}  // namespace host::dos
