#include "apps/tncsim/station_port.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/serial/termios_map.h"

namespace tncsim {

namespace {

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

StationPort::~StationPort() {
  if (fd_ >= 0) ::close(fd_);
  if (held_slave_ >= 0) ::close(held_slave_);
}

std::unique_ptr<StationPort> StationPort::new_pty(std::string& error) {
  std::unique_ptr<StationPort> port(new StationPort);
  termios raw{};
  host::serial::set_raw(raw);
  char name[256] = {};
  if (::openpty(&port->fd_, &port->held_slave_, name, &raw, nullptr) != 0) {
    error = system_error("openpty");
    return nullptr;
  }
  port->path_ = name;
  const int flags = ::fcntl(port->fd_, F_GETFL);
  if (flags < 0 || ::fcntl(port->fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
    error = system_error("fcntl");
    return nullptr;
  }
  ::fcntl(port->fd_, F_SETFD, FD_CLOEXEC);
  ::fcntl(port->held_slave_, F_SETFD, FD_CLOEXEC);
  return port;
}

void StationPort::hold_input(bool hold) {
  if (hold == holding_) return;
  // Stopping the slave's output (as ^S would) makes the program's writes
  // wait, whichever of its opens they come through. A port that exists
  // already has no such stop: the state only tells how much to read.
  if (held_slave_ < 0 || ::tcflow(held_slave_, hold ? TCOOFF : TCOON) == 0) holding_ = hold;
}

std::unique_ptr<StationPort> StationPort::existing(const std::string& path, const std::string& lock_dir,
                                                   std::string& error) {
  std::unique_ptr<StationPort> port(new StationPort);
  port->path_ = path;
  // The same lock and exclusive use the suite's programs take on a serial
  // device, so that tncsim and a program never share one by mistake.
  port->fd_ = port->tty_.open({.path = path, .lock_dir = lock_dir}, error);
  if (port->fd_ < 0) return nullptr;
  termios t{};
  if (::tcgetattr(port->fd_, &t) != 0) {
    error = system_error(path);
    return nullptr;
  }
  host::serial::set_raw(t);
  if (::tcsetattr(port->fd_, TCSANOW, &t) != 0) {
    error = system_error(path);
    return nullptr;
  }
  return port;
}

}  // namespace tncsim
