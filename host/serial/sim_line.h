#pragma once
// The `sim` backend: a COM port wired to a simulated TNC that lives on the
// machine's thread and the PC's clock: the built-in station, or what a
// factory registered at start-up makes (a test's scripted modem, one end of
// a simulated pair). The station is driven with explicit time
// (bytes in and out, RTS, CTS from its room, deadlines), and its deadlines
// become timers on the PC's clock that wake the machine.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "pc/clock.h"
#include "pc/serial_line.h"

namespace host::serial {

// One simulated modem as the serial line sees it (the TNC simulator's
// station fits it with a thin adapter). Used from one thread only.
class SimulatedModem {
 public:
  virtual ~SimulatedModem() = default;
  // Takes bytes from the program; returns how many it took (CTS low at 0).
  virtual std::size_t from_program(std::span<const std::uint8_t> bytes, pc::Micros now) = 0;
  virtual std::size_t input_room() const = 0;
  // Bytes for the program, at most out.size(); none while RTS is low.
  virtual std::size_t to_program(std::span<std::uint8_t> out, pc::Micros now) = 0;
  virtual void set_rts(bool raised) = 0;
  // The earliest time something is due, pc::kNever when nothing is.
  virtual pc::Micros next_deadline() const = 0;
  virtual void advance(pc::Micros now) = 0;
  // How to wake the machine this modem serves, from whatever thread moves it
  // on (a modem shared with another machine); given at the line's first poll.
  virtual void set_waker(std::function<void()> wake) { (void)wake; }
};

// Makes the station for COM port n (1-4).
using SimulatorFactory = std::function<std::unique_ptr<SimulatedModem>(int com)>;
// Process-wide, set at start-up before the serial component starts; an empty
// factory means the built-in station.
void set_simulator_factory(SimulatorFactory factory);
const SimulatorFactory& simulator_factory();

class SimLine final : public pc::SerialLine {
 public:
  explicit SimLine(std::unique_ptr<SimulatedModem> modem);
  ~SimLine() override;

  void set_format(const pc::LineFormat&) override {}
  void set_control(bool dtr, bool rts) override;
  void poll() override;
  bool readable() override;
  pc::RxChar receive() override;
  bool writable() override;
  void send(std::uint8_t byte) override;
  std::uint8_t modem_lines() override;

  SimulatedModem& modem() { return *modem_; }

 private:
  pc::Micros now();
  void schedule_next();

  std::unique_ptr<SimulatedModem> modem_;
  std::uint8_t buf_[16] = {};  // taken from the station, not yet by the UART
  std::size_t head_ = 0, tail_ = 0;
  pc::Micros timer_at_ = pc::kNever;
  pc::Clock::TimerId timer_ = 0;
  bool waker_given_ = false;
};

}  // namespace host::serial
