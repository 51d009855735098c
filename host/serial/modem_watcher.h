#pragma once
// Follows the modem lines (CTS, DSR, CD, RI) of a tty on a thread of its
// own: it sleeps in TIOCMIWAIT until a line changes, polls TIOCMGET where a
// driver cannot wait, and reports the lines as asserted for a tty that has
// none (a pty standing in for a device).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace host::serial {

// The lines as they are now: TIOCMGET, or CTS, DSR and CD asserted for a tty
// without modem lines; nothing when the tty is gone.
std::optional<std::uint8_t> read_modem_lines(int fd);

class ModemWatcher {
 public:
  using Report = std::function<void(std::uint8_t lines)>;  // modem bits
  explicit ModemWatcher(Report report);
  ~ModemWatcher();
  ModemWatcher(const ModemWatcher&) = delete;
  ModemWatcher& operator=(const ModemWatcher&) = delete;

  void watch(int fd);  // takes a duplicate of fd
  void unwatch();

 private:
  void run();
  void interrupt();

  Report report_;
  std::mutex mutex_;
  std::condition_variable cv_;
  int next_fd_ = -1;
  bool change_ = false;
  bool stopping_ = false;
  std::atomic<bool> in_ioctl_{false};
  std::thread thread_;
};

}  // namespace host::serial
