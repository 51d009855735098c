#include "winlib/serial_port.h"

#include <algorithm>

#include "pc/console.h"
#include "pc/machine.h"
#include "pc/uart.h"

namespace winlib {

namespace {

namespace reg = pc::uart_reg;

constexpr std::uint8_t kDivisorAccess = 0x80, kTwoStopBits = 0x04;
constexpr std::uint8_t kDtrRtsOut2 = 0x0B;
// Received data, line status and modem status; never the transmitter.
constexpr std::uint8_t kEnabledCauses = 0x0D;

constexpr std::uint16_t kPicCommand = 0x20, kPicMask = 0x21;
constexpr std::uint8_t kEndOfInterrupt = 0x20;

// Identification values; bit 0 set means nothing is pending.
constexpr std::uint8_t kNothingPending = 0x01;
constexpr std::uint8_t kModemStatusCause = 0, kTransmitterCause = 2, kReceivedCause = 4, kLineStatusCause = 6;

struct PortState {
  bool open = false;
  std::uint16_t base = 0;
  std::uint16_t data = 0, interrupt_enable = 0, interrupt_id = 0, line_control = 0;
  std::uint16_t modem_control = 0, line_status = 0, modem_status = 0;
  std::uint8_t irq = 0, irq_bit = 0, irq_clear = 0;
  std::uint8_t vector = 0;
  pc::InterruptHandler saved_vector = nullptr;
  std::uint8_t* ring = nullptr;
  unsigned ring_size = 0;
  unsigned write_pos = 0, read_pos = 0;
  std::uint16_t count = 0;
  std::uint8_t last_modem_status = 0, last_line_status = 0;
  bool send_stalled = false;  // the last wait for the line ran out
};

thread_local PortState port;

unsigned next_pos(unsigned pos) { return pos + 1 >= port.ring_size ? 0 : pos + 1; }

void port_interrupt() {
  pc::Machine& m = pc::this_pc();
  std::uint8_t id = m.in(port.interrupt_id);
  while ((id & kNothingPending) == 0) {
    switch (id & 0x07) {
      case kModemStatusCause:
        port.last_modem_status = m.in(port.modem_status);
        break;
      case kTransmitterCause:
        m.out(port.interrupt_enable, kEnabledCauses);
        break;
      case kReceivedCause:
        port.ring[port.write_pos] = m.in(port.data);
        port.write_pos = next_pos(port.write_pos);
        if (port.write_pos == port.read_pos) {
          // Full: the oldest byte makes room and the count stays.
          port.read_pos = next_pos(port.read_pos);
        } else {
          ++port.count;
        }
        break;
      case kLineStatusCause:
        port.last_line_status = m.in(port.line_status);
        break;
    }
    id = m.in(port.interrupt_id);
  }
  m.out(kPicCommand, kEndOfInterrupt);
}

std::uint16_t divisor_for(unsigned baud) {
  switch (baud) {
    case 110: return 0x0417;
    case 300: return 0x0180;
    case 600: return 0x00C0;
    case 1200: return 0x0060;
    case 2400: return 0x0030;
    case 4800: return 0x0018;
    case 9600: return 0x000C;
    case 19200: return 0x0006;
    default: return 0x0060;
  }
}

std::uint8_t line_control_for(unsigned baud, int data_bits, int parity) {
  std::uint8_t value = baud < 300 ? kTwoStopBits : 0;
  switch (data_bits) {
    case 6: value |= 0x01; break;
    case 7: value |= 0x02; break;
    case 8: value |= 0x03; break;
    default: break;  // 5 bits
  }
  if (parity == kParityEven) value |= 0x18;
  if (parity == kParityOdd) value |= 0x08;
  return value;
}

// The line status read comes first: as a PC access it lets a modem status
// interrupt that is due bring last_modem_status up to date.
bool line_ready() {
  const std::uint8_t line = pc::this_pc().in(port.line_status);
  return (line & pc::lsr::kThrEmpty) && (port.last_modem_status & pc::modem::kCts);
}

// Waits a little without spinning: an interrupt (CTS changing, a byte
// arriving) ends the wait early unless a key already waits in the buffer,
// which would end every idle wait at once.
void pause_for(pc::Micros us) {
  pc::Machine& m = pc::this_pc();
  if (m.keyboard().buffered() > 0) {
    m.delay_ms(static_cast<unsigned>(std::max<pc::Micros>(1, us / 1000)));
  } else {
    m.idle_until(m.clock().now() + us);
  }
}

bool wait_until_line_ready() {
  pc::Clock& clock = pc::this_pc().clock();
  const pc::Micros deadline = clock.now() + static_cast<pc::Micros>(kSendReadyTimeoutMs) * 1000;
  constexpr pc::Micros kLongestPause = 50'000;
  pc::Micros pause = 1'000;
  while (!line_ready()) {
    const pc::Micros left = deadline - clock.now();
    if (left <= 0) return false;
    pause_for(std::min(pause, left));
    pause = std::min(pause * 2, kLongestPause);
  }
  return true;
}

}  // namespace

bool port_open(int port_index, unsigned baud, int data_bits, int parity, unsigned ring_size) {
  if (port_index < 0 || port_index >= kPortCount) return false;
  if (port.open) port_close();
  pc::Machine& m = pc::this_pc();

  const PortTableEntry& entry = kPortTable[port_index];
  port.base = entry.base;
  port.data = entry.base + reg::kData;
  port.interrupt_enable = entry.base + reg::kInterruptEnable;
  port.interrupt_id = entry.base + reg::kInterruptId;
  port.line_control = entry.base + reg::kLineControl;
  port.modem_control = entry.base + reg::kModemControl;
  port.line_status = entry.base + reg::kLineStatus;
  port.modem_status = entry.base + reg::kModemStatus;
  port.irq = entry.irq;
  port.irq_bit = static_cast<std::uint8_t>(1u << entry.irq);
  port.irq_clear = static_cast<std::uint8_t>(~port.irq_bit);
  port.vector = entry.vector;

  port.ring = static_cast<std::uint8_t*>(m.heap().allocate(ring_size));
  if (!port.ring) {
    m.con().write(kRingMemoryMessage);
    m.exit(0);
  }
  port.ring_size = ring_size;
  port.write_pos = port.read_pos = 0;
  port.count = 0;
  port.send_stalled = false;

  port.saved_vector = m.vector(port.vector);
  m.set_vector(port.vector, port_interrupt);
  port.open = true;
  port_set_params(baud, data_bits, parity);
  return true;
}

void port_set_params(unsigned baud, int data_bits, int parity) {
  if (!port.open) return;
  pc::Machine& m = pc::this_pc();
  const std::uint16_t divisor = divisor_for(baud);
  m.out(port.line_control, kDivisorAccess);
  m.out(port.interrupt_enable, static_cast<std::uint8_t>(divisor >> 8));
  m.out(port.data, static_cast<std::uint8_t>(divisor));
  m.out(port.line_control, line_control_for(baud, data_bits, parity));

  // Clear whatever is pending.
  m.in(port.data);
  m.in(port.line_status);
  port.last_modem_status = m.in(port.modem_status);

  m.out(port.modem_control, kDtrRtsOut2);
  m.out(kPicMask, m.in(kPicMask) & port.irq_clear);
  m.out(port.interrupt_enable, kEnabledCauses);
}

void port_close() {
  if (!port.open) return;
  pc::Machine& m = pc::this_pc();
  m.out(port.interrupt_enable, 0);
  m.out(kPicMask, m.in(kPicMask) | port.irq_bit);
  m.out(port.modem_control, 0);
  m.set_vector(port.vector, port.saved_vector);
  m.heap().release(port.ring);
  port = PortState{};
}

std::uint16_t port_count() { return port.count; }

std::uint8_t port_get_byte() {
  // The handler moves the read position too when the ring overflows, and
  // counts up: both updates happen with interrupts held back.
  pc::InterruptGuard guard;
  if (!port.open || port.read_pos == port.write_pos) return 0;
  const std::uint8_t byte = port.ring[port.read_pos];
  port.read_pos = next_pos(port.read_pos);
  --port.count;
  return byte;
}

bool send_byte(std::uint8_t byte) {
  if (!port.open) return false;
  if (!line_ready()) {
    if (port.send_stalled || !wait_until_line_ready()) {
      port.send_stalled = true;
      return false;
    }
  }
  port.send_stalled = false;
  pc::this_pc().out(port.data, byte);
  return true;
}

bool send_text(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (!send_byte(static_cast<std::uint8_t>(*p))) return false;
  }
  return true;
}

}  // namespace winlib
