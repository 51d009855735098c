#pragma once
// A fixed ring between one producer thread and one consumer thread, without
// locks: the host's I/O thread on one side, the machine's thread on the other.
#include <array>
#include <atomic>
#include <cstddef>

namespace host::serial {

template <class T, std::size_t N>
class SpscRing {
  static_assert((N & (N - 1)) == 0, "capacity must be a power of two");

 public:
  std::size_t size() const { return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire); }
  std::size_t room() const { return N - size(); }
  bool empty() const { return size() == 0; }

  // Producer.
  bool push(const T& v) {
    const std::size_t h = head_.load(std::memory_order_relaxed);
    if (h - tail_.load(std::memory_order_acquire) == N) return false;
    buf_[h & (N - 1)] = v;
    head_.store(h + 1, std::memory_order_release);
    return true;
  }

  // Consumer: look at up to n of the oldest entries, then drop k of them.
  std::size_t peek(T* out, std::size_t n) const {
    const std::size_t t = tail_.load(std::memory_order_relaxed);
    const std::size_t avail = head_.load(std::memory_order_acquire) - t;
    if (n > avail) n = avail;
    for (std::size_t i = 0; i < n; ++i) out[i] = buf_[(t + i) & (N - 1)];
    return n;
  }
  void drop(std::size_t k) { tail_.store(tail_.load(std::memory_order_relaxed) + k, std::memory_order_release); }
  bool pop(T& out) {
    if (peek(&out, 1) == 0) return false;
    drop(1);
    return true;
  }

 private:
  std::array<T, N> buf_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace host::serial
