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

  // An input that a waiting machine serves on its own thread.
  class Input {
   public:
    virtual ~Input() = default;
    // The machine's thread, around a wait that watches the input: meanwhile
    // the machine reads it, so any other reader may stand down.
    virtual void machine_waits(bool on) = 0;
    // The input is readable: read it and hand over what came (waking the
    // machine as anyone would). False when the input is gone for good.
    virtual bool take_input() = 0;
  };
  // While a machine waits, fd readable has input take it on the machine's
  // thread. -1 (or no input) stops watching. Set it while no machine waits.
  void watch(int fd, Input* input);

 private:
  void run_timers();
  // With wait_mutex_ held by lock: until w is woken or the deadline passed.
  void wait_blocked(std::unique_lock<std::mutex>& lock, pc::Waiter& w, pc::Micros deadline);
  // False when the input went away before the wait ended.
  bool wait_watching(pc::Waiter& w, pc::Micros deadline, int fd, Input& input);

  std::chrono::steady_clock::time_point start_;
  // The minute of the last look-up (high half) and local midnight then, in
  // seconds since the epoch (low half).
  std::atomic<std::uint64_t> midnight_cache_{~0ULL};
  std::mutex wait_mutex_;
  std::condition_variable wait_cv_;
  int watched_fd_ = -1;
  Input* input_ = nullptr;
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
