#pragma once
// One Telnet session with a network serial server that speaks the Com Port
// Control option (RFC 2217), as ser2net does: binary both ways, the UART's
// speed, word length, parity, stop bits, DTR, RTS and break sent as they
// change, modem lines and line errors taken from the server's notices.
//
// libtelnet does the option negotiation and IAC escaping; this class is the
// com-port layer above it. It never touches a socket: bytes for the server
// come out through Events::send, and everything runs on the caller's thread
// with the caller's clock, so a test can drive it without a network.
//
// Servers differ in what they answer. A setting the server does not confirm
// in time is reported once and the session goes on. A server that never
// answers for DTR and RTS drives a device without modem lines (ser2net in
// front of a pty): its modem state means nothing, and CTS, DSR and CD read as
// on, as on a local pty. A server that sends no modem state by itself is
// asked for it at intervals.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "pc/serial_line.h"

struct telnet_t;
union telnet_event_t;

namespace host::optional {
struct TelnetApi;
}

namespace host::serial {

class ComPortSession {
 public:
  using Clock = std::chrono::steady_clock;

  struct Events {
    std::function<void(const std::uint8_t* bytes, std::size_t n)> send;  // to the server
    std::function<void(const std::uint8_t* bytes, std::size_t n)> data;  // from the device
    std::function<void(std::uint8_t lines)> modem_lines;                 // pc::modem bits
    std::function<void(std::uint8_t errors)> line_errors;                // pc::line_error bits
    std::function<void(const std::string& line)> notice;                 // for the user
  };
  struct Timing {
    std::chrono::milliseconds reply{3000};        // how long an answer may take
    std::chrono::milliseconds modem_poll{1000};  // asking for the modem state, where needed
  };
  // The UART's state as the server's device should follow it.
  struct Settings {
    pc::LineFormat format;
    bool dtr = false, rts = false, brk = false;
    bool operator==(const Settings&) const = default;
  };

  // libtelnet is there to speak through (opened at the first session); else
  // false with the reason.
  static bool available(std::string& error);
  // Starts the negotiation, once available(); peer names the server in
  // notices ("COM3: host:2217").
  ComPortSession(std::string peer, Events events, Timing timing, Clock::time_point now);
  ~ComPortSession();
  ComPortSession(const ComPortSession&) = delete;
  ComPortSession& operator=(const ComPortSession&) = delete;

  // What came from the server.
  void received(const std::uint8_t* bytes, std::size_t n, Clock::time_point now);
  // Bytes from the program, escaped.
  void send_data(const std::uint8_t* bytes, std::size_t n);
  // The UART changed; what differs from what the server has is sent.
  void apply(const Settings& settings, Clock::time_point now);
  // Time-outs and polls. reading: the caller reads what the server sends;
  // while it does not (the program holds RTS down), answers cannot arrive and
  // their clocks stand still. Returns when to call again (nothing: no hurry).
  std::optional<Clock::time_point> service(Clock::time_point now, bool reading);

  // The server agreed to take serial settings.
  bool com_port() const { return com_port_; }
  // CTS, DSR, CD and RI as the session shows them now.
  std::uint8_t modem_lines() const;

 private:
  // What an answer is awaited for; the server answers each with its code + 100.
  enum class Await { ComPort, Speed, DataSize, Parity, StopSize, Dtr, Rts, Break, Flow, LineMask, ModemState };

  static void on_event(telnet_t* telnet, telnet_event_t* event, void* self);
  void handle(telnet_event_t& event);
  void com_port_reply(const std::uint8_t* value, std::size_t n);
  void setting_reply(Await what, unsigned value);
  void command(std::uint8_t code, const std::uint8_t* value, std::size_t n);
  void command(std::uint8_t code, std::uint8_t value) { command(code, &value, 1); }
  void send_settings(Clock::time_point now);
  void expect(Await what, Clock::time_point now, unsigned value = 0);
  void answered(Await what);
  void timed_out(Await what);
  void show_lines();
  void refused();
  void tell(const std::string& line);
  static const char* what(Await w);
  static std::string setting_text(Await w, unsigned value);

  std::string peer_;
  Events events_;
  Timing timing_;
  const optional::TelnetApi& api_;
  telnet_t* telnet_ = nullptr;

  bool com_port_ = false;
  std::optional<Settings> wanted_;    // as the UART has it
  std::optional<Settings> sent_;      // as last sent to the server
  struct Pending {
    Clock::time_point deadline;
    unsigned value;  // what was asked for
  };
  std::map<Await, Pending> pending_;
  bool paused_ = false;

  bool device_lines_ = false;  // the server answered for DTR or RTS
  std::optional<std::uint8_t> modem_state_;
  bool polling_ = false;  // the server sends no modem state by itself
  Clock::time_point next_poll_{};
  std::uint8_t shown_lines_ = 0xFF;
  Clock::time_point now_;  // of the input being handled
};

}  // namespace host::serial
