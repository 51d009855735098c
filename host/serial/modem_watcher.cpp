#include "host/serial/modem_watcher.h"

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "pc/serial_line.h"

namespace host::serial {

namespace {

using namespace std::chrono_literals;

constexpr auto kPollInterval = 100ms;

// TIOCMIWAIT only returns early for a signal: this one, caught by a handler
// that does nothing and without SA_RESTART, so the ioctl fails with EINTR.
int wake_signal() {
  static const int sig = [] {
    const int s = SIGRTMIN + 1;
    struct sigaction sa = {};
    sa.sa_handler = [](int) {};
    sigemptyset(&sa.sa_mask);
    sigaction(s, &sa, nullptr);
    return s;
  }();
  return sig;
}

std::uint8_t modem_bits(int tiocm) {
  std::uint8_t v = 0;
  if (tiocm & TIOCM_CTS) v |= pc::modem::kCts;
  if (tiocm & TIOCM_DSR) v |= pc::modem::kDsr;
  if (tiocm & TIOCM_RNG) v |= pc::modem::kRi;
  if (tiocm & TIOCM_CD) v |= pc::modem::kCd;
  return v;
}

constexpr std::uint8_t kNoModemLines = pc::modem::kCts | pc::modem::kDsr | pc::modem::kCd;

}  // namespace

std::optional<std::uint8_t> read_modem_lines(int fd) {
  int bits = 0;
  if (ioctl(fd, TIOCMGET, &bits) == 0) return modem_bits(bits);
  if (errno == ENOTTY || errno == EINVAL) return kNoModemLines;
  return std::nullopt;
}

ModemWatcher::ModemWatcher(Report report) : report_(std::move(report)) {
  wake_signal();
  thread_ = std::thread([this] { run(); });
}

ModemWatcher::~ModemWatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  interrupt();
  thread_.join();
  if (next_fd_ >= 0) close(next_fd_);
}

void ModemWatcher::watch(int fd) {
  {
    std::lock_guard lock(mutex_);
    if (next_fd_ >= 0) close(next_fd_);
    next_fd_ = dup(fd);
    change_ = true;
  }
  interrupt();
}

void ModemWatcher::unwatch() {
  {
    std::lock_guard lock(mutex_);
    if (next_fd_ >= 0) close(next_fd_);
    next_fd_ = -1;
    change_ = true;
  }
  interrupt();
}

void ModemWatcher::interrupt() {
  cv_.notify_all();
  // A signal sent just before the thread enters the ioctl is lost; repeat
  // until it has left it.
  while (in_ioctl_.load()) {
    pthread_kill(thread_.native_handle(), wake_signal());
    std::this_thread::sleep_for(1ms);
  }
}

void ModemWatcher::run() {
  int fd = -1;
  bool polling = false;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (change_) {
      if (fd >= 0) close(fd);
      fd = next_fd_;
      next_fd_ = -1;
      change_ = false;
      polling = false;
    }
    if (stopping_) break;
    if (fd < 0) {
      cv_.wait(lock);
      continue;
    }
    in_ioctl_.store(true);
    lock.unlock();
    int bits = 0;
    const bool have = ioctl(fd, TIOCMGET, &bits) == 0;
    const int get_error = errno;
    if (have) report_(modem_bits(bits));
    int wait_error = 0;
    if (have && !polling) {
      if (ioctl(fd, TIOCMIWAIT, TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RNG) != 0) wait_error = errno;
    }
    in_ioctl_.store(false);
    lock.lock();
    if (!have) {
      // No modem lines at all: show them asserted. Gone (EIO): the owner
      // notices on its own and hands over the next device.
      if (get_error == ENOTTY || get_error == EINVAL) report_(kNoModemLines);
      cv_.wait(lock, [this] { return change_ || stopping_; });
    } else if (polling || (wait_error && wait_error != EINTR)) {
      polling = true;  // the driver cannot wait for changes
      cv_.wait_for(lock, kPollInterval, [this] { return change_ || stopping_; });
    }
  }
  if (fd >= 0) close(fd);
}

}  // namespace host::serial
