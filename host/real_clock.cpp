#include "host/real_clock.h"

#include <time.h>

namespace host {

using pc::Micros;

RealClock::RealClock() : start_(std::chrono::steady_clock::now()), timer_thread_([this] { run_timers(); }) {}

RealClock::~RealClock() {
  {
    std::lock_guard lock(timer_mutex_);
    stopping_ = true;
  }
  timer_cv_.notify_all();
  timer_thread_.join();
}

Micros RealClock::now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

Micros RealClock::time_of_day() {
  // Programs read the time of day on every turn of their loops: the coarse
  // clock (a few milliseconds apart, far finer than a BIOS tick) costs a
  // fraction of the precise one, and local midnight, which needs the costly
  // localtime_r, is worked out once a minute (so a change of summer time is
  // followed within a minute).
  timespec ts{};
  clock_gettime(CLOCK_REALTIME_COARSE, &ts);
  const std::int64_t minute = ts.tv_sec / 60;
  std::uint64_t cached = midnight_cache_.load(std::memory_order_relaxed);
  if (static_cast<std::int64_t>(cached >> 32) != minute) {
    tm local{};
    const time_t secs = ts.tv_sec;
    localtime_r(&secs, &local);
    const std::int64_t into_day = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    cached = (static_cast<std::uint64_t>(minute) << 32) | static_cast<std::uint32_t>(ts.tv_sec - into_day);
    midnight_cache_.store(cached, std::memory_order_relaxed);
  }
  const std::int64_t since_midnight = ts.tv_sec - static_cast<std::uint32_t>(cached);
  return (since_midnight * 1'000'000 + ts.tv_nsec / 1000) % pc::kMicrosPerDay;
}

void RealClock::wait(pc::Waiter& w, Micros deadline, pc::WaitKind) {
  std::unique_lock lock(wait_mutex_);
  if (!w.woken && deadline != pc::kNever) {
    const auto until = start_ + std::chrono::microseconds(deadline);
    wait_cv_.wait_until(lock, until, [&] { return w.woken; });
  } else if (!w.woken) {
    wait_cv_.wait(lock, [&] { return w.woken; });
  }
  w.woken = false;
}

void RealClock::wake(pc::Waiter& w) {
  {
    std::lock_guard lock(wait_mutex_);
    w.woken = true;
  }
  wait_cv_.notify_all();
}

pc::Clock::TimerId RealClock::schedule(Micros at, std::function<void()> fn, bool) {
  TimerId id;
  {
    std::lock_guard lock(timer_mutex_);
    id = next_id_++;
    timers_.emplace(id, std::move(fn));
    queue_.emplace(at, id);
  }
  timer_cv_.notify_all();
  return id;
}

void RealClock::cancel(TimerId id) {
  std::lock_guard lock(timer_mutex_);
  if (timers_.erase(id) == 0) return;
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->second == id) {
      queue_.erase(it);
      return;
    }
  }
}

void RealClock::run_timers() {
  std::unique_lock lock(timer_mutex_);
  while (!stopping_) {
    if (queue_.empty()) {
      timer_cv_.wait(lock);
      continue;
    }
    const Micros at = queue_.begin()->first;
    if (now() < at) {
      timer_cv_.wait_until(lock, start_ + std::chrono::microseconds(at));
      continue;
    }
    const TimerId id = queue_.begin()->second;
    queue_.erase(queue_.begin());
    auto node = timers_.extract(id);
    if (node.empty()) continue;
    lock.unlock();
    node.mapped()();
    lock.lock();
  }
}

}  // namespace host
