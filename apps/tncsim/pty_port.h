// A pseudo-terminal for one simulated station: the program opens the slave
// path, tncsim reads and writes the master. tncsim keeps the slave open
// itself so that programs may come and go without a hang-up on the master.
// Modem lines do not exist on a pty (their ioctls fail with ENOTTY), so RTS
// and CTS are simply not used here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tncsim {

class PtyPort {
 public:
  PtyPort() = default;
  ~PtyPort();
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  // Creates the pty in raw mode; false with `error` set when it fails.
  bool open(std::string* error);

  int master() const { return master_; }
  const std::string& path() const { return path_; }

  // Bytes taken from the station but not yet written to the pty.
  std::vector<std::uint8_t> outgoing;
  // Bytes read from the pty that the station has not taken yet.
  std::vector<std::uint8_t> incoming;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

}  // namespace tncsim
