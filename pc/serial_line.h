#pragma once
// What a UART is connected to: the far end of its RS-232 cable as the host
// provides it (a termios device, a pty, the built-in simulator, nothing).
//
// The UART calls every member on the machine's thread, at PC accesses, so
// each must be cheap when nothing changed. A line that gets input or room on
// another thread calls notify(), which wakes the machine so the UART looks.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pc {

class Machine;

// How the UART is programmed: the divisor latch and the line control byte.
struct LineFormat {
  std::uint16_t divisor = 12;     // 115200 / divisor bits per second
  std::uint8_t line_control = 3;  // word length, stop bits, parity (bits 0-5)

  int data_bits() const { return 5 + (line_control & 0x03); }
  // Two stop bits (one and a half with five data bits).
  bool two_stop_bits() const { return (line_control & 0x04) != 0; }
  bool parity() const { return (line_control & 0x08) != 0; }
  bool even_parity() const { return (line_control & 0x10) != 0; }
  bool stick_parity() const { return (line_control & 0x20) != 0; }
  // Bits per second; a divisor of 0 acts as 65536, as on the chip.
  unsigned baud() const { return 115200u / (divisor ? divisor : 65536u); }
  // Start, data, parity and stop bits of one character.
  int frame_bits() const { return 1 + data_bits() + (parity() ? 1 : 0) + (two_stop_bits() ? 2 : 1); }
  // One character's time on the wire, in microseconds.
  std::int64_t char_micros() const {
    return static_cast<std::int64_t>(frame_bits()) * (divisor ? divisor : 65536) * 1'000'000 / 115200;
  }
  bool operator==(const LineFormat&) const = default;
};

// The modem status register's line bits, as the UART shows them.
namespace modem {
constexpr std::uint8_t kCts = 0x10;
constexpr std::uint8_t kDsr = 0x20;
constexpr std::uint8_t kRi = 0x40;
constexpr std::uint8_t kCd = 0x80;
constexpr std::uint8_t kLines = 0xF0;
}  // namespace modem

// The line status register's error bits a received character may carry.
namespace line_error {
constexpr std::uint8_t kOverrun = 0x02;
constexpr std::uint8_t kParity = 0x04;
constexpr std::uint8_t kFraming = 0x08;
constexpr std::uint8_t kBreak = 0x10;
constexpr std::uint8_t kAll = 0x1E;
}  // namespace line_error

struct RxChar {
  std::uint8_t byte = 0;
  std::uint8_t errors = 0;  // line_error bits
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // The UART's settings changed (also called once when it is connected).
  virtual void set_format(const LineFormat& format) = 0;
  virtual void set_control(bool dtr, bool rts) = 0;
  virtual void set_break(bool on) { (void)on; }

  // A character is waiting. The UART takes one only while its receiver is
  // empty and RTS is raised, so a line that keeps its input with the host
  // while nothing is taken holds the peer off.
  virtual bool readable() = 0;
  virtual RxChar receive() = 0;  // only after readable()
  // For a UART that keeps no bit rate: the characters waiting, up to max,
  // taken at once. The default takes one; a line with a queue of its own
  // hands over what it holds in one call, as the wire cannot tell.
  virtual std::size_t receive_some(RxChar* out, std::size_t max) {
    if (max == 0 || !readable()) return 0;
    out[0] = receive();
    return 1;
  }

  // The host can take a byte now (transmit holding register empty).
  virtual bool writable() = 0;
  virtual void send(std::uint8_t byte) = 0;  // only after writable()
  // Everything sent has left (transmitter empty).
  virtual bool drained() { return writable(); }

  // CTS, DSR, RI and CD as modem bits.
  virtual std::uint8_t modem_lines() = 0;

  // Called at every PC access before the queries above: a line that lives
  // on the machine's thread (the simulator) catches up with the clock here.
  virtual void poll() {}

  // The UART binds its machine here before anything else.
  void bind(Machine* machine) { machine_.store(machine); }
  bool needs_poll() const { return needs_poll_; }
  // Counts notify() and changed(): while it stands still, the UART asks
  // nothing but writable() of a full holding register and readable() of a
  // line that had data when last asked.
  std::uint32_t events() const { return events_.load(std::memory_order_acquire); }

 protected:
  // needs_poll: poll() does something (the line lives on the machine's thread).
  explicit SerialLine(bool needs_poll = false) : needs_poll_(needs_poll) {}
  // The machine's thread: from now on poll() does (or no longer does) something.
  void set_needs_poll(bool on) { needs_poll_ = on; }
  // Any thread: input, room or a modem line change is there.
  void notify();
  // The machine's thread: the same, without a wake-up.
  void changed() { events_.fetch_add(1, std::memory_order_release); }
  Machine* machine() const { return machine_.load(); }

 private:
  std::atomic<Machine*> machine_{nullptr};
  std::atomic<std::uint32_t> events_{0};
  bool needs_poll_;
};

}  // namespace pc
