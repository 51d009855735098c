#include "pc/virtual_clock.h"

#include <algorithm>

namespace pc {

VirtualClock::VirtualClock(Micros start_time_of_day) : start_tod_(start_time_of_day) {}

Micros VirtualClock::now() {
  Lock lock(mutex_);
  return now_;
}

Micros VirtualClock::time_of_day() {
  Lock lock(mutex_);
  return (start_tod_ + now_) % kMicrosPerDay;
}

void VirtualClock::changed() {
  settled_ = false;
  cv_.notify_all();
}

void VirtualClock::attach(Waiter& w) {
  Lock lock(mutex_);
  waiters_.insert(&w);
  changed();
}

void VirtualClock::detach(Waiter& w) {
  Lock lock(mutex_);
  if (w.blocked) --blocked_;
  waiters_.erase(&w);
  changed();
}

void VirtualClock::wake(Waiter& w) {
  Lock lock(mutex_);
  w.woken = true;
  changed();
}

Clock::TimerId VirtualClock::schedule(Micros at, std::function<void()> fn, bool background) {
  Lock lock(mutex_);
  const TimerId id = next_id_++;
  timers_.emplace(id, Timer{std::move(fn), background});
  queue_.emplace(std::max(at, now_), id);
  changed();
  return id;
}

void VirtualClock::cancel(TimerId id) {
  Lock lock(mutex_);
  if (timers_.erase(id) == 0) return;
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->second == id) {
      queue_.erase(it);
      break;
    }
  }
}

void VirtualClock::set_horizon(Micros t) {
  Lock lock(mutex_);
  horizon_ = std::max(t, now_);
  changed();
}

Micros VirtualClock::next_due() const {
  Micros due = kNever;
  for (const auto& [at, id] : queue_) {
    const bool background = timers_.at(id).background;
    if (!background || at <= horizon_) {
      due = at;
      break;
    }
  }
  for (const Waiter* w : waiters_) {
    if (!w->blocked || w->deadline == kNever) continue;
    if (w->kind == WaitKind::Timed || w->deadline <= horizon_) due = std::min(due, w->deadline);
  }
  return due;
}

void VirtualClock::fire_due() {
  // Timers run with the clock held: every machine is blocked, so they run
  // alone, and the recursive mutex lets them wake machines and schedule more.
  firing_ = true;
  while (!queue_.empty() && queue_.begin()->first <= now_) {
    const TimerId id = queue_.begin()->second;
    queue_.erase(queue_.begin());
    auto node = timers_.extract(id);
    if (!node.empty()) node.mapped().fn();
  }
  firing_ = false;
}

bool VirtualClock::advance() {
  if (firing_) return false;
  for (const Waiter* w : waiters_) {
    if (w->woken || (w->blocked && w->deadline <= now_)) return false;
  }
  const Micros due = next_due();
  if (due == kNever) {
    now_ = std::max(now_, horizon_);  // nothing happens before it: time runs on to it
    if (!settled_) {
      settled_ = true;
      cv_.notify_all();
    }
    return false;
  }
  now_ = std::max(now_, due);
  fire_due();
  changed();
  return true;
}

void VirtualClock::wait(Waiter& w, Micros deadline, WaitKind kind) {
  Lock lock(mutex_);
  if (w.woken) {
    w.woken = false;
    return;
  }
  if (now_ >= deadline) return;
  w.blocked = true;
  w.deadline = deadline;
  w.kind = kind;
  ++blocked_;
  while (!w.woken && now_ < w.deadline) {
    if (blocked_ == static_cast<int>(waiters_.size()) && advance()) continue;
    cv_.wait(lock);
  }
  w.blocked = false;
  w.woken = false;
  --blocked_;
  changed();
}

bool VirtualClock::quiet() const {
  if (firing_ || blocked_ != static_cast<int>(waiters_.size())) return false;
  for (const Waiter* w : waiters_) {
    if (w->woken || w->deadline <= now_) return false;
  }
  return next_due() == kNever;
}

bool VirtualClock::settle(std::chrono::milliseconds timeout) {
  Lock lock(mutex_);
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (quiet()) {
      now_ = std::max(now_, horizon_);
      return true;
    }
    if (blocked_ == static_cast<int>(waiters_.size()) && advance()) continue;
    if (cv_.wait_until(lock, until) == std::cv_status::timeout) return quiet();
  }
}

}  // namespace pc
