#pragma once
// A stream to a TNC on the host (a software TNC's AGW or KISS port, a
// serial KISS TNC) as its protocol sees it: a StreamClient on a thread of
// its own whose bytes the protocol decodes into items, handed to the
// machine's side as StreamEvents. The machine is woken when the stream
// joined, was lost or brought items, takes them with take(), and the stream
// is read again once it took enough.
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/serial/stream_client.h"
#include "host/serial/stream_events.h"
#include "host/serial/tcp_client.h"

namespace host::serial {

template <typename Item>
class TncStream {
 public:
  using Event = typename StreamEvents<Item>::Event;

  // Called on the client's thread.
  struct Protocol {
    // A non-blocking descriptor for the stream, or -1 with why not.
    std::function<int(std::string& error)> open;
    // The stream is there (true) or gone (false): the decoder starts afresh.
    std::function<void(bool joined)> reset;
    // Bytes that arrived, each item decoded handed to deliver(); false when
    // the stream is out of step and is to be opened afresh.
    std::function<bool(std::span<const std::uint8_t> bytes)> decode;
  };

  // where: "COM3: KISS TNC localhost:8001", for notices; the stream is not
  // read while what waits weighs `limit` or more.
  TncStream(std::string where, std::size_t limit, std::function<void()> wake, Protocol protocol,
            ReconnectPause::Timing reconnect)
      : wake_(std::move(wake)),
        protocol_(std::move(protocol)),
        events_(limit),
        client_(std::move(where),
                {.open = [this](std::string& error) { return protocol_.open(error); },
                 .joined =
                     [this](bool joined) {
                       protocol_.reset(joined);
                       events_.push({joined ? Event::Joined : Event::Lost, {}, 0});
                       wake_();
                     },
                 .received =
                     [this](std::span<const std::uint8_t> bytes) {
                       delivered_ = false;
                       const bool in_step = protocol_.decode(bytes);
                       if (delivered_) wake_();
                       return in_step;
                     },
                 .wants_input = [this] { return events_.wants_more(); }},
                reconnect) {}

  // Starts the client; the owner calls it once its protocol is ready.
  void start() { client_.start(); }

  // From decode: an item received, weighing what the machine's budget counts.
  void deliver(Item item, std::size_t weight) {
    events_.push({Event::Received, std::move(item), weight});
    delivered_ = true;
  }

  // For open: a TCP connection, given up when the stream stops.
  int connect_tcp(const HostPort& to, std::string& error) {
    return serial::connect_tcp(to, kConnectTimeout, [this] { return client_.stopping(); }, error);
  }

  // Dropped while the stream is not there.
  void write(std::span<const std::uint8_t> bytes) { client_.write(bytes); }
  bool joined() const { return client_.joined(); }

  // Events since the last call, oldest first, until the next item would go
  // over the budget (the rest waits).
  std::vector<Event> take(std::size_t budget) {
    bool resumed = false;
    std::vector<Event> out = events_.take(budget, resumed);
    if (resumed) client_.resume();
    return out;
  }

 private:
  static constexpr std::chrono::milliseconds kConnectTimeout{5000};

  std::function<void()> wake_;
  Protocol protocol_;
  StreamEvents<Item> events_;
  bool delivered_ = false;  // the client's thread
  StreamClient client_;     // last: its thread calls into the members above
};

}  // namespace host::serial
