// Simulated time: microseconds on whatever clock the caller runs (real or virtual).
#pragma once

#include <cstdint>
#include <limits>

namespace tnc {

using Micros = std::int64_t;

inline constexpr Micros kNever = std::numeric_limits<Micros>::max();
inline constexpr Micros kMillisecond = 1000;
inline constexpr Micros kSecond = 1000 * kMillisecond;

constexpr Micros millis(std::int64_t ms) { return ms * kMillisecond; }
constexpr Micros seconds(std::int64_t s) { return s * kSecond; }

// One BIOS timer tick, 1/18.2 s, rounded to the microsecond: the unit the
// programs wait in.
constexpr Micros ticks(std::int64_t n) { return (n * 10 * kSecond + 91) / 182; }

}  // namespace tnc
