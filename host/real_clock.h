#pragma once
// The wall clock: machines block on a condition variable until woken or due;
// timers run on a thread of their own.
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

 private:
  void run_timers();

  std::chrono::steady_clock::time_point start_;
  // The minute of the last look-up (high half) and local midnight then, in
  // seconds since the epoch (low half).
  std::atomic<std::uint64_t> midnight_cache_{~0ULL};
  std::mutex wait_mutex_;
  std::condition_variable wait_cv_;

  std::mutex timer_mutex_;
  std::condition_variable timer_cv_;
  std::multimap<pc::Micros, TimerId> queue_;
  std::map<TimerId, std::function<void()>> timers_;
  TimerId next_id_ = 1;
  bool stopping_ = false;
  std::thread timer_thread_;
};

}  // namespace host
