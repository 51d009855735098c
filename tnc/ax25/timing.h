// The link's sense of time on the air: how long a frame takes to send, and
// the round trip that T1 waits for (smoothed, bounded, backed off on retries).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tnc/time.h"

namespace tnc::ax25 {

// `t` plus `d` (d >= 0), kNever at the end of time: clocks are the caller's.
constexpr Micros after(Micros t, Micros d) { return t >= kNever - d ? kNever : t + d; }

// Time a raw frame of `bytes` takes at `bit_rate` with its FCS and flags;
// 0 when the bit rate is not known.
Micros airtime(std::size_t bytes, std::int64_t bit_rate);
// The same for a frame whose bytes are known, with the zero that HDLC
// stuffs after five ones in a row: data full of 0xFF is a fifth longer.
Micros airtime(std::span<const std::uint8_t> frame, std::int64_t bit_rate);

class RoundTrip {
 public:
  // Before anything is measured: FRACK for each hop there and back.
  void reset(Micros frack, std::size_t digipeaters);
  // A round trip measured on a frame that went once.
  void sample(Micros measured);
  // One measured while the link was set up: the first frames through a TNC
  // and its peer often take longer (a sound card opened, a channel sensed),
  // so the first sample on data replaces it.
  void first_guess(Micros measured);
  Micros smoothed() const { return smoothed_; }
  // T1 for the `tries`-th try of a frame (1 the first): the smoothed round
  // trip and room for its spread (at least as much again), doubled from the
  // second try on.
  Micros timeout(int tries) const;

 private:
  Micros smoothed_ = seconds(1);
  Micros spread_ = 0;  // mean deviation
  bool measured_ = false;
};

}  // namespace tnc::ax25
