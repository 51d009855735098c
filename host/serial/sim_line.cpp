#include "host/serial/sim_line.h"

#include "pc/machine.h"

namespace host::serial {

namespace {
SimulatorFactory& factory_slot() {
  static SimulatorFactory f;
  return f;
}
}  // namespace

void set_simulator_factory(SimulatorFactory factory) { factory_slot() = std::move(factory); }
const SimulatorFactory& simulator_factory() { return factory_slot(); }

SimLine::SimLine(std::unique_ptr<SimulatedModem> modem) : SerialLine(true), modem_(std::move(modem)) {}

SimLine::~SimLine() {
  if (timer_at_ != pc::kNever) machine()->clock().cancel(timer_);
}

pc::Micros SimLine::now() { return machine()->clock().now(); }

void SimLine::set_control(bool, bool rts) { modem_->set_rts(rts); }

void SimLine::poll() {
  if (!waker_given_) {
    waker_given_ = true;
    pc::Machine* m = machine();
    modem_->set_waker([m] { m->wake(); });
  }
  const pc::Micros t = now();
  if (modem_->next_deadline() <= t) modem_->advance(t);
  if (head_ == tail_) {
    head_ = 0;
    tail_ = modem_->to_program(buf_, t);
  }
  schedule_next();
  changed();  // the station lives here: let the UART look at everything
}

void SimLine::schedule_next() {
  const pc::Micros due = modem_->next_deadline();
  if (due == timer_at_) return;
  pc::Clock& clock = machine()->clock();
  if (timer_at_ != pc::kNever) clock.cancel(timer_);
  timer_at_ = due;
  if (due == pc::kNever) return;
  pc::Machine* m = machine();
  timer_ = clock.schedule(due, [m] { m->wake(); });
}

bool SimLine::readable() { return head_ != tail_; }

pc::RxChar SimLine::receive() { return {buf_[head_++], 0}; }

bool SimLine::writable() { return modem_->input_room() > 0; }

void SimLine::send(std::uint8_t byte) {
  modem_->from_program(std::span<const std::uint8_t>(&byte, 1), now());
  schedule_next();
}

std::uint8_t SimLine::modem_lines() {
  std::uint8_t v = pc::modem::kDsr | pc::modem::kCd;
  if (modem_->input_room() > 0) v |= pc::modem::kCts;
  return v;
}

}  // namespace host::serial
