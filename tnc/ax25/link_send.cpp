#include <algorithm>

#include "tnc/ax25/link_state.h"

namespace tnc::ax25 {

Micros DataLink::State::busy_change_time() const {
  return linked_and_talking() && receiver_busy() != told_busy ? now : kNever;
}

Micros DataLink::State::i_frame_time() const {
  if (!linked_and_talking() || timer_recovery || peer_busy) return kNever;
  if (!window.resending() && window.waiting() == 0) return kNever;  // the usual case, without the plan
  const Micros ready = std::max(now, hold_until);
  const SendPlan::Choice plan_now = planned();
  // The plan's window holds for frames sent again too: what follows a lost
  // frame is lost with it, however often it goes.
  if (window.in_flight() >= static_cast<std::size_t>(plan_now.window)) return kNever;
  if (window.resending()) return ready;
  if (window.waiting() > plan_now.paclen || disconnect_wanted) return ready;
  // The last frame of what waits holds on while the transmitter is busy:
  // more can join it, and the frame that ends the transmission asks for
  // the answer. No longer than a frame takes, in case the TNC is faster
  // than reckoned.
  const Micros one_frame = airtime(plan_now.paclen + framing(), link.air_bit_rate);
  return std::max(ready, std::min(air_free, after(handed, one_frame)));
}

Micros DataLink::State::ack_time() const {
  if (!linked_and_talking() || ack.due() == kNever) return kNever;
  return disconnect_wanted ? now : std::max(now, ack.due());
}

Micros DataLink::State::release_time() const {
  const bool drained = window.outstanding() == 0 && window.waiting() == 0;
  return linked_and_talking() && disconnect_wanted && drained && !timer_recovery ? now : kNever;
}

std::size_t DataLink::State::framing() const { return kAddressLength * (2 + path.size()) + 2; }

SendPlan::Choice DataLink::State::planned() const {
  return plan.choose(link.paclen, link.window, framing(), link.air_bit_rate, round_trip.smoothed());
}

Micros DataLink::State::poll_time() const {
  return poll_due && linked_and_talking() && timer_recovery ? now : kNever;
}

Micros DataLink::State::output_due() const {
  if (!answers.empty()) return now;
  return std::min({poll_time(), busy_change_time(), i_frame_time(), ack_time(), release_time()});
}

bool DataLink::State::stale(const Frame& f) const {
  const bool mine = phase != Phase::Idle && same_call(f.destination, remote);
  if (is_supervisory(f.kind)) return !mine || !linked_and_talking();
  if (f.kind == Kind::SABM) return !mine || phase != Phase::Calling;
  if (f.kind == Kind::DISC) return !mine || phase != Phase::Releasing;
  if (f.kind == Kind::FRMR) return !mine || !frame_reject;
  return false;
}

Frame DataLink::State::supervisory_out(Kind kind, Role role, bool pf) {
  Frame f = to_remote(kind, role, pf);
  if (receiver_busy()) {
    f.kind = Kind::RNR;
  } else if (f.kind == Kind::RNR) {
    f.kind = Kind::RR;
  }
  return f;
}

Frame DataLink::State::i_frame(bool poll) {
  if (window.resending()) ++counters.retransmitted;
  Frame f = to_remote(Kind::I, Role::Command, poll);
  f.ns = window.vs();
  f.info = window.send(planned().paclen).info;
  return f;
}

bool DataLink::State::next(Frame& out) {
  while (!answers.empty()) {
    out = std::move(answers.front());
    answers.pop_front();
    if (stale(out)) continue;
    if (is_supervisory(out.kind)) out = supervisory_out(out.kind, out.role, out.poll_final);
    return true;
  }
  if (poll_time() <= now) {
    poll_due = false;
    if (window.outstanding() > 0 && !peer_busy) {
      window.go_back();
      out = i_frame(true);
    } else {
      out = supervisory_out(Kind::RR, Role::Command, true);
    }
    return true;
  }
  if (busy_change_time() <= now) {
    // Ready again: what was dropped meanwhile is asked for at once.
    const bool ask_again = !receiver_busy() && dropped_busy;
    out = supervisory_out(ask_again ? Kind::REJ : Kind::RR, Role::Response, false);
    if (ask_again) {
      dropped_busy = false;
      reject_sent = true;
      rejected_ahead = 0;
      ++counters.rej_sent;
    }
    return true;
  }
  if (i_frame_time() <= now) {
    out = i_frame(false);
    // The last frame before an answer is needed asks for it at once: a peer
    // that rejected a frame and lost it again would keep silent until T1.
    out.poll_final = window.in_flight() >= static_cast<std::size_t>(planned().window) ||
                     (!window.resending() && window.waiting() == 0);
    return true;
  }
  if (ack_time() <= now) {
    ack.going_out();
    out = supervisory_out(Kind::RR, Role::Response, false);
    return true;
  }
  if (release_time() <= now) {
    release();
    return next(out);
  }
  return false;
}

void DataLink::State::went_out(const Frame& f, std::span<const std::uint8_t> bytes) {
  const Micros air = airtime(bytes, link.air_bit_rate);
  air_free = after(std::max(now, air_free), air);
  handed = now;
  if (f.kind == Kind::I || is_supervisory(f.kind)) ack.sent(f.nr);
  if (is_supervisory(f.kind)) told_busy = f.kind == Kind::RNR;
  if (f.kind == Kind::FRMR) ++counters.frmr_sent;
  if (f.kind == Kind::I) {
    window.last_sent().air_end = air_free;
    window.last_sent().bytes = bytes.size();
    window.last_sent().polled = f.poll_final;
    newest_i_end = air_free;
  }
  const bool polls = (f.kind == Kind::I || is_supervisory(f.kind)) && f.role == Role::Command && f.poll_final;
  if ((polls && timer_recovery) || f.kind == Kind::SABM || f.kind == Kind::DISC || f.kind == Kind::FRMR) {
    enquiry_air_end = air_free;
    t1 = after(air_free, round_trip.timeout(tries));
  } else if (f.kind == Kind::I) {
    // A peer not polled may wait for another frame before it acknowledges;
    // one polled answers at once, but a T1 that runs out before the answer
    // costs a frame sent again for nothing.
    t1 = after(air_free, air + round_trip.timeout(1));
  }
}

}  // namespace tnc::ax25
