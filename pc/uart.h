#pragma once
// The 8250 UART at the four COM bases, as the programs drive it through its
// seven registers, and its interrupt output wired to the 8259 through OUT2.
//
// The receiver takes the next character from its line only when the one
// before has been read and the program's RTS is raised: a host line can hand
// over bytes far faster than a wire, and the host holds the rest back (real
// back-pressure on the peer). Between interrupts a character arrives once the
// previous interrupt has ended (its end of interrupt reached the 8259); while
// the handler runs, one arrives when the handler looks at the identification
// again, as characters that came in meanwhile would, up to a FIFO's worth an
// interrupt, so a burst costs one interrupt. A line with a queue of its own
// may hand over up to 16 characters in one take; they wait behind the
// receiver, unseen by the program, and go with the line when it is changed.
// With pacing on, characters keep the programmed bit rate in both directions
// (and so come one an interrupt).
#include <cstdint>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/serial_line.h"

namespace pc {

struct ComPort {
  std::uint16_t base;
  int irq;
};
// COM1 to COM4; COM1 and COM3 share IRQ 4, COM2 and COM4 IRQ 3.
inline constexpr ComPort kComPorts[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

// Register offsets from the base.
namespace uart_reg {
constexpr int kData = 0;  // RBR / THR; divisor low while DLAB
constexpr int kInterruptEnable = 1;  // divisor high while DLAB
constexpr int kInterruptId = 2;
constexpr int kLineControl = 3;
constexpr int kModemControl = 4;
constexpr int kLineStatus = 5;
constexpr int kModemStatus = 6;
constexpr int kScratch = 7;
}  // namespace uart_reg

namespace mcr {
constexpr std::uint8_t kDtr = 0x01;
constexpr std::uint8_t kRts = 0x02;
constexpr std::uint8_t kOut1 = 0x04;
constexpr std::uint8_t kOut2 = 0x08;
constexpr std::uint8_t kLoop = 0x10;
}  // namespace mcr

namespace lsr {
constexpr std::uint8_t kDataReady = 0x01;
constexpr std::uint8_t kThrEmpty = 0x20;
constexpr std::uint8_t kTxEmpty = 0x40;
}  // namespace lsr

// An IRQ input of the 8259 that several UARTs drive: the 8259 sees the OR.
class IrqLine {
 public:
  IrqLine(Pic& pic, int irq) : pic_(pic), irq_(irq) {}
  [[gnu::always_inline]] void drive(unsigned source, bool level) {
    const unsigned before = levels_;
    levels_ = level ? (levels_ | source) : (levels_ & ~source);
    if ((before != 0) != (levels_ != 0)) pic_.set_line(irq_, levels_ != 0);
  }
  int irq() const { return irq_; }
  bool in_service() const { return pic_.in_service(irq_); }

 private:
  Pic& pic_;
  int irq_;
  unsigned levels_ = 0;
};

class SerialPorts;

class Uart final : public PortDevice {
 public:
  // source: this UART's bit among the drivers of irq; owner, if any, is
  // told when a line is connected or taken away.
  Uart(Machine& machine, IrqLine& irq, unsigned source, SerialPorts* owner = nullptr);
  ~Uart() override;
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  // nullptr: no cable (nothing arrives, CTS low, sent bytes vanish).
  void connect(SerialLine* line);
  SerialLine* line() const { return line_; }
  // Keep the programmed bit rate between characters.
  void set_pacing(bool on) { pacing_ = on; }

  // Machine's thread, at every access: take what the line has for us.
  // True when a register the program may read changed.
  bool service();

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

  const LineFormat& format() const { return format_; }
  std::uint8_t modem_control() const { return mcr_; }
  bool interrupt_output() const { return output_; }

 private:
  // Inline: both run at every register access of the handler.
  [[gnu::always_inline]] inline std::uint8_t identify() const;
  std::uint8_t line_status() const;
  [[gnu::always_inline]] inline void update_interrupt();
  // The interrupt line for an identification just taken.
  [[gnu::always_inline]] inline void drive_for(std::uint8_t id);
  void ask_for_service_if_free();
  void push_format();
  void push_control();
  bool receive();  // with the receiver empty, RTS raised and no interrupt in service
  bool transmit();
  bool watch_modem_lines();
  // With pacing on: true when a character may move now (and takes its time
  // on the wire); otherwise the machine is woken when it may.
  bool character_slot(Micros& ready_at);
  void wake_at(Micros at);

  Machine& machine_;
  IrqLine& irq_;
  unsigned source_;
  SerialPorts* owner_;
  SerialLine* line_ = nullptr;
  bool pacing_ = false;

  std::uint8_t rbr_ = 0;
  bool data_ready_ = false;
  std::uint8_t errors_ = 0;  // line_error bits, cleared by reading line status
  std::uint8_t thr_ = 0;
  bool thr_empty_ = true;
  bool thre_interrupt_ = false;
  std::uint8_t ier_ = 0;
  std::uint8_t lcr_ = 0;
  std::uint8_t mcr_ = 0;
  std::uint8_t msr_ = 0;  // lines and change bits
  std::uint8_t scratch_ = 0;
  std::uint16_t divisor_ = 12;
  LineFormat format_;
  bool output_ = false;
  std::uint32_t events_seen_ = 0;  // of the line's events()
  bool may_receive_ = true;        // the line may have a character for us
  // What a line with a queue of its own handed over in one take (no bit
  // rate kept), waiting behind the receiver: the next is ahead_[ahead_at_].
  static constexpr std::uint8_t kAhead = 16;
  RxChar ahead_[kAhead];
  std::uint8_t ahead_at_ = 0, ahead_count_ = 0;
  // Characters taken in while the handler runs, at most a 16550's FIFO
  // worth an interrupt.
  static constexpr int kBurstPerInterrupt = 16;
  int burst_ = 0;

  Micros rx_ready_at_ = 0;  // pacing: the next character may arrive then
  Micros tx_ready_at_ = 0;  // pacing: the shift register is free then
  Micros wake_at_ = kNever;
  Clock::TimerId timer_ = 0;
};

// The four UARTs of the PC on its port bus, served at every access.
class SerialPorts final : public ServiceHook {
 public:
  explicit SerialPorts(Machine& machine);
  ~SerialPorts() override;
  SerialPorts(const SerialPorts&) = delete;
  SerialPorts& operator=(const SerialPorts&) = delete;

  Uart& com(int n) { return *uarts_[n - 1]; }  // n = 1..4
  bool service() override;

 private:
  friend class Uart;
  void connected_changed();

  Machine& machine_;
  IrqLine irq3_;
  IrqLine irq4_;
  std::unique_ptr<Uart> uarts_[4];
  // The UARTs with a line: only they have anything to look at per access.
  Uart* active_[4] = {};
  int active_count_ = 0;
};

}  // namespace pc
