#pragma once
// The speaker as the terminal bell: one ring when a tone starts. A melody
// rings once; the bell has no pitch.
#include <atomic>
#include <functional>

#include "pc/backends.h"

namespace host {

class BellSound final : public pc::SoundSink {
 public:
  explicit BellSound(std::function<void()> ring) : ring_(std::move(ring)) {}
  void tone(unsigned hz) override {
    if (hz == 0) sounding_.store(false);
    else if (!sounding_.exchange(true)) ring_();
  }
  void silence() override { sounding_.store(false); }

 private:
  std::function<void()> ring_;
  std::atomic<bool> sounding_{false};
};

}  // namespace host
