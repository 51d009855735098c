#include "tnc/ax25/link_state.h"

#include <utility>

namespace tnc::ax25 {

namespace {

constexpr std::size_t kMaxAnswers = 16;
constexpr std::size_t kMaxEvents = 32;

}  // namespace

Frame DataLink::State::to_remote(Kind kind, Role role, bool pf) const {
  Frame f = make_frame(remote, mycall, kind, role, pf);
  f.digipeaters = path;
  f.nr = vr;
  return f;
}

void DataLink::State::queue(Frame f) {
  if (answers.size() < kMaxAnswers) answers.push_back(std::move(f));
}

void DataLink::State::reply(const Frame& in, Kind kind) {
  Frame f = make_frame(in.source, mycall, kind, Role::Response, in.poll_final);
  f.digipeaters = return_path(in.digipeaters);
  queue(std::move(f));
}

void DataLink::State::event(LinkEvent::Kind kind) {
  if (events.size() == kMaxEvents) events.pop_front();
  events.push_back({kind, remote, via});
}

void DataLink::State::begin(std::string call, std::vector<std::string> calls, std::vector<Digipeater> digis) {
  remote = std::move(call);
  via = std::move(calls);
  path = std::move(digis);
  link = settings;
  round_trip.reset(link.frack, path.size());
  plan.reset();
  window.clear();
  disconnect_wanted = false;
  resetting = false;
  last_heard = now;
}

void DataLink::State::linked() {
  phase = Phase::Linked;
  window.restart();
  vr = 0;
  resetting = timer_recovery = frame_reject = false;
  peer_busy = reject_sent = told_busy = dropped_busy = false;
  rejected_ahead = 0;
  hold_until = 0;
  ack.reset();
  poll_due = false;
  tries = 0;
  t1 = kNever;
}

void DataLink::State::end(LinkEvent::Kind kind) {
  event(kind);
  phase = Phase::Idle;
  window.clear();
  resetting = timer_recovery = frame_reject = disconnect_wanted = poll_due = false;
  ack.reset();
  t1 = kNever;
}

void DataLink::State::enquire(Phase next, Kind kind) {
  phase = next;
  tries = 1;
  poll_due = false;
  t1 = kNever;  // runs once the frame has gone
  queue_remote(kind, Role::Command, true);
}

void DataLink::State::release() {
  window.clear();
  disconnect_wanted = false;
  timer_recovery = frame_reject = false;
  enquire(Phase::Releasing, Kind::DISC);
}

void DataLink::State::poll() {
  t1 = kNever;
  poll_due = true;
}

void DataLink::State::reject_frame(const Frame& f, std::uint8_t reason) {
  ++counters.invalid;
  frame_reject = true;
  timer_recovery = false;
  tries = 1;
  t1 = kNever;
  frmr = to_remote(Kind::FRMR, Role::Response, f.poll_final);
  const bool response = f.role == Role::Response;
  frmr.info = {f.control, static_cast<std::uint8_t>(vr << 5 | (response ? 0x10 : 0) | window.vs() << 1), reason};
  queue(frmr);
}

Micros DataLink::State::t3_due() const {
  if (phase != Phase::Linked || t1 != kNever || timer_recovery || frame_reject) return kNever;
  return after(last_heard, link.t3);
}

void DataLink::State::expire(Micros at) {
  now = at;
  if (t1 != kNever && t1 <= now) {
    t1 = kNever;
    on_t1();
  }
  if (t3_due() != kNever && t3_due() <= now) {
    timer_recovery = true;
    tries = 1;
    poll();
  }
}

void DataLink::State::on_t1() {
  const bool out_of_tries = tries >= link.retries;
  switch (phase) {
    case Phase::Idle:
      return;
    case Phase::Calling:
    case Phase::Releasing:
      if (out_of_tries) {
        end(LinkEvent::Kind::RetryOut);
        return;
      }
      ++tries;
      queue_remote(phase == Phase::Calling ? Kind::SABM : Kind::DISC, Role::Command, true);
      return;
    case Phase::Linked:
      ++counters.timeouts;
      if (frame_reject && !out_of_tries) {
        ++tries;
        queue(frmr);
      } else if (!timer_recovery && !frame_reject) {
        copy_lost();  // or its acknowledgement: it cannot be told apart
        timer_recovery = true;
        tries = 1;
        poll();
      } else if (out_of_tries) {
        queue_remote(Kind::DM, Role::Response, false);
        end(LinkEvent::Kind::RetryOut);
      } else {
        ++tries;
        poll();
      }
      return;
  }
}

}  // namespace tnc::ax25
