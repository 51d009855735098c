#pragma once
// The speaker's sound: a square wave at the tone's frequency, continuous in
// phase from one buffer to the next so a held tone does not click.
#include <cstddef>
#include <cstdint>

namespace host {

class SquareWave {
 public:
  SquareWave(unsigned sample_rate, std::int16_t amplitude) : rate_(sample_rate), amplitude_(amplitude) {}

  // 0 is silence; a tone above half the sample rate cannot be played.
  void set_frequency(unsigned hz) { hz_ = hz < rate_ / 2 ? hz : 0; }
  unsigned frequency() const { return hz_; }
  void fill(std::int16_t* out, std::size_t samples);

 private:
  unsigned rate_;
  std::int16_t amplitude_;
  unsigned hz_ = 0;
  unsigned phase_ = 0;  // in 1/rate of a period, counted exactly
};

}  // namespace host
