#include "host/serial/com_port_session.h"

#include "host/optional/telnet.h"
#include "host/serial/termios_map.h"

namespace host::serial {

namespace {

constexpr unsigned char kComPortOption = 44;

// Client commands; the server answers with the same code + 100.
namespace cmd {
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kSetControl = 5;
constexpr std::uint8_t kNotifyLineState = 6;
constexpr std::uint8_t kNotifyModemState = 7;
constexpr std::uint8_t kSetLineStateMask = 10;
constexpr std::uint8_t kSetModemStateMask = 11;
constexpr std::uint8_t kServerOffset = 100;
}  // namespace cmd

// SET-CONTROL values.
namespace control {
constexpr std::uint8_t kNoFlowControl = 1;
constexpr std::uint8_t kBreakOn = 5, kBreakOff = 6;
constexpr std::uint8_t kDtrOn = 8, kDtrOff = 9;
constexpr std::uint8_t kRtsOn = 11, kRtsOff = 12;
}  // namespace control

constexpr std::uint8_t kParityNone = 1, kParityOdd = 2, kParityEven = 3, kParityMark = 4, kParitySpace = 5;
constexpr std::uint8_t kStopOne = 1, kStopTwo = 2, kStopOneAndAHalf = 3;

// The server's line and modem state bytes are laid out as the UART's line
// and modem status registers.
constexpr std::uint8_t kLineMask = pc::line_error::kAll;
constexpr std::uint8_t kModemMask = 0xFF;
constexpr std::uint8_t kNoLines = pc::modem::kCts | pc::modem::kDsr | pc::modem::kCd;

const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {kComPortOption, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

std::uint8_t parity_code(const pc::LineFormat& f) {
  if (!f.parity()) return kParityNone;
  if (f.stick_parity()) return f.even_parity() ? kParitySpace : kParityMark;
  return f.even_parity() ? kParityEven : kParityOdd;
}

std::uint8_t stop_code(const pc::LineFormat& f) {
  if (!f.two_stop_bits()) return kStopOne;
  return f.data_bits() == 5 ? kStopOneAndAHalf : kStopTwo;
}

}  // namespace

const char* ComPortSession::what(Await w) {
  switch (w) {
    case Await::ComPort: return "the com-port option";
    case Await::Speed: return "the speed";
    case Await::DataSize: return "the word length";
    case Await::Parity: return "the parity";
    case Await::StopSize: return "the stop bits";
    case Await::Dtr: return "DTR";
    case Await::Rts: return "RTS";
    case Await::Break: return "break";
    case Await::Flow: return "flow control";
    case Await::LineMask: return "line errors";
    case Await::ModemState: return "the modem lines";
  }
  return "";
}

std::string ComPortSession::setting_text(Await w, unsigned v) {
  switch (w) {
    case Await::Speed: return std::to_string(v) + " bit/s";
    case Await::DataSize: return std::to_string(v) + " data bits";
    case Await::Parity: {
      static const char* const names[] = {"?", "no", "odd", "even", "mark", "space"};
      return std::string(v < 6 ? names[v] : "?") + " parity";
    }
    case Await::StopSize: return v == kStopOneAndAHalf ? std::string("1.5 stop bits") : std::to_string(v) + " stop bits";
    default: return std::to_string(v);
  }
}

bool ComPortSession::available(std::string& error) { return optional::telnet_api(&error) != nullptr; }

ComPortSession::ComPortSession(std::string peer, Events events, Timing timing, Clock::time_point now)
    : peer_(std::move(peer)), events_(std::move(events)), timing_(timing), api_(*optional::telnet_api()), now_(now) {
  telnet_ = api_.telnet_init(kOptions, &ComPortSession::on_event, 0, this);
  api_.telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  api_.telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  api_.telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  api_.telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  api_.telnet_negotiate(telnet_, TELNET_WILL, kComPortOption);
  expect(Await::ComPort, now);
  show_lines();
}

ComPortSession::~ComPortSession() { api_.telnet_free(telnet_); }

void ComPortSession::on_event(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<ComPortSession*>(self)->handle(*event);
}

void ComPortSession::handle(telnet_event_t& ev) {
  switch (ev.type) {
    case TELNET_EV_SEND:
      events_.send(reinterpret_cast<const std::uint8_t*>(ev.data.buffer), ev.data.size);
      break;
    case TELNET_EV_DATA:
      events_.data(reinterpret_cast<const std::uint8_t*>(ev.data.buffer), ev.data.size);
      break;
    case TELNET_EV_DO:
      if (ev.neg.telopt == kComPortOption && !com_port_) {
        com_port_ = true;
        answered(Await::ComPort);
        send_settings(now_);
      }
      break;
    case TELNET_EV_DONT:  // a server that takes the option back
      if (ev.neg.telopt == kComPortOption && com_port_) {
        com_port_ = false;
        refused();
      }
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (ev.sub.telopt == kComPortOption) {
        com_port_reply(reinterpret_cast<const std::uint8_t*>(ev.sub.buffer), ev.sub.size);
      }
      break;
    case TELNET_EV_ERROR:
    case TELNET_EV_WARNING:
      tell(peer_ + ": " + ev.error.msg + " (ignored)");
      break;
    default:
      break;
  }
}

void ComPortSession::received(const std::uint8_t* bytes, std::size_t n, Clock::time_point now) {
  now_ = now;
  api_.telnet_recv(telnet_, reinterpret_cast<const char*>(bytes), n);
}

void ComPortSession::send_data(const std::uint8_t* bytes, std::size_t n) {
  api_.telnet_send(telnet_, reinterpret_cast<const char*>(bytes), n);
}

void ComPortSession::command(std::uint8_t code, const std::uint8_t* value, std::size_t n) {
  std::uint8_t buf[8] = {code};
  for (std::size_t i = 0; i < n && i + 1 < sizeof buf; ++i) buf[i + 1] = value[i];
  api_.telnet_subnegotiation(telnet_, kComPortOption, reinterpret_cast<const char*>(buf), n + 1);
}

void ComPortSession::apply(const Settings& settings, Clock::time_point now) {
  wanted_ = settings;
  if (com_port_) send_settings(now);
}

void ComPortSession::send_settings(Clock::time_point now) {
  if (!sent_) {
    // A new session: the masks first, so that what follows is watched.
    command(cmd::kSetLineStateMask, kLineMask);
    expect(Await::LineMask, now);
    command(cmd::kSetModemStateMask, kModemMask);
    expect(Await::ModemState, now);
    command(cmd::kSetControl, control::kNoFlowControl);  // the program does its own with RTS
    expect(Await::Flow, now);
  }
  if (!wanted_) return;
  const Settings& w = *wanted_;
  const bool all = !sent_;
  const Settings s = sent_.value_or(Settings{});
  const unsigned baud = speed_for(w.format.divisor).baud;
  if (all || speed_for(s.format.divisor).baud != baud) {
    const std::uint8_t v[4] = {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
                               static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)};
    command(cmd::kSetBaudRate, v, 4);
    expect(Await::Speed, now, baud);
  }
  if (all || s.format.data_bits() != w.format.data_bits()) {
    command(cmd::kSetDataSize, static_cast<std::uint8_t>(w.format.data_bits()));
    expect(Await::DataSize, now, static_cast<unsigned>(w.format.data_bits()));
  }
  if (all || parity_code(s.format) != parity_code(w.format)) {
    command(cmd::kSetParity, parity_code(w.format));
    expect(Await::Parity, now, parity_code(w.format));
  }
  if (all || stop_code(s.format) != stop_code(w.format)) {
    command(cmd::kSetStopSize, stop_code(w.format));
    expect(Await::StopSize, now, stop_code(w.format));
  }
  if (all || s.dtr != w.dtr) {
    command(cmd::kSetControl, w.dtr ? control::kDtrOn : control::kDtrOff);
    expect(Await::Dtr, now);
  }
  if (all || s.rts != w.rts) {
    command(cmd::kSetControl, w.rts ? control::kRtsOn : control::kRtsOff);
    expect(Await::Rts, now);
  }
  if (all || s.brk != w.brk) {
    command(cmd::kSetControl, w.brk ? control::kBreakOn : control::kBreakOff);
    expect(Await::Break, now);
  }
  sent_ = w;
}

void ComPortSession::com_port_reply(const std::uint8_t* b, std::size_t n) {
  if (n < 1) return;
  const std::uint8_t code = b[0] >= cmd::kServerOffset ? static_cast<std::uint8_t>(b[0] - cmd::kServerOffset) : b[0];
  const std::uint8_t* v = b + 1;
  const std::size_t len = n - 1;
  switch (code) {
    case cmd::kSetBaudRate:
      if (len >= 4) setting_reply(Await::Speed, (unsigned{v[0]} << 24) | (unsigned{v[1]} << 16) | (unsigned{v[2]} << 8) | v[3]);
      break;
    case cmd::kSetDataSize:
      if (len >= 1) setting_reply(Await::DataSize, v[0]);
      break;
    case cmd::kSetParity:
      if (len >= 1) setting_reply(Await::Parity, v[0]);
      break;
    case cmd::kSetStopSize:
      if (len >= 1) setting_reply(Await::StopSize, v[0]);
      break;
    case cmd::kSetControl:
      if (len < 1) break;
      switch (v[0]) {
        case control::kNoFlowControl: answered(Await::Flow); break;
        case control::kBreakOn: case control::kBreakOff: answered(Await::Break); break;
        case control::kDtrOn: case control::kDtrOff: case control::kRtsOn: case control::kRtsOff:
          answered(v[0] <= control::kDtrOff ? Await::Dtr : Await::Rts);
          device_lines_ = true;  // the device has modem lines: its state means something
          show_lines();
          break;
        default: break;
      }
      break;
    case cmd::kNotifyLineState:
      answered(Await::LineMask);  // how some servers confirm the mask
      if (len >= 1 && (v[0] & kLineMask) && events_.line_errors) events_.line_errors(v[0] & kLineMask);
      break;
    case cmd::kNotifyModemState:
      if (len >= 1) {
        answered(Await::ModemState);
        modem_state_ = v[0] & pc::modem::kLines;
        show_lines();
      }
      break;
    case cmd::kSetLineStateMask:
      answered(Await::LineMask);
      break;
    case cmd::kSetModemStateMask:
      // The mask confirmed; the state itself may still come.
      break;
    default:
      break;
  }
}

void ComPortSession::setting_reply(Await w, unsigned value) {
  auto it = pending_.find(w);
  if (it == pending_.end()) return;
  const unsigned asked = it->second.value;
  pending_.erase(it);
  if (value != asked) tell(peer_ + " keeps " + setting_text(w, value) + " (asked for " + setting_text(w, asked) + ")");
}

void ComPortSession::expect(Await w, Clock::time_point now, unsigned value) {
  pending_[w] = {now + timing_.reply, value};
}

void ComPortSession::answered(Await w) { pending_.erase(w); }

void ComPortSession::timed_out(Await w) {
  switch (w) {
    case Await::ComPort:
      refused();  // libtelnet turns a refusal away silently: it shows as no answer
      break;
    case Await::ModemState:
      // No state by itself: ask for it from now on.
      polling_ = true;
      break;
    case Await::Dtr:
    case Await::Rts:
      if (!device_lines_) {
        tell(peer_ + " does not answer for DTR and RTS (a device without modem lines); CTS, DSR "
                                      "and CD read as on");
      }
      break;
    default:
      tell(peer_ + " did not confirm " + what(w) + " in time; going on");
      break;
  }
}

std::optional<ComPortSession::Clock::time_point> ComPortSession::service(Clock::time_point now, bool reading) {
  if (!reading) {
    paused_ = true;
    return std::nullopt;
  }
  if (paused_) {
    // The server may have answered long ago, behind what the program did not take yet.
    paused_ = false;
    for (auto& [w, p] : pending_) p.deadline = now + timing_.reply;
    next_poll_ = now + timing_.modem_poll;
  }
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.deadline <= now) {
      const Await w = it->first;
      it = pending_.erase(it);
      timed_out(w);
    } else {
      ++it;
    }
  }
  if (polling_ && com_port_ && now >= next_poll_) {
    command(cmd::kNotifyModemState, nullptr, 0);
    next_poll_ = now + timing_.modem_poll;
  }
  std::optional<Clock::time_point> next;
  for (const auto& [w, p] : pending_) {
    if (!next || p.deadline < *next) next = p.deadline;
  }
  if (polling_ && com_port_ && (!next || next_poll_ < *next)) next = next_poll_;
  return next;
}

std::uint8_t ComPortSession::modem_lines() const {
  // Until the device proves to have lines, the connection reads as a cable
  // whose far end is there.
  if (!device_lines_ || !modem_state_) return kNoLines;
  return *modem_state_;
}

void ComPortSession::show_lines() {
  const std::uint8_t lines = modem_lines();
  if (lines == shown_lines_) return;
  shown_lines_ = lines;
  if (events_.modem_lines) events_.modem_lines(lines);
}

void ComPortSession::refused() {
  pending_.clear();
  tell(peer_ + " takes no serial settings; the line stays as the server has it");
}

void ComPortSession::tell(const std::string& line) {
  if (events_.notice) events_.notice(line);
}

}  // namespace host::serial
