// The sending half of a connection: bytes from above that wait for a frame,
// and the I frames sent but not yet acknowledged, numbered modulo 8. V(A) is
// the oldest unacknowledged frame, V(S) the next to go; after a reject or a
// poll's answer V(S) goes back and the same frames go again, cut as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "tnc/time.h"

namespace tnc::ax25 {

class SendWindow {
 public:
  struct Sent {
    std::vector<std::uint8_t> info;
    Micros air_end = 0;     // when its last copy should have left the transmitter
    std::size_t bytes = 0;  // the whole frame's
    int copies = 0;
    bool judged = false;    // what became of its last copy is known
    bool polled = false;    // its last copy asked for an answer at once
  };

  std::size_t waiting() const { return waiting_.size(); }
  void push(std::span<const std::uint8_t> data);

  std::uint8_t va() const { return va_; }
  std::uint8_t vs() const { return static_cast<std::uint8_t>((va_ + next_) & 7); }
  // Frames cut and not yet acknowledged.
  std::size_t outstanding() const { return frames_.size(); }
  // Frames that go again before anything new.
  bool resending() const { return next_ < frames_.size(); }
  // Frames from V(A) to V(S): those sent since V(A) last went.
  std::size_t in_flight() const { return next_; }
  // One of them asked for an answer at once.
  bool poll_in_flight() const;

  // An N(R) from the peer may acknowledge any frame that went out.
  bool valid_nr(std::uint8_t nr) const { return static_cast<std::size_t>((nr - va_) & 7) <= frames_.size(); }
  // Drops the frames before `nr` (valid) and hands them back, oldest first.
  std::vector<Sent> acknowledge(std::uint8_t nr);
  // From V(A) again; what became of the copies after V(A) stays unknown.
  void go_back();
  // V(A) is about to go again, or went again and has not left the
  // transmitter by `now`: whatever the peer says of V(A) now, it said of an
  // older copy.
  bool resent_in_flight(Micros now) const {
    return !frames_.empty() && (next_ == 0 || (frames_[0].copies > 1 && frames_[0].air_end > now));
  }

  // The next frame to go, V(S): a copy, else a new one of up to `paclen`
  // bytes. The caller checks there is something and room.
  Sent& send(std::size_t paclen);
  Sent& last_sent() { return frames_[next_ - 1]; }
  Sent& oldest() { return frames_.front(); }
  const Sent& newest() const { return frames_.back(); }

  // A link reset numbers from 0 again: what was not acknowledged is cut anew.
  void restart();
  void clear();

 private:
  std::deque<std::uint8_t> waiting_;
  std::deque<Sent> frames_;  // frames_[0] is V(A)
  std::size_t next_ = 0;     // index of V(S) in frames_
  std::uint8_t va_ = 0;
};

}  // namespace tnc::ax25
