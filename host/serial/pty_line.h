#pragma once
// A COM port on a new pty: the user connects the TNC side (a terminal
// program, tncsim) to path(). A pty has no modem lines, so CTS, DSR and CD
// always read as asserted; it keeps 8 data bits and no parity whatever the
// program sets (the kernel forces them), while speed and stop bits stick.
#include <memory>
#include <string>

#include "host/serial/fd_line.h"
#include "host/serial/path_link.h"

namespace host::serial {

class PtyLine final : public FdLine {
 public:
  // Nothing, with error set, when no pty can be had. With a link path, a
  // symbolic link there points to the pty while the line lives.
  static std::unique_ptr<PtyLine> create(const std::string& name, std::string& error, const std::string& link = {});
  ~PtyLine() override;

  const std::string& path() const { return path_; }

 private:
  PtyLine(const std::string& name, int master, int slave, std::string path);
  void configure(int fd, const pc::LineFormat& format, bool dtr, bool rts, bool brk) override;

  int slave_;  // kept open, so the master never sees a hang-up between peers
  std::string path_;
  std::unique_ptr<PathLink> link_;
};

}  // namespace host::serial
