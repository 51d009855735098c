// The simulated radio link between two ends: frames leave each end one after
// the other at the bit rate, arrive after the latency, reliably and in order.
// An end that has no room holds the link back (in-order delivery waits), and
// each end may have only a few frames under way, so back-pressure reaches the
// sender. Time-driven: nothing happens between calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

#include "tnc/frame.h"
#include "tnc/time.h"

namespace tnc {

struct LinkConfig {
  std::int64_t bit_rate = 1200;           // bits per second on the air
  Micros latency = millis(100);           // from the end of sending to arrival
  std::size_t frames_in_flight = 7;       // frames an end may have under way
};

class LinkEndpoint {
 public:
  virtual ~LinkEndpoint() = default;
  // False while the end cannot take this frame; the link then keeps it.
  virtual bool can_accept(const Frame& frame) const = 0;
  virtual void accept(Frame&& frame, Micros now) = 0;
};

class Link {
 public:
  explicit Link(const LinkConfig& config = {});

  // Ends 0 and 1; an end not attached drops what reaches it.
  void attach(int side, LinkEndpoint* endpoint);

  const LinkConfig& config() const { return config_; }
  // True when `side` may send another frame.
  bool ready(int side) const;
  void send(int side, Frame frame, Micros now);
  // Delivers every frame due by `now`; true when something was delivered.
  bool advance(Micros now);
  // The next delivery time, kNever when none is due or the receiver is full.
  Micros next_deadline() const;

  // For tests: the data byte number `index` (counted from 0 over all data
  // frames sent from `side`) is exclusive-ored with `mask` on its way.
  void corrupt(int side, std::uint64_t index, std::uint8_t mask);
  std::uint64_t data_bytes_sent(int side) const { return sides_[side].data_bytes; }

  // Time the frame needs on the air.
  Micros airtime(const Frame& frame) const;

 private:
  struct InFlight {
    Micros arrival;
    Frame frame;
  };
  struct Side {
    LinkEndpoint* endpoint = nullptr;
    std::deque<InFlight> queue;
    Micros transmitter_free = 0;
    std::uint64_t data_bytes = 0;
    std::map<std::uint64_t, std::uint8_t> corruptions;
  };

  LinkConfig config_;
  std::array<Side, 2> sides_;
};

}  // namespace tnc
