#include <algorithm>

#include "tnc/ax25/link_state.h"

namespace tnc::ax25 {

namespace {

// What the frames of one transmission may lag each other beyond their airtime.
constexpr Micros kLag = millis(100);

// The FRMR's reasons.
constexpr std::uint8_t kBadControl = 0x01;      // W
constexpr std::uint8_t kInfoNotAllowed = 0x02;  // X
constexpr std::uint8_t kInfoTooLong = 0x04;     // Y
constexpr std::uint8_t kBadNr = 0x08;           // Z

bool allows_info(Kind kind) {
  return kind == Kind::I || kind == Kind::UI || kind == Kind::FRMR || kind == Kind::XID || kind == Kind::TEST;
}

bool understood(Kind kind) {
  return kind != Kind::SREJ && kind != Kind::XID && kind != Kind::TEST && kind != Kind::Unknown;
}

}  // namespace

void DataLink::State::received_frame(const Frame& f) {
  if (!same_call(f.destination, mycall)) {
    ++counters.not_ours;
    return;
  }
  for (const Digipeater& d : f.digipeaters) {
    if (!d.repeated) {  // still on its way through the path
      ++counters.not_ours;
      return;
    }
  }
  if (phase == Phase::Idle || !same_call(f.source, remote)) {
    from_stranger(f);
    return;
  }
  last_heard = now;
  if (!allows_info(f.kind) && !f.info.empty() && understood(f.kind)) {
    if (phase == Phase::Linked && !frame_reject) {
      reject_frame(f, kBadControl | kInfoNotAllowed);
    } else {
      ++counters.invalid;
    }
    return;
  }
  switch (phase) {
    case Phase::Idle:
      return;
    case Phase::Calling:
      while_calling(f);
      return;
    case Phase::Linked:
      if (frame_reject) {
        while_rejecting(f);
      } else {
        while_linked(f);
      }
      return;
    case Phase::Releasing:
      while_releasing(f);
      return;
  }
}

void DataLink::State::from_stranger(const Frame& f) {
  const bool bad = !f.info.empty() && !allows_info(f.kind);
  if (bad) ++counters.invalid;
  if (f.kind == Kind::SABM && phase == Phase::Idle && !bad) {
    std::vector<std::string> calls;
    for (const Digipeater& d : f.digipeaters) calls.push_back(d.call);
    begin(f.source, std::move(calls), return_path(f.digipeaters));
    linked();
    reply(f, Kind::UA);
    event(LinkEvent::Kind::Incoming);
    return;
  }
  // One connection at a time: another caller, a version 2.2 caller and
  // anyone who thinks it is connected hear that we are not (to them).
  const bool command = f.role != Role::Response;
  if (f.kind == Kind::SABM || f.kind == Kind::SABME || f.kind == Kind::DISC || (command && f.poll_final)) {
    reply(f, Kind::DM);
  }
}

void DataLink::State::while_calling(const Frame& f) {
  switch (f.kind) {
    case Kind::UA:
      if (tries == 1) round_trip.first_guess(std::max<Micros>(now - enquiry_air_end, 0));
      connected();
      return;
    case Kind::SABM:  // both called at once
      reply(f, Kind::UA);
      connected();
      return;
    case Kind::DM:
      end(resetting ? LinkEvent::Kind::Disconnected : LinkEvent::Kind::Busy);
      return;
    case Kind::SABME:
    case Kind::DISC:
      reply(f, Kind::DM);
      return;
    default:  // the next SABM sorts it out
      return;
  }
}

void DataLink::State::connected() {
  const bool renewed = resetting;
  linked();
  if (!renewed) event(LinkEvent::Kind::Connected);
}

void DataLink::State::while_releasing(const Frame& f) {
  const bool command = f.role != Role::Response;
  switch (f.kind) {
    case Kind::UA:
    case Kind::DM:
      end(LinkEvent::Kind::Disconnected);
      return;
    case Kind::DISC:
      reply(f, Kind::UA);
      end(LinkEvent::Kind::Disconnected);
      return;
    default:
      if (f.kind == Kind::SABM || f.kind == Kind::SABME || (command && f.poll_final)) reply(f, Kind::DM);
      return;
  }
}

bool DataLink::State::renewed_or_ended(const Frame& f) {
  switch (f.kind) {
    case Kind::SABM:  // the peer started again (or missed our UA): from 0, nothing lost
      reply(f, Kind::UA);
      linked();
      return true;
    case Kind::DISC:
      reply(f, Kind::UA);
      end(LinkEvent::Kind::Disconnected);
      return true;
    case Kind::DM:
      end(LinkEvent::Kind::Disconnected);
      return true;
    default:
      return false;
  }
}

void DataLink::State::while_rejecting(const Frame& f) {
  if (!renewed_or_ended(f) && f.role != Role::Response) queue(frmr);
}

void DataLink::State::while_linked(const Frame& f) {
  // A peer that is talking is there: a poll may simply wait behind its frames.
  if (t1 != kNever) t1 = std::max(t1, after(now, round_trip.timeout(std::max(tries, 1))));
  if (renewed_or_ended(f)) return;
  switch (f.kind) {
    case Kind::SABME:
      reply(f, Kind::DM);
      return;
    case Kind::UA:
    case Kind::UI:
      return;
    case Kind::FRMR:
      ++counters.frmr_received;
      resetting = true;
      timer_recovery = false;
      enquire(Phase::Calling, Kind::SABM);
      return;
    case Kind::I:
      information(f);
      return;
    case Kind::RR:
    case Kind::RNR:
    case Kind::REJ:
      supervisory(f);
      return;
    default:
      reject_frame(f, kBadControl);
      return;
  }
}

void DataLink::State::information(const Frame& f) {
  if (f.info.size() > kMaxInfo) {
    reject_frame(f, kInfoTooLong);
    return;
  }
  if (!window.valid_nr(f.nr)) {
    reject_frame(f, kBadNr);
    return;
  }
  acknowledged(f.nr);
  if (receiver_busy()) {  // dropped: the peer sends it again once we are ready
    dropped_busy = true;
    if (f.poll_final) queue_remote(Kind::RNR, Role::Response, true);
    return;
  }
  const bool expected = f.ns == vr;
  ack.heard(f.ns, airtime(encoded_size(f), link.air_bit_rate), expected, now);
  if (!expected) {  // a frame went missing, or this one came twice
    // One reject until the gap is filled; but a frame from before the last
    // one out of order means the peer went back and lost the first again.
    const int ahead = (f.ns - vr) & 7;
    if (reject_sent && ahead <= rejected_ahead) reject_sent = false;
    rejected_ahead = ahead;
    if (!reject_sent) {
      reject_sent = true;
      ++counters.rej_sent;
      queue_remote(Kind::REJ, Role::Response, f.poll_final);
    } else if (f.poll_final) {
      queue_remote(Kind::RR, Role::Response, true);
    }
    return;
  }
  received.insert(received.end(), f.info.begin(), f.info.end());
  vr = static_cast<std::uint8_t>((vr + 1) & 7);
  reject_sent = false;
  if (f.poll_final) {
    ack.polled();
    queue_remote(Kind::RR, Role::Response, true);
  }
}

void DataLink::State::supervisory(const Frame& f) {
  if (!window.valid_nr(f.nr)) {
    reject_frame(f, kBadNr);
    return;
  }
  peer_busy = f.kind == Kind::RNR;
  const bool command = f.role != Role::Response;
  if (timer_recovery && !command && f.poll_final) {  // the answer to our poll
    take_off(f.nr);
    timer_recovery = false;
    tries = 0;
    window.go_back();
    t1 = peer_busy ? after(now, round_trip.timeout(1)) : kNever;
    return;
  }
  const bool answers_poll_on_newest = acknowledged(f.nr);
  // The answer to the last poll of our transmission says all the peer took
  // of it: what followed N(R) is lost, and no reject comes after. An answer
  // that takes up to a frame which polled may be that frame's, with the
  // answer to a later poll still to come.
  const bool last_answer = !(answers_poll_on_newest && window.poll_in_flight());
  const bool final_answer = !command && f.poll_final && window.outstanding() > 0 && air_free <= now && last_answer;
  // In timer recovery only the answer to our poll (above) sends again.
  if (!timer_recovery && (f.kind == Kind::REJ || final_answer)) {
    if (!peer_busy && !window.resent_in_flight(now)) {  // else the peer rejects what it has not heard yet
      copy_lost();
      window.go_back();
    }
  } else if (!timer_recovery && window.outstanding() > 0) {
    hold_until = after(now, airtime(encoded_size(f), link.air_bit_rate) + kLag);
    // Answered after all of it had gone: the rest is lost, and goes again
    // once a reject that may follow would have come.
    if (!peer_busy && air_free <= now && last_answer) {
      copy_lost();
      window.go_back();
    }
  }
  if (command && f.poll_final) {
    ack.polled();
    queue_remote(Kind::RR, Role::Response, true);
  }
  if (peer_busy && t1 == kNever) t1 = after(now, round_trip.timeout(1));
}

std::vector<SendWindow::Sent> DataLink::State::take_off(std::uint8_t nr) {
  std::vector<SendWindow::Sent> acked = window.acknowledge(nr);
  // The peer has the newest I frame: the transmitter is free, whatever the reckoning said.
  if (!acked.empty() && acked.back().air_end == newest_i_end) air_free = std::min(air_free, now);
  for (const SendWindow::Sent& s : acked) {
    if (!s.judged) plan.arrived(s.bytes);
  }
  return acked;
}

void DataLink::State::copy_lost() {
  if (window.outstanding() == 0) return;
  SendWindow::Sent& oldest = window.oldest();
  if (!oldest.judged && oldest.copies > 0) plan.lost(oldest.bytes);
  oldest.judged = true;
}

bool DataLink::State::acknowledged(std::uint8_t nr) {
  const std::vector<SendWindow::Sent> acked = take_off(nr);
  if (acked.empty()) return false;
  const SendWindow::Sent& newest = acked.back();
  if (timer_recovery) return newest.polled;
  // Only the last frame sent times the round trip: an earlier one waited
  // for those after it.
  if (newest.copies == 1 && window.outstanding() == 0) {
    round_trip.sample(std::max<Micros>(now - newest.air_end, 0));
  }
  if (window.outstanding() > 0) {
    t1 = after(std::max(now, window.newest().air_end), round_trip.timeout(1));
  } else {
    t1 = peer_busy ? after(now, round_trip.timeout(1)) : kNever;
  }
  return newest.polled;
}

}  // namespace tnc::ax25
