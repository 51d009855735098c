#pragma once
// The speaker as the terminal bell: one ring per sound. A melody (tones
// with short pauses between them) rings once; the bell has no pitch. Only
// a tone after a real silence rings again. The end of a beep may come from
// the clock's thread.
#include <atomic>
#include <functional>

#include "pc/backends.h"
#include "pc/clock.h"

namespace host {

class BellSound final : public pc::SoundSink {
 public:
  // A pause shorter than this belongs to the same sound.
  static constexpr pc::Micros kSoundGap = 400'000;

  BellSound(std::function<void()> ring, std::function<pc::Micros()> now) : ring_(std::move(ring)), now_(std::move(now)) {}
  void tone(unsigned hz) override {
    if (hz == 0) {
      quiet();
      return;
    }
    if (sounding_.exchange(true)) return;
    const pc::Micros now = now_();
    if (!rung_.exchange(true) || now - silent_since_.load() >= kSoundGap) ring_();
  }
  void silence() override { quiet(); }

 private:
  void quiet() {
    if (sounding_.exchange(false)) silent_since_.store(now_());
  }

  std::function<void()> ring_;
  std::function<pc::Micros()> now_;
  std::atomic<bool> sounding_{false};
  std::atomic<bool> rung_{false};
  std::atomic<pc::Micros> silent_since_{0};
};

}  // namespace host
