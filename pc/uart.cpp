#include "pc/uart.h"

namespace pc {

namespace {
constexpr std::uint8_t kDlab = 0x80;
constexpr std::uint8_t kBreak = 0x40;
constexpr std::uint8_t kFormatBits = 0x3F;

namespace ier {
constexpr std::uint8_t kReceived = 0x01;
constexpr std::uint8_t kThrEmpty = 0x02;
constexpr std::uint8_t kLineStatus = 0x04;
constexpr std::uint8_t kModemStatus = 0x08;
}  // namespace ier

// Interrupt identification values, highest priority first.
constexpr std::uint8_t kIdNone = 0x01;
constexpr std::uint8_t kIdLineStatus = 0x06;
constexpr std::uint8_t kIdReceived = 0x04;
constexpr std::uint8_t kIdThrEmpty = 0x02;
constexpr std::uint8_t kIdModemStatus = 0x00;

constexpr std::uint8_t kDeltaCts = 0x01;
constexpr std::uint8_t kDeltaDsr = 0x02;
constexpr std::uint8_t kTrailingRi = 0x04;
constexpr std::uint8_t kDeltaCd = 0x08;
constexpr std::uint8_t kDeltas = 0x0F;
}  // namespace

std::uint8_t Uart::identify() const {
  if ((ier_ & ier::kLineStatus) && errors_) return kIdLineStatus;
  if ((ier_ & ier::kReceived) && data_ready_) return kIdReceived;
  if ((ier_ & ier::kThrEmpty) && thre_interrupt_) return kIdThrEmpty;
  if ((ier_ & ier::kModemStatus) && (msr_ & kDeltas)) return kIdModemStatus;
  return kIdNone;
}

void Uart::update_interrupt() { drive_for((mcr_ & mcr::kOut2) ? identify() : kIdNone); }

void Uart::drive_for(std::uint8_t id) {
  const bool level = (mcr_ & mcr::kOut2) && id != kIdNone;
  if (level == output_) return;
  output_ = level;
  irq_.drive(source_, output_);
}

void SerialLine::notify() {
  changed();
  if (Machine* m = machine_.load()) m->wake();
}

Uart::Uart(Machine& machine, IrqLine& irq, unsigned source, SerialPorts* owner)
    : machine_(machine), irq_(irq), source_(source), owner_(owner) {}

void Uart::connect(SerialLine* line) {
  line_ = line;
  ahead_at_ = ahead_count_ = 0;  // what the last line held goes with it
  msr_ = 0;
  may_receive_ = true;
  if (line_) {
    events_seen_ = line_->events();
    line_->bind(&machine_);
    line_->set_format(format_);
    line_->set_control(mcr_ & mcr::kDtr, mcr_ & mcr::kRts);
    msr_ = line_->modem_lines() & modem::kLines;
  }
  if (owner_) owner_->connected_changed();
  update_interrupt();
}

bool Uart::service() {
  burst_ = 0;  // no handler runs at a service
  if (!line_) return false;
  if (line_->needs_poll()) line_->poll();
  bool changed = false;
  if (const std::uint32_t events = line_->events(); events != events_seen_) {
    events_seen_ = events;
    changed = watch_modem_lines();
    may_receive_ = true;
  }
  if (!thr_empty_) changed |= transmit();
  if (may_receive_ && !data_ready_ && (mcr_ & mcr::kRts) && !irq_.in_service()) changed |= receive();
  if (changed) update_interrupt();
  return changed;
}

bool Uart::watch_modem_lines() {
  const std::uint8_t now = line_->modem_lines() & modem::kLines;
  const std::uint8_t was = msr_ & modem::kLines;
  if (now == was) return false;
  const std::uint8_t flipped = now ^ was;
  std::uint8_t deltas = msr_ & kDeltas;
  if (flipped & modem::kCts) deltas |= kDeltaCts;
  if (flipped & modem::kDsr) deltas |= kDeltaDsr;
  if (flipped & modem::kCd) deltas |= kDeltaCd;
  if ((was & modem::kRi) && !(now & modem::kRi)) deltas |= kTrailingRi;
  msr_ = static_cast<std::uint8_t>(now | deltas);
  return true;
}

bool Uart::transmit() {
  if (thr_empty_ || !line_->writable()) return false;
  if (pacing_ && !character_slot(tx_ready_at_)) return false;
  line_->send(thr_);
  thr_empty_ = true;
  thre_interrupt_ = true;
  return true;
}

bool Uart::receive() {
  RxChar c;
  const bool ahead = ahead_at_ < ahead_count_;
  if (pacing_) {
    if (!ahead && !line_->readable()) {
      may_receive_ = false;  // until the line tells of more
      return false;
    }
    if (!character_slot(rx_ready_at_)) return false;
    c = ahead ? ahead_[ahead_at_++] : line_->receive();
  } else {
    if (!ahead) {
      ahead_at_ = 0;
      ahead_count_ = static_cast<std::uint8_t>(line_->receive_some(ahead_, kAhead));
      if (ahead_count_ == 0) {
        may_receive_ = false;
        return false;
      }
    }
    c = ahead_[ahead_at_++];
  }
  rbr_ = c.byte;
  data_ready_ = true;
  errors_ |= c.errors & line_error::kAll;
  return true;
}

bool Uart::character_slot(Micros& ready_at) {
  const Micros now = machine_.clock().now();
  if (now < ready_at) {
    wake_at(ready_at);
    return false;
  }
  ready_at = now + format_.char_micros();
  return true;
}

void Uart::wake_at(Micros at) {
  Clock& clock = machine_.clock();
  if (wake_at_ <= at && wake_at_ > clock.now()) return;  // a wake-up is due by then already
  if (wake_at_ != kNever) clock.cancel(timer_);
  wake_at_ = at;
  Machine* m = &machine_;
  timer_ = clock.schedule(at, [m] { m->wake(); });
}

Uart::~Uart() {
  if (wake_at_ != kNever) machine_.clock().cancel(timer_);
}

std::uint8_t Uart::line_status() const {
  std::uint8_t v = errors_;
  if (data_ready_) v |= lsr::kDataReady;
  if (thr_empty_) {
    v |= lsr::kThrEmpty;
    const bool shifting = pacing_ && machine_.clock().now() < tx_ready_at_;
    if (!shifting && (!line_ || line_->drained())) v |= lsr::kTxEmpty;
  }
  return v;
}

void Uart::push_format() {
  LineFormat f{divisor_, static_cast<std::uint8_t>(lcr_ & kFormatBits)};
  if (f == format_) return;
  format_ = f;
  if (line_) line_->set_format(format_);
}

void Uart::push_control() {
  if (line_) line_->set_control(mcr_ & mcr::kDtr, mcr_ & mcr::kRts);
}

std::uint8_t Uart::in(std::uint16_t port) {
  std::uint8_t v = 0xFF;
  switch (port & 7) {
    case uart_reg::kData:
      if (lcr_ & kDlab) return static_cast<std::uint8_t>(divisor_);
      v = rbr_;
      data_ready_ = false;
      break;
    case uart_reg::kInterruptEnable:
      return (lcr_ & kDlab) ? static_cast<std::uint8_t>(divisor_ >> 8) : ier_;
    case uart_reg::kInterruptId: {
      // A handler that looks again finds what came in while it ran: a burst
      // is taken in one interrupt instead of one interrupt a character.
      bool moved = false;
      if (!data_ready_ && line_ && burst_ < kBurstPerInterrupt && irq_.in_service() && may_receive_ &&
          (mcr_ & mcr::kRts) && receive()) {
        ++burst_;
        moved = true;
      }
      v = identify();
      if (v == kIdThrEmpty) {
        thre_interrupt_ = false;  // reading the cause clears it
        update_interrupt();
      } else if (moved) {
        drive_for(v);
      }
      ask_for_service_if_free();
      return v;
    }
    case uart_reg::kLineControl:
      return lcr_;
    case uart_reg::kModemControl:
      return mcr_;
    case uart_reg::kLineStatus:
      v = line_status();
      errors_ = 0;
      break;
    case uart_reg::kModemStatus:
      v = msr_;
      msr_ &= modem::kLines;
      break;
    case uart_reg::kScratch:
      return scratch_;
  }
  update_interrupt();
  ask_for_service_if_free();
  return v;
}

void Uart::ask_for_service_if_free() {
  // With the receiver or the transmitter free, the line may have more for us
  // (or take what waits): have it looked at before the next access.
  if (!data_ready_ || !thr_empty_) machine_.request_service();
}

void Uart::out(std::uint16_t port, std::uint8_t value) {
  switch (port & 7) {
    case uart_reg::kData:
      if (lcr_ & kDlab) {
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
        return;
      }
      // A write over a full holding register replaces its byte, as on the chip.
      thr_ = value;
      thr_empty_ = false;
      thre_interrupt_ = false;
      if (line_) {
        transmit();
      } else {
        thr_empty_ = true;  // no cable: the byte leaves into nothing
        thre_interrupt_ = true;
      }
      break;
    case uart_reg::kInterruptEnable:
      if (lcr_ & kDlab) {
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (value << 8));
        return;
      }
      // Enabling the transmitter interrupt with the register empty raises it.
      if ((value & ier::kThrEmpty) && !(ier_ & ier::kThrEmpty) && thr_empty_) thre_interrupt_ = true;
      ier_ = value & 0x0F;
      break;
    case uart_reg::kLineControl: {
      const bool was_break = lcr_ & kBreak;
      lcr_ = value;
      if (!(lcr_ & kDlab)) push_format();
      if (line_ && was_break != static_cast<bool>(lcr_ & kBreak)) line_->set_break(lcr_ & kBreak);
      return;
    }
    case uart_reg::kModemControl: {
      const std::uint8_t was = mcr_;
      mcr_ = value & 0x1F;
      if ((was ^ mcr_) & (mcr::kDtr | mcr::kRts)) push_control();
      break;
    }
    case uart_reg::kScratch:
      scratch_ = value;
      return;
    default:  // identification and the status registers are read-only
      return;
  }
  update_interrupt();
}

SerialPorts::SerialPorts(Machine& machine)
    : machine_(machine), irq3_(machine.pic(), 3), irq4_(machine.pic(), 4) {
  for (int i = 0; i < 4; ++i) {
    IrqLine& irq = kComPorts[i].irq == 4 ? irq4_ : irq3_;
    uarts_[i] = std::make_unique<Uart>(machine, irq, 1u << i, this);
    machine.ports().attach(kComPorts[i].base, static_cast<std::uint16_t>(kComPorts[i].base + 7), uarts_[i].get());
  }
  machine.add_service(this);
}

SerialPorts::~SerialPorts() {
  machine_.remove_service(this);
  for (auto& u : uarts_) machine_.ports().detach(u.get());
}

void SerialPorts::connected_changed() {
  active_count_ = 0;
  for (auto& u : uarts_) {
    if (u->line()) active_[active_count_++] = u.get();
  }
}

bool SerialPorts::service() {
  bool changed = false;
  for (int i = 0; i < active_count_; ++i) changed |= active_[i]->service();
  return changed;
}

}  // namespace pc
