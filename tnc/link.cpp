#include "tnc/link.h"

#include <algorithm>
#include <utility>

namespace tnc {

Link::Link(const LinkConfig& config) : config_(config) {
  config_.bit_rate = std::max<std::int64_t>(config_.bit_rate, 1);
  config_.frames_in_flight = std::max<std::size_t>(config_.frames_in_flight, 1);
}

void Link::attach(int side, LinkEndpoint* endpoint) { sides_[side].endpoint = endpoint; }

bool Link::ready(int side) const {
  return sides_[side].queue.size() < config_.frames_in_flight;
}

Micros Link::airtime(const Frame& frame) const {
  const std::int64_t bits = static_cast<std::int64_t>(frame.data.size()) * 8;
  return (bits * kSecond + config_.bit_rate - 1) / config_.bit_rate;
}

void Link::send(int side, Frame frame, Micros now) {
  Side& s = sides_[side];
  if (frame.kind == FrameKind::Data) {
    for (std::size_t i = 0; i < frame.data.size(); ++i) {
      auto hit = s.corruptions.find(s.data_bytes + i);
      if (hit != s.corruptions.end()) {
        frame.data[i] ^= hit->second;
        s.corruptions.erase(hit);
      }
    }
    s.data_bytes += frame.data.size();
  }
  const Micros start = std::max(now, s.transmitter_free);
  s.transmitter_free = start + airtime(frame);
  s.queue.push_back({s.transmitter_free + config_.latency, std::move(frame)});
}

bool Link::advance(Micros now) {
  bool delivered = false;
  for (int side = 0; side < 2; ++side) {
    Side& s = sides_[side];
    LinkEndpoint* receiver = sides_[1 - side].endpoint;
    while (!s.queue.empty() && s.queue.front().arrival <= now) {
      if (receiver != nullptr && !receiver->can_accept(s.queue.front().frame)) break;
      Frame frame = std::move(s.queue.front().frame);
      s.queue.pop_front();
      delivered = true;
      // The receiver may answer at once; that only appends to the other queue.
      if (receiver != nullptr) receiver->accept(std::move(frame), now);
    }
  }
  return delivered;
}

Micros Link::next_deadline() const {
  Micros next = kNever;
  for (int side = 0; side < 2; ++side) {
    const Side& s = sides_[side];
    if (s.queue.empty()) continue;
    const LinkEndpoint* receiver = sides_[1 - side].endpoint;
    if (receiver != nullptr && !receiver->can_accept(s.queue.front().frame)) continue;
    next = std::min(next, s.queue.front().arrival);
  }
  return next;
}

void Link::corrupt(int side, std::uint64_t index, std::uint8_t mask) {
  sides_[side].corruptions[index] ^= mask;
}

}  // namespace tnc
