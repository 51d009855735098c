#include "host/sound/square_wave.h"

namespace host {

void SquareWave::fill(std::int16_t* out, std::size_t samples) {
  if (hz_ == 0) {
    for (std::size_t i = 0; i < samples; ++i) out[i] = 0;
    return;
  }
  for (std::size_t i = 0; i < samples; ++i) {
    out[i] = 2 * phase_ < rate_ ? amplitude_ : static_cast<std::int16_t>(-amplitude_);
    phase_ += hz_;
    if (phase_ >= rate_) phase_ -= rate_;
  }
}

}  // namespace host
