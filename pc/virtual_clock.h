#pragma once
// A clock for tests: time stands still while any attached machine runs and
// jumps to the next thing due when all of them wait, so a two-minute time-out
// takes microseconds and two programs on one clock stay in lock-step.
//
// Idle waits (a program waiting for input) advance time only up to the
// horizon the test sets; timed waits and foreground timers always do. When
// every machine waits and nothing is due before the horizon the clock is
// settled: the test may look at the screens, inject input or move on.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "pc/clock.h"

namespace pc {

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(Micros start_time_of_day = 12LL * 3600 * 1'000'000);

  Micros now() override;
  Micros time_of_day() override;
  void attach(Waiter& w) override;
  void detach(Waiter& w) override;
  void wait(Waiter& w, Micros deadline, WaitKind kind) override;
  void wake(Waiter& w) override;
  TimerId schedule(Micros at, std::function<void()> fn, bool background = false) override;
  void cancel(TimerId id) override;

  // Lets idle waits and background timers run up to t.
  void set_horizon(Micros t);
  // Waits (in real time, at most timeout) until every attached machine waits
  // with nothing due; false on time-out, which means a program is busy.
  bool settle(std::chrono::milliseconds timeout);

 private:
  struct Timer {
    std::function<void()> fn;
    bool background;
  };
  using Lock = std::unique_lock<std::recursive_mutex>;
  // With everything blocked: moves time to the next thing due and fires the
  // timers due then. False when nothing is due (settled) or a machine is about
  // to run anyway.
  bool advance();
  Micros next_due() const;
  bool quiet() const;
  void fire_due();
  void changed();

  std::recursive_mutex mutex_;
  std::condition_variable_any cv_;
  Micros now_ = 0;
  Micros horizon_ = 0;
  Micros start_tod_;
  std::set<Waiter*> waiters_;
  int blocked_ = 0;
  bool settled_ = false;
  bool firing_ = false;
  TimerId next_id_ = 1;
  std::multimap<Micros, TimerId> queue_;
  std::map<TimerId, Timer> timers_;
};

}  // namespace pc
