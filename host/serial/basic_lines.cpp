#include "host/serial/basic_lines.h"

#include <atomic>
#include <string>

#include "host/serial/notices.h"
#include "host/serial/tnc_modem.h"

namespace host::serial {

namespace {
std::atomic<bool> announced{false};
}

std::unique_ptr<SimLine> make_sim_line(int com) {
  const SimulatorFactory& factory = simulator_factory();
  std::unique_ptr<SimulatedModem> modem = factory ? factory(com) : make_builtin_station(com);
  if (!modem) return nullptr;
  return std::make_unique<SimLine>(std::move(modem));
}

void DefaultLine::set_format(const pc::LineFormat& f) {
  format_ = f;
  if (sim_) sim_->set_format(f);
}

void DefaultLine::set_control(bool dtr, bool rts) {
  if (!opened_ && (dtr || rts)) {
    opened_ = true;
    sim_ = make_sim_line(com_);
    const std::string port = "COM" + std::to_string(com_);
    if (!set_ports_.empty()) {
      announced = true;
      notice(port + " is not set, so it is " + (sim_ ? "the simulator" : "nothing") + ": the setting is for " +
             set_ports_ + " (use --com" + std::to_string(com_) + ")");
    } else if (!announced.exchange(true)) {
      notice(sim_ ? port + ": no setting, so the built-in TNC simulator is connected (--com" +
                        std::to_string(com_) + "=PATH|pty|none to change)"
                  : port + ": no setting, and the simulator gave no station: nothing is connected");
    }
    if (sim_) {
      sim_->bind(machine());
      sim_->set_format(format_);
      set_needs_poll(true);  // until now nothing here needed the machine's time
    }
  }
  if (sim_) sim_->set_control(dtr, rts);
}

void DefaultLine::poll() {
  if (!sim_) return;
  sim_->poll();
  changed();
}

void DefaultLine::send(std::uint8_t byte) {
  if (sim_) sim_->send(byte);
}

}  // namespace host::serial
