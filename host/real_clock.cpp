#include "host/real_clock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace host {

using pc::Micros;

RealClock::RealClock() : start_(std::chrono::steady_clock::now()), timer_thread_([this] { run_timers(); }) {}

RealClock::~RealClock() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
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
  if (watched_fd_ >= 0 && !w.woken) {
    const int fd = watched_fd_;
    Input& input = *input_;
    lock.unlock();
    const bool gone = !wait_watching(w, deadline, fd, input);
    lock.lock();
    if (gone && watched_fd_ == fd) {
      watched_fd_ = -1;  // what is left comes through wake()
      input_ = nullptr;
    }
  }
  wait_blocked(lock, w, deadline);
  w.woken = false;
}

void RealClock::wait_blocked(std::unique_lock<std::mutex>& lock, pc::Waiter& w, Micros deadline) {
  if (w.woken || (deadline != pc::kNever && now() >= deadline)) return;
  w.blocked = true;
  if (deadline != pc::kNever) {
    wait_cv_.wait_until(lock, start_ + std::chrono::microseconds(deadline), [&] { return w.woken; });
  } else {
    wait_cv_.wait(lock, [&] { return w.woken; });
  }
  w.blocked = false;
}

bool RealClock::wait_watching(pc::Waiter& w, Micros deadline, int fd, Input& input) {
  input.machine_waits(true);
  bool gone = false;
  for (;;) {
    const Micros left = deadline == pc::kNever ? -1 : deadline - now();
    {
      std::lock_guard lock(wait_mutex_);
      if (w.woken || (deadline != pc::kNever && left <= 0)) break;
      w.blocked = true;  // from now on a wake writes wake_fd_
    }
    pollfd p[2] = {{wake_fd_, POLLIN, 0}, {fd, POLLIN, 0}};
    timespec ts{left / 1'000'000, (left % 1'000'000) * 1000};
    const int n = ::ppoll(p, 2, left < 0 ? nullptr : &ts, nullptr);
    {
      // A key handed over below wakes this thread itself: no write for that.
      std::lock_guard lock(wait_mutex_);
      w.blocked = false;
    }
    if (n < 0 && errno != EINTR) break;
    if (p[0].revents & POLLIN) {
      std::uint64_t v;
      [[maybe_unused]] auto r = ::read(wake_fd_, &v, sizeof v);
    }
    if ((p[1].revents & (POLLIN | POLLHUP | POLLERR)) && !input.take_input()) {
      gone = true;
      break;
    }
  }
  input.machine_waits(false);
  return !gone;
}

void RealClock::watch(int fd, Input* input) {
  std::lock_guard lock(wait_mutex_);
  if (!input) fd = -1;
  if (fd >= 0 && wake_fd_ < 0) wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) fd = -1;  // no eventfd: keep to the condition variable
  watched_fd_ = fd;
  input_ = fd >= 0 ? input : nullptr;
}

void RealClock::wake(pc::Waiter& w) {
  int fd = -1;
  {
    std::lock_guard lock(wait_mutex_);
    w.woken = true;
    // A machine that is not blocked sees woken before it blocks.
    if (!w.blocked) return;
    fd = watched_fd_ >= 0 ? wake_fd_ : -1;
  }
  wait_cv_.notify_all();
  if (fd >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(fd, &one, sizeof one);
  }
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
