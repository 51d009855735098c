#include "host/sound/square_wave.h"

namespace host {

void SquareWave::fill(std::int16_t* out, std::size_t samples) {
  if (hz_ == 0) {
    for (std::size_t i = 0; i < samples; ++i) out[i] = 0;
    return;
  }
  const double step = static_cast<double>(hz_) / rate_;
  for (std::size_t i = 0; i < samples; ++i) {
    out[i] = phase_ < 0.5 ? amplitude_ : static_cast<std::int16_t>(-amplitude_);
    phase_ += step;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace host
