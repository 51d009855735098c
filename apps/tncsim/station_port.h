// The serial line of one simulated station, as tncsim reads and writes it:
// either the master side of a new pty, whose slave path the program opens
// (tncsim keeps the slave open itself so that programs may come and go
// without a hang-up on the master), or a device or pty that exists already
// (a USB serial adapter, the pty a program made with --com3=pty), held
// through the host's tty layer as the programs hold theirs (its UUCP lock,
// exclusive use, its settings put back on every way out) and put in raw
// mode at the speed it has.
// Modem lines do not exist on a pty (their ioctls fail with ENOTTY). On a
// pty of its own tncsim holds the program off as a TNC does with CTS: it
// stops the slave's output, and the program's writes wait in its own pty
// end instead of filling the kernel's buffers, which hold tens of kilobytes
// (minutes of a slow link). On a port that exists already the flow is what
// its buffers make it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/serial/tty.h"

namespace tncsim {

class StationPort {
 public:
  // Nothing, with `error` set, when the port cannot be had.
  static std::unique_ptr<StationPort> new_pty(std::string& error);
  static std::unique_ptr<StationPort> existing(const std::string& path, const std::string& lock_dir,
                                               std::string& error);
  ~StationPort();
  StationPort(const StationPort&) = delete;
  StationPort& operator=(const StationPort&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }  // what the program opens

  // The station can take nothing more from the program now (CTS off) or
  // can again (CTS on).
  void hold_input(bool hold);
  bool holding() const { return holding_; }

  // Bytes taken from the station but not yet written to the port.
  std::vector<std::uint8_t> outgoing;
  // Bytes read from the port that the station has not taken yet.
  std::vector<std::uint8_t> incoming;

 private:
  StationPort() = default;

  int fd_ = -1;
  int held_slave_ = -1;  // of a new pty
  bool holding_ = false;
  std::string path_;
  host::serial::Tty tty_;  // of an existing port
};

}  // namespace tncsim
