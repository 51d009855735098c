#pragma once
// The two lines with no host end: `none`, and the embedded default that
// becomes the built-in simulator once the program opens the port.
#include <memory>
#include <string>

#include "host/serial/sim_line.h"

namespace host::serial {

// Nothing arrives, CTS stays low, what is sent is gone.
class NoneLine final : public pc::SerialLine {
 public:
  void set_format(const pc::LineFormat&) override {}
  void set_control(bool, bool) override {}
  bool readable() override { return false; }
  pc::RxChar receive() override { return {}; }
  bool writable() override { return true; }
  void send(std::uint8_t) override {}
  std::uint8_t modem_lines() override { return 0; }
};

// A COM port the user left unset: like `none` until the program raises DTR
// or RTS, then the built-in simulator (or, without one, still nothing); the
// first port to do so in a run says which it is. When other ports are set
// (set_ports names them: "COM1"), every such opening says so at once: the
// user meant the TNC for this program, which opens another port.
class DefaultLine final : public pc::SerialLine {
 public:
  explicit DefaultLine(int com, std::string set_ports = {})
      : com_(com), set_ports_(std::move(set_ports)) {}

  void set_format(const pc::LineFormat& f) override;
  void set_control(bool dtr, bool rts) override;
  void poll() override;
  bool readable() override { return sim_ && sim_->readable(); }
  pc::RxChar receive() override { return sim_->receive(); }
  bool writable() override { return !sim_ || sim_->writable(); }
  void send(std::uint8_t byte) override;
  bool drained() override { return !sim_ || sim_->drained(); }
  std::uint8_t modem_lines() override { return sim_ ? sim_->modem_lines() : 0; }

  bool simulated() const { return sim_ != nullptr; }

 private:
  int com_;
  std::string set_ports_;
  bool opened_ = false;
  pc::LineFormat format_;
  std::unique_ptr<SimLine> sim_;
};

// Makes a SimLine for COM port com: a station from the registered factory,
// else the built-in one; nothing when the factory gives none.
std::unique_ptr<SimLine> make_sim_line(int com);

}  // namespace host::serial
