#include "host/serial/agw_connection.h"

namespace host::serial::agw {

namespace {

// The socket is not read while this much received data waits for the program.
constexpr std::size_t kMaxWaitingData = 64 * 1024;

}  // namespace

Connection::Connection(Endpoint endpoint, std::function<void()> wake)
    : endpoint_(std::move(endpoint)),
      stream_(endpoint_.name + ": software TNC at " + endpoint_.host + ":" + endpoint_.port, kMaxWaitingData,
              std::move(wake),
              {.open =
                   [this](std::string& error) {
                     return stream_.connect_tcp({endpoint_.host, endpoint_.port}, error);
                   },
               .reset = [this](bool) { decoder_.reset(); },
               .decode =
                   [this](std::span<const std::uint8_t> bytes) {
                     decoder_.feed(bytes.data(), bytes.size());
                     while (auto frame = decoder_.next()) {
                       const std::size_t weight = frame->kind == 'D' ? frame->data.size() : 0;
                       stream_.deliver(std::move(*frame), weight);
                     }
                     return !decoder_.broken();  // out of step: start afresh
                   }},
              endpoint_.reconnect) {
  stream_.start();
}

void Connection::send(const Frame& frame) {
  if (joined()) stream_.write(encode(frame));
}

std::vector<Event> Connection::take(std::size_t max_data) { return stream_.take(max_data); }

}  // namespace host::serial::agw
