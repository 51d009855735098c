#pragma once
// The PC speaker: tone on, tone off, and a beep that ends by itself on the
// clock, so nobody waits in a loop for it.
#include <atomic>

#include "pc/backends.h"
#include "pc/clock.h"

namespace pc {

class Speaker {
 public:
  explicit Speaker(Clock& clock) : clock_(clock) {}
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  void set_sink(SoundSink* sink) { sink_ = sink; }

  void tone(unsigned hz);
  void off() { tone(0); }
  void beep(unsigned hz, unsigned ms);
  unsigned frequency() const { return hz_.load(); }  // 0 when silent

 private:
  Clock& clock_;
  SoundSink* sink_ = nullptr;
  std::atomic<unsigned> hz_{0};
  // Each change of tone makes a pending beep's end stale.
  std::atomic<unsigned> generation_{0};
  Clock::TimerId last_beep_ = 0;
};

}  // namespace pc
