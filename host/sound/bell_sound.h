#pragma once
// The speaker as the terminal bell: one ring per sound. A melody (tones
// with short pauses between them) rings once; the bell has no pitch. Only
// a tone after a real silence rings again.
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
    if (!rung_ || now - silent_since_ >= kSoundGap) ring_();
    rung_ = true;
  }
  void silence() override { quiet(); }

 private:
  void quiet() {
    if (sounding_.exchange(false)) silent_since_ = now_();
  }

  std::function<void()> ring_;
  std::function<pc::Micros()> now_;
  std::atomic<bool> sounding_{false};
  bool rung_ = false;
  pc::Micros silent_since_ = 0;
};

}  // namespace host
