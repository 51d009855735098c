#include "tnc/ax25/send_plan.h"

#include <algorithm>
#include <cmath>

#include "tnc/ax25/timing.h"

namespace tnc::ax25 {

namespace {

// The smoothing follows the last few dozen frames; at first it leans on a
// couple that arrived, so one early loss does not shrink everything.
constexpr int kMemory = 32;
constexpr int kPrior = 2;
constexpr int kEnough = 2;  // copies seen before the plan changes anything

}  // namespace

void SendPlan::seen(std::size_t bytes, bool lost) {
  ++samples_;
  const double gain = 1.0 / std::min(samples_ + kPrior, kMemory);
  survive_ += gain * ((lost ? 0.0 : 1.0) - survive_);
  const double frame_bits = static_cast<double>(bytes) * 8;
  bits_ += (samples_ == 1 ? 1.0 : gain) * (frame_bits - bits_);
}

SendPlan::Choice SendPlan::choose(std::size_t paclen, int window, std::size_t framing, std::int64_t bit_rate,
                                  Micros dead) const {
  Choice best{paclen, window};
  if (samples_ < kEnough || survive_ >= 1 || bits_ <= 0 || bit_rate <= 0) return best;
  const double bit = std::pow(std::max(survive_, 1e-3), 1.0 / bits_);  // a bit arrives
  const std::size_t shortest = std::max<std::size_t>(paclen / 4, 1);
  double best_rate = -1;
  for (std::size_t length = paclen;; length = std::max(length * 3 / 4, shortest)) {
    const std::size_t bytes = length + framing;
    const double arrives = std::pow(bit, static_cast<double>(bytes * 8));
    const double air = static_cast<double>(airtime(bytes, bit_rate));
    double expected = 0;  // frames of a window that arrive before the first one lost
    double run = 1;
    for (int w = 1; w <= window; ++w) {
      run *= arrives;
      expected += run;
      const double rate = static_cast<double>(length) * expected / (w * air + static_cast<double>(dead));
      if (rate > best_rate) {
        best_rate = rate;
        best = {length, w};
      }
    }
    if (length == shortest) break;
  }
  return best;
}

}  // namespace tnc::ax25
