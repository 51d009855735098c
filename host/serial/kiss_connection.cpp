#include "host/serial/kiss_connection.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <limits>

#include "host/serial/termios_map.h"

namespace host::serial::kiss {

namespace {

// The TNC is not read while this many received frames wait for the station.
constexpr std::size_t kMaxWaitingFrames = 64;

// Raw 8N1 at the speed, no kernel flow control, the modem lines up: what a
// KISS TNC on a serial line expects.
void set_line(int fd, unsigned baud) {
  termios t;
  // No error marks: KISS has its own framing, and a bad frame fails its FCS
  // in the TNC anyway.
  set_termios(t, pc::LineFormat{static_cast<std::uint16_t>(115200 / baud), 0x03}, false);
  tcsetattr(fd, TCSANOW, &t);
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &lines);  // a pty refuses: no matter
}

}  // namespace

std::string Endpoint::text() const {
  if (!device.empty()) return device + " at " + std::to_string(baud) + " baud";
  return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
}

Connection::Connection(Endpoint endpoint, std::function<void()> wake)
    : endpoint_(std::move(endpoint)),
      decoder_(endpoint_.channel),
      stream_(endpoint_.name + ": KISS TNC " + endpoint_.text(), kMaxWaitingFrames, std::move(wake),
              {.open = [this](std::string& error) { return open(error); },
               .reset =
                   [this](bool joined) {
                     if (!joined) tty_.close();
                     decoder_.reset();
                   },
               .decode =
                   [this](std::span<const std::uint8_t> bytes) {
                     decoder_.feed(bytes);
                     while (auto frame = decoder_.next()) stream_.deliver(std::move(*frame), 1);
                     return true;  // KISS finds its step again at the next FEND
                   }},
              endpoint_.reconnect) {
  stream_.start();
}

int Connection::open(std::string& error) {
  if (endpoint_.device.empty()) return stream_.connect_tcp({endpoint_.host, endpoint_.port}, error);
  const int fd = tty_.open({endpoint_.name, endpoint_.device, endpoint_.lock_dir}, error);
  if (fd >= 0) set_line(fd, endpoint_.baud);
  return fd;
}

void Connection::send_frame(std::span<const std::uint8_t> frame) {
  stream_.write(encode_data(endpoint_.channel, frame));
}

void Connection::send_parameter(Command command, std::uint8_t value) {
  stream_.write(encode_parameter(endpoint_.channel, command, value));
}

std::vector<Event> Connection::take() { return stream_.take(std::numeric_limits<std::size_t>::max()); }

}  // namespace host::serial::kiss
