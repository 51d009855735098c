#pragma once
// The wall clock: machines block on a condition variable until woken or due;
// timers run on a thread of their own. With an input watched (the terminal),
// a waiting machine blocks in poll() on it instead and serves it on its own
// thread, so a key wakes the program directly rather than through a second
// thread's hand-over.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "pc/clock.h"

namespace host {

class RealClock final : public pc::Clock {
 public:
  RealClock();
  ~RealClock() override;

  pc::Micros now() override;
  pc::Micros time_of_day() override;
  void attach(pc::Waiter&) override {}
  void detach(pc::Waiter&) override {}
  void wait(pc::Waiter& w, pc::Micros deadline, pc::WaitKind kind) override;
  void wake(pc::Waiter& w) override;
  TimerId schedule(pc::Micros at, std::function<void()> fn, bool background = false) override;
  void cancel(TimerId id) override;

  // While a machine waits, fd readable runs on_ready on its thread (which
  // hands over what it read, waking the machine as anyone would); on_ready
  // returns false when the input is gone for good. -1 stops watching. Set it
  // while no machine waits.
  void watch(int fd, std::function<bool()> on_ready);

 private:
  void run_timers();
  void wait_watching(pc::Waiter& w, pc::Micros deadline);

  std::chrono::steady_clock::time_point start_;
  // The minute of the last look-up (high half) and local midnight then, in
  // seconds since the epoch (low half).
  std::atomic<std::uint64_t> midnight_cache_{~0ULL};
  std::mutex wait_mutex_;
  std::condition_variable wait_cv_;
  int watched_fd_ = -1;
  std::function<bool()> on_ready_;
  int wake_fd_ = -1;  // eventfd: wakes a wait in poll()

  std::mutex timer_mutex_;
  std::condition_variable timer_cv_;
  std::multimap<pc::Micros, TimerId> queue_;
  std::map<TimerId, std::function<void()>> timers_;
  TimerId next_id_ = 1;
  bool stopping_ = false;
  std::thread timer_thread_;
};

}  // namespace host
