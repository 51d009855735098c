#pragma once
// The BIOS keyboard buffer: 15 (ASCII, scan code) pairs, as on a real PC.
// The host side may hold any number more (a paste); they move into the buffer
// as the program takes keys, so nothing typed is lost.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace pc {

struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};

class Keyboard {
 public:
  static constexpr int kBufferPairs = 15;

  // Host side, any thread.
  void host_push(Key key);

  // PC side: moves host keys into the buffer while there is room.
  // True when it moved any.
  bool refill() { return host_waiting() && refill_from_host(); }
  // Keys the host holds for the buffer.
  bool host_waiting() const { return host_has_keys_.load(std::memory_order_relaxed); }
  std::optional<Key> peek() const;  // int 16h function 1
  std::optional<Key> take();        // int 16h function 0, without the wait
  int buffered() const { return static_cast<int>(buffer_.size()); }
  void flush();

 private:
  bool refill_from_host();

  std::mutex mutex_;
  std::deque<Key> host_;
  std::atomic<bool> host_has_keys_{false};  // lets refill() skip the lock at every access
  std::deque<Key> buffer_;
};

}  // namespace pc
