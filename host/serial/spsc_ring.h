#pragma once
// A fixed ring between one producer thread and one consumer thread, without
// locks: the host's I/O thread on one side, the machine's thread on the other.
// Each side keeps its own copy of the other's index and looks at the shared
// one only when its copy says the ring is full or empty, so the machine can
// ask "anything there?" at every PC access without touching a cache line the
// I/O thread is writing.
#include <array>
#include <atomic>
#include <cstddef>

namespace host::serial {

template <class T, std::size_t N>
class SpscRing {
  static_assert((N & (N - 1)) == 0, "capacity must be a power of two");

 public:
  // Either side, for decisions that may be a little out of date.
  std::size_t size() const { return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire); }
  std::size_t room() const { return N - size(); }
  bool empty() const { return size() == 0; }

  // Producer: store entries, then publish them all at once.
  bool push(const T& v) {
    if (!stage(v)) return false;
    publish();
    return true;
  }
  bool stage(const T& v) {
    if (staged_ - producer_tail_ == N) {
      producer_tail_ = tail_.load(std::memory_order_acquire);
      if (staged_ - producer_tail_ == N) return false;
    }
    buf_[staged_ & (N - 1)] = v;
    ++staged_;
    return true;
  }
  void publish() { head_.store(staged_, std::memory_order_release); }

  // Consumer.
  // Entries left as this side last saw them (no shared access).
  std::size_t local_size() const { return consumer_head_ - consumed_; }
  bool has_data() {
    if (consumer_head_ != consumed_) return true;
    consumer_head_ = head_.load(std::memory_order_acquire);
    return consumer_head_ != consumed_;
  }
  // Look at up to n of the oldest entries, then drop k of them.
  std::size_t peek(T* out, std::size_t n) {
    consumer_head_ = head_.load(std::memory_order_acquire);
    const std::size_t avail = consumer_head_ - consumed_;
    if (n > avail) n = avail;
    for (std::size_t i = 0; i < n; ++i) out[i] = buf_[(consumed_ + i) & (N - 1)];
    return n;
  }
  void drop(std::size_t k) {
    consumed_ += k;
    tail_.store(consumed_, std::memory_order_release);
  }
  // Up to n of the oldest entries, out of the ring; the shared index is
  // looked at only when this side's view is empty.
  std::size_t take(T* out, std::size_t n) {
    if (!has_data()) return 0;
    const std::size_t avail = consumer_head_ - consumed_;
    if (n > avail) n = avail;
    for (std::size_t i = 0; i < n; ++i) out[i] = buf_[(consumed_ + i) & (N - 1)];
    drop(n);
    return n;
  }
  bool pop(T& out) {
    if (!has_data()) return false;
    out = buf_[consumed_ & (N - 1)];
    drop(1);
    return true;
  }

 private:
  std::array<T, N> buf_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
  alignas(64) std::size_t staged_ = 0;  // producer's own
  std::size_t producer_tail_ = 0;
  alignas(64) std::size_t consumed_ = 0;  // consumer's own
  std::size_t consumer_head_ = 0;
};

}  // namespace host::serial
