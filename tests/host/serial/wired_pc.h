#pragma once
// What the tests of the host lines (pty, device, network server) share: a
// headless PC with the line behind its COM1, the programs they run on it,
// and the far end's side of the checks.
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "pc/uart.h"
#include "tests/support/headless.h"
#include "tests/support/uart_driver.h"

namespace serial_test {

using namespace std::chrono_literals;

// A fixture's part: the PC, and the line wired to COM1. unwire() (from the
// fixture's TearDown, before the line goes) ends a program that is still
// running, as one that failed half-way is, and joins it.
struct WiredPc {
  headless::HeadlessPc pc;
  pc::SerialPorts ports{pc.machine()};

  void wire(pc::SerialLine* line) { ports.com(1).connect(line); }
  void run(std::function<int()> program) {
    started_ = true;
    pc.start(std::move(program));
  }
  void unwire() {
    if (started_) {
      if (!pc.finished()) pc.machine().request_exit(0);
      pc.join(10s);
      started_ = false;
    }
    ports.com(1).connect(nullptr);
  }

 private:
  bool started_ = false;
};

// 0 to 255, each once.
inline std::string every_byte_value() {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  return all;
}

// A program for run(): opens the port and keeps the first n bytes it
// receives in got.
inline std::function<int()> receiving(std::size_t n, std::string& got, DriverSetup setup = {}) {
  return [n, &got, setup] {
    open_port(setup);
    wait_received(n);
    got = handler_log().received;
    return 0;
  };
}

// Writes data to fd, chunk by chunk, until all is written or fd stays full
// for `held`; how much was written, nothing when a write failed.
inline std::optional<std::size_t> write_until_held_off(int fd, std::string_view data, std::size_t chunk,
                                                       std::chrono::milliseconds held) {
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, std::min(chunk, data.size() - written));
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0 || errno != EAGAIN) {
      ADD_FAILURE() << "write: " << errno;
      return std::nullopt;
    }
    pollfd p = {fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(held.count())) == 0) break;  // it stays blocked
  }
  return written;
}

// A UART setting a program makes, and what the device behind the line must
// show for it.
struct Programmed {
  const char* name;
  std::uint16_t divisor;
  std::uint8_t line_control;
  speed_t speed;
  bool two_stop;
  bool odd;
};
inline void PrintTo(const Programmed& p, std::ostream* os) { *os << p.name; }

inline termios termios_of(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

// Speed both ways, stop bits and odd parity: what a pty keeps of a setting.
inline bool shows_setting(const termios& t, const Programmed& p) {
  return cfgetospeed(&t) == p.speed && cfgetispeed(&t) == p.speed && ((t.c_cflag & CSTOPB) != 0) == p.two_stop &&
         ((t.c_cflag & PARODD) != 0) == p.odd;
}

}  // namespace serial_test
