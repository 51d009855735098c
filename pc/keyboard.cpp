#include "pc/keyboard.h"

namespace pc {

void Keyboard::host_push(Key key) {
  std::lock_guard lock(mutex_);
  host_.push_back(key);
  host_has_keys_.store(true);
}

bool Keyboard::refill_from_host() {
  std::lock_guard lock(mutex_);
  bool moved = false;
  while (!host_.empty() && buffer_.size() < kBufferPairs) {
    buffer_.push_back(host_.front());
    host_.pop_front();
    moved = true;
  }
  host_has_keys_.store(!host_.empty());
  return moved;
}

std::optional<Key> Keyboard::peek() const {
  if (buffer_.empty()) return std::nullopt;
  return buffer_.front();
}

std::optional<Key> Keyboard::take() {
  if (buffer_.empty()) return std::nullopt;
  Key k = buffer_.front();
  buffer_.pop_front();
  return k;
}

void Keyboard::flush() {
  buffer_.clear();
}

}  // namespace pc
