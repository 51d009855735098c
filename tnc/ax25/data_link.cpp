#include "tnc/ax25/data_link.h"

#include <algorithm>
#include <utility>

#include "tnc/ax25/link_state.h"

namespace tnc::ax25 {

namespace {

LinkSettings sane(LinkSettings s) {
  s.window = std::clamp(s.window, 1, kMaxWindow);
  s.paclen = std::clamp<std::size_t>(s.paclen, 1, kMaxInfo);
  s.retries = std::max(s.retries, 1);
  s.frack = std::max(s.frack, kMillisecond);
  s.t3 = std::max(s.t3, kSecond);
  s.send_buffer = std::max<std::size_t>(s.send_buffer, 1);
  s.receive_buffer = std::max<std::size_t>(s.receive_buffer, 1);
  s.air_bit_rate = std::max<std::int64_t>(s.air_bit_rate, 0);
  return s;
}

}  // namespace

DataLink::DataLink(std::string mycall, const LinkSettings& settings) : state_(std::make_unique<State>()) {
  set_mycall(std::move(mycall));
  set_settings(settings);
  state_->link = state_->settings;
}

DataLink::~DataLink() = default;

void DataLink::set_mycall(std::string call) {
  const auto parsed = parse_call(call);
  state_->mycall = parsed ? to_text(*parsed) : std::move(call);
}

const std::string& DataLink::mycall() const { return state_->mycall; }

void DataLink::set_settings(const LinkSettings& settings) {
  State& s = *state_;
  s.settings = sane(settings);
  s.link.window = s.settings.window;
  s.link.paclen = s.settings.paclen;
}

void DataLink::connect(const std::string& remote, const std::vector<std::string>& via, Micros now) {
  State& s = *state_;
  s.expire(now);
  const auto call = parse_call(remote);
  if (s.phase != Phase::Idle || !call || !parse_call(s.mycall) || via.size() > kMaxDigipeaters) return;
  std::vector<std::string> calls;
  std::vector<Digipeater> path;
  for (const std::string& digi : via) {
    const auto d = parse_call(digi);
    if (!d) return;
    calls.push_back(to_text(*d));
    path.push_back({to_text(*d), false});
  }
  s.begin(to_text(*call), calls, std::move(path));
  s.enquire(Phase::Calling, Kind::SABM);
}

void DataLink::disconnect(Micros now) {
  State& s = *state_;
  s.expire(now);
  switch (s.phase) {
    case Phase::Idle:
      return;
    case Phase::Calling:
      s.release();
      return;
    case Phase::Linked:
      if (s.disconnect_wanted || s.frame_reject) {
        s.release();  // asked again: what is not acknowledged is given up
      } else {
        s.disconnect_wanted = true;
      }
      return;
    case Phase::Releasing:
      s.end(LinkEvent::Kind::Disconnected);
      return;
  }
}

std::size_t DataLink::send(std::span<const std::uint8_t> data, Micros now) {
  State& s = *state_;
  s.expire(now);
  const std::size_t n = std::min(data.size(), send_room());
  s.window.push(data.first(n));
  return n;
}

std::size_t DataLink::send_room() const {
  const State& s = *state_;
  if (!s.accepting() || s.window.waiting() >= s.settings.send_buffer) return 0;
  return s.settings.send_buffer - s.window.waiting();
}

std::size_t DataLink::receive(std::span<std::uint8_t> out) {
  State& s = *state_;
  const std::size_t n = std::min(out.size(), s.received.size());
  std::copy_n(s.received.begin(), n, out.begin());
  s.received.erase(s.received.begin(), s.received.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

std::size_t DataLink::received_waiting() const { return state_->received.size(); }

void DataLink::set_busy(bool busy, Micros now) {
  state_->expire(now);
  state_->program_busy = busy;
}

LinkState DataLink::state() const {
  const State& s = *state_;
  switch (s.phase) {
    case Phase::Idle:
      return LinkState::Disconnected;
    case Phase::Calling:
      return s.resetting ? LinkState::Connected : LinkState::Connecting;
    case Phase::Linked:
      return s.disconnect_wanted ? LinkState::Disconnecting : LinkState::Connected;
    case Phase::Releasing:
      return LinkState::Disconnecting;
  }
  return LinkState::Disconnected;
}

const std::string& DataLink::remote() const { return state_->remote; }

bool DataLink::take_event(LinkEvent& out) {
  State& s = *state_;
  if (s.events.empty()) return false;
  out = std::move(s.events.front());
  s.events.pop_front();
  return true;
}

void DataLink::frame_received(std::span<const std::uint8_t> frame, Micros now) {
  State& s = *state_;
  s.expire(now);
  ++s.counters.frames_in;
  const Decoded decoded = decode(frame);
  if (!decoded.ok()) {
    ++s.counters.malformed;
    return;
  }
  s.received_frame(decoded.frame);
}

bool DataLink::take_frame(std::vector<std::uint8_t>& frame, Micros now) {
  State& s = *state_;
  s.expire(now);
  Frame next;
  if (!s.next(next)) return false;
  frame = encode(next);
  s.went_out(next, frame);
  ++s.counters.frames_out;
  return true;
}

Micros DataLink::next_deadline() const {
  const State& s = *state_;
  return std::min({s.output_due(), s.t1, s.t3_due()});
}

void DataLink::advance(Micros now) { state_->expire(now); }

const LinkCounters& DataLink::counters() const { return state_->counters; }

}  // namespace tnc::ax25
