#include "host/real_clock.h"

#include <sys/time.h>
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
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm local{};
  const time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  const Micros seconds = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  return (seconds * 1'000'000 + tv.tv_usec) % pc::kMicrosPerDay;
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
