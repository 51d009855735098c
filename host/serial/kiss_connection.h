#pragma once
// The byte stream to a KISS TNC, on a thread of its own: KISS over TCP (a
// software TNC's KISS port) or a serial KISS TNC (a USB board, a radio with
// one built in, a pty standing in for one), held through the tty layer and
// set to raw 8N1 at the given speed. Frames of our channel are
// assembled as they arrive; the machine's side takes them with take() after
// its waker was called. A loss is reported and the TNC tried again.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/serial/kiss_protocol.h"
#include "host/serial/tnc_stream.h"
#include "host/serial/tty.h"

namespace host::serial::kiss {

struct Endpoint {
  std::string name;  // "COM3", for notices
  // KISS over TCP to host:port, or a serial device when device is set.
  std::string host;
  std::string port;
  std::string device;
  unsigned baud = 9600;
  std::string lock_dir = "/var/lock";
  int channel = 0;
  ReconnectPause::Timing reconnect;
  std::string text() const;  // "localhost:8001", "/dev/ttyUSB0 at 9600 baud"
};

// Received: one AX.25 frame.
using Event = TncStream<std::vector<std::uint8_t>>::Event;

class Connection {
 public:
  Connection(Endpoint endpoint, std::function<void()> wake);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Dropped while the TNC is not there.
  void send_frame(std::span<const std::uint8_t> frame);
  void send_parameter(Command command, std::uint8_t value);
  // Events since the last call, oldest first (the TNC is not read while
  // many received frames wait to be taken).
  std::vector<Event> take();

 private:
  int open(std::string& error);

  Endpoint endpoint_;
  Tty tty_;                                      // the client's thread, while a device is open
  Decoder decoder_;                              // the client's thread
  TncStream<std::vector<std::uint8_t>> stream_;  // frames weigh one each; last: its thread uses the above
};

}  // namespace host::serial::kiss
