#pragma once
// The TCP connection to a software TNC's AGW port, on a thread of its own
// (a TncStream): connects, and after a loss reconnects, assembles the
// frames that arrive and writes the frames handed to it. The machine's side
// takes what arrived with take() after its waker was called.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/serial/agw_protocol.h"
#include "host/serial/tnc_stream.h"

namespace host::serial::agw {

struct Endpoint {
  std::string name;  // "COM3", for notices
  std::string host;
  std::string port;
  ReconnectPause::Timing reconnect;
};

using Event = TncStream<Frame>::Event;

class Connection {
 public:
  Connection(Endpoint endpoint, std::function<void()> wake);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Frames are dropped while there is no connection (a Lost event says so).
  void send(const Frame& frame);
  // Events since the last call, oldest first; at most max_data bytes of
  // received data frames (the rest waits, and the socket is not read while
  // too much waits).
  std::vector<Event> take(std::size_t max_data);
  bool joined() const { return stream_.joined(); }

 private:
  Endpoint endpoint_;
  Decoder decoder_;          // the client's thread
  TncStream<Frame> stream_;  // data frames weigh their bytes; last: its thread uses the above
};

}  // namespace host::serial::agw
