#pragma once
// The PC's one source of time, and the only place a program thread blocks.
//
// Every machine has a Waiter. A machine blocks by calling Clock::wait with a
// deadline; host threads (terminal input, serial readers, the display) call
// Clock::wake when they have handed it something. Timers carry the work of
// things that live beside the PC on the same clock, such as the TNC simulator.
#include <cstdint>
#include <functional>

namespace pc {

using Micros = std::int64_t;
constexpr Micros kNever = INT64_MAX;
constexpr Micros kMicrosPerDay = 86'400'000'000LL;

enum class WaitKind {
  Idle,   // waiting for input; the deadline is only a courtesy refresh
  Timed,  // a delay the program asked for: the deadline is real
};

// One per machine; its fields belong to the clock that it is attached to.
struct Waiter {
  bool woken = false;
  bool blocked = false;
  Micros deadline = kNever;
  WaitKind kind = WaitKind::Idle;
};

class Clock {
 public:
  using TimerId = std::uint64_t;

  virtual ~Clock() = default;

  // Monotonic microseconds since the clock started.
  virtual Micros now() = 0;
  // Microseconds since local midnight, in [0, kMicrosPerDay).
  virtual Micros time_of_day() = 0;

  virtual void attach(Waiter& w) = 0;
  virtual void detach(Waiter& w) = 0;
  // Returns when w was woken since its last wait, or once now() >= deadline.
  virtual void wait(Waiter& w, Micros deadline, WaitKind kind) = 0;
  // Thread-safe; a wake before the wait makes the next wait return at once.
  virtual void wake(Waiter& w) = 0;

  // Runs fn once now() >= at, on a thread of the clock's choosing; fn must be
  // safe to run beside the machines' own threads. A background timer never
  // keeps a virtual clock from settling (an idle time-out, a beacon).
  virtual TimerId schedule(Micros at, std::function<void()> fn, bool background = false) = 0;
  virtual void cancel(TimerId id) = 0;
};

// BIOS timer ticks (1193182 / 65536 per second) since midnight, as the BIOS
// data area holds them; the count never reaches 1800B0h.
std::uint32_t ticks_since_midnight(Micros time_of_day);
constexpr std::uint32_t kTicksPerDay = 0x1800B0;
// Microseconds per tick, for converting a tick count into a deadline.
constexpr double kMicrosPerTick = 65536.0 * 1'000'000.0 / 1'193'182.0;

}  // namespace pc
