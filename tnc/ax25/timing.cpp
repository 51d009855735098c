#include "tnc/ax25/timing.h"

#include <algorithm>

namespace tnc::ax25 {

namespace {

constexpr std::size_t kFramingBytes = 4;  // FCS and the flags around the frame
// A measured round trip never makes T1 shorter than a busy channel needs,
// nor so long that a lost frame waits for ever.
constexpr Micros kMinSmoothed = millis(250);
constexpr Micros kMaxSmoothed = seconds(30);
constexpr Micros kMaxTimeout = seconds(60);

Micros bits_time(std::int64_t bits, std::int64_t bit_rate) {
  return bit_rate <= 0 ? 0 : (bits * kSecond + bit_rate - 1) / bit_rate;
}

}  // namespace

Micros airtime(std::size_t bytes, std::int64_t bit_rate) {
  return bits_time(static_cast<std::int64_t>((bytes + kFramingBytes) * 8), bit_rate);
}

Micros airtime(std::span<const std::uint8_t> frame, std::int64_t bit_rate) {
  std::int64_t stuffed = 0;
  int ones = 0;
  for (const std::uint8_t byte : frame) {
    for (int bit = 0; bit < 8; ++bit) {  // least significant first, as sent
      if ((byte >> bit & 1) == 0) {
        ones = 0;
      } else if (++ones == 5) {
        ++stuffed;
        ones = 0;
      }
    }
  }
  return bits_time(static_cast<std::int64_t>((frame.size() + kFramingBytes) * 8) + stuffed, bit_rate);
}

void RoundTrip::reset(Micros frack, std::size_t digipeaters) {
  const auto hops = static_cast<Micros>(2 * digipeaters + 1);
  smoothed_ = std::clamp(frack * hops / 2, kMinSmoothed, kMaxSmoothed);
  spread_ = 0;
  measured_ = false;
}

void RoundTrip::sample(Micros measured) {
  measured = std::clamp(measured, Micros{0}, kMaxSmoothed);
  if (!measured_) {
    measured_ = true;
    smoothed_ = std::max(measured, kMinSmoothed);
    spread_ = measured / 2;
    return;
  }
  const Micros deviation = measured > smoothed_ ? measured - smoothed_ : smoothed_ - measured;
  spread_ = (3 * spread_ + deviation) / 4;
  smoothed_ = std::clamp((7 * smoothed_ + measured) / 8, kMinSmoothed, kMaxSmoothed);
}

void RoundTrip::first_guess(Micros measured) {
  sample(measured);
  measured_ = false;
}

Micros RoundTrip::timeout(int tries) const {
  const Micros base = smoothed_ + std::max(smoothed_, 4 * spread_);
  return std::min(tries >= 2 ? 2 * base : base, kMaxTimeout);
}

}  // namespace tnc::ax25
