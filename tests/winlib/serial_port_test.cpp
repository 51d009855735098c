#include "winlib/serial_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/winlib/fake_uart.h"
#include "tests/winlib/program.h"

namespace {

using headless::HeadlessPc;
using winlib_test::FakeUart;
using winlib_test::run_program;

constexpr unsigned kRing = 5120;

void irq_seen() { pc::this_pc().in(0x3DA); }  // any access delivers what is due

TEST(SerialPort, FullRingKeepsTheLast5119Bytes) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x3F8, 4);
  std::uint16_t count = 0;
  std::vector<std::uint8_t> got;
  run_program(pc, [&] {
    winlib::port_open(0, 4800, 8, winlib::kParityNone, kRing);
    for (unsigned i = 0; i < kRing; ++i) {
      uart.receive(static_cast<std::uint8_t>(i % 251));
      irq_seen();
    }
    count = winlib::port_count();
    while (winlib::port_count() > 0) got.push_back(winlib::port_get_byte());
    got.push_back(winlib::port_get_byte());  // empty: 0
    winlib::port_close();
  });
  EXPECT_EQ(count, 5119);
  ASSERT_EQ(got.size(), 5120u);
  for (unsigned i = 0; i < 5119; ++i) ASSERT_EQ(got[i], (i + 1) % 251) << i;
  EXPECT_EQ(got.back(), 0);
}

TEST(SerialPort, RingWrapsAndCountsAfterAnOverflow) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x2F8, 3);
  std::string got;
  std::uint16_t count = 0;
  run_program(pc, [&] {
    winlib::port_open(1, 9600, 8, winlib::kParityNone, 4);  // holds 3
    for (char c : std::string("abcde")) {
      uart.receive(static_cast<std::uint8_t>(c));
      irq_seen();
    }
    count = winlib::port_count();
    got += static_cast<char>(winlib::port_get_byte());
    uart.receive('f');
    irq_seen();
    while (winlib::port_count() > 0) got += static_cast<char>(winlib::port_get_byte());
  });
  EXPECT_EQ(count, 3);
  EXPECT_EQ(got, "cdef");
}

TEST(SerialPort, DivisorAndLineControl) {
  struct Case {
    unsigned baud;
    int bits, parity;
    std::uint16_t divisor;
    std::uint8_t line_control;
  };
  const Case cases[] = {
      {110, 8, winlib::kParityNone, 0x0417, 0x07},  // two stop bits below 300
      {150, 8, winlib::kParityNone, 0x0060, 0x07},  // taken as 1200, but the stop bits follow the rate
      {300, 7, winlib::kParityEven, 0x0180, 0x1A},
      {600, 6, winlib::kParityOdd, 0x00C0, 0x09},
      {1200, 5, winlib::kParityNone, 0x0060, 0x00},
      {2400, 8, winlib::kParityNone, 0x0030, 0x03},
      {4800, 8, winlib::kParityNone, 0x0018, 0x03},
      {9600, 7, winlib::kParityOdd, 0x000C, 0x0A},
      {19200, 8, winlib::kParityEven, 0x0006, 0x1B},
      {38400, 8, winlib::kParityNone, 0x0060, 0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    HeadlessPc pc;
    FakeUart uart(pc.machine(), 0x3E8, 4);
    run_program(pc, [&] { winlib::port_open(2, c.baud, c.bits, c.parity, kRing); });
    EXPECT_EQ(uart.divisor(), c.divisor);
    EXPECT_EQ(uart.line_control(), c.line_control);
  }
}

TEST(SerialPort, SetParamsUnmasksTheIrqAndRaisesTheLines) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x2E8, 3);
  std::uint8_t mask_before = 0, mask_after = 0;
  run_program(pc, [&] {
    auto& m = pc::this_pc();
    winlib::port_open(3, 1200, 8, winlib::kParityNone, kRing);
    m.out(0x21, m.in(0x21) | 0x08);
    mask_before = m.in(0x21);
    winlib::port_set_params(2400, 7, winlib::kParityEven);
    mask_after = m.in(0x21);
  });
  EXPECT_EQ(mask_before & 0x08, 0x08);
  EXPECT_EQ(mask_after & 0x08, 0);
  EXPECT_EQ(mask_after & 0x10, 0x10);  // IRQ 4 is left alone
  EXPECT_EQ(uart.modem_control(), 0x0B);
  EXPECT_EQ(uart.interrupt_enable(), 0x0D);
  EXPECT_EQ(uart.divisor(), 0x0030);
  EXPECT_EQ(uart.line_control(), 0x1A);
}

thread_local int other_handler_calls = 0;
void other_handler() {
  ++other_handler_calls;
  pc::this_pc().out(0x20, 0x20);
}

TEST(SerialPort, CloseUndoesOpen) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x3F8, 4);
  std::size_t free_before = 0, free_open = 0, free_after = 0;
  std::uint8_t mask_after = 0;
  bool restored = false;
  run_program(pc, [&] {
    auto& m = pc::this_pc();
    m.set_vector(0x0C, other_handler);
    free_before = m.heap().total_free();
    winlib::port_open(0, 4800, 8, winlib::kParityNone, kRing);
    free_open = m.heap().total_free();
    winlib::port_close();
    free_after = m.heap().total_free();
    mask_after = m.in(0x21);
    restored = m.vector(0x0C) == other_handler;
  });
  EXPECT_EQ(free_before - free_open, kRing);
  EXPECT_EQ(free_after, free_before);
  EXPECT_EQ(mask_after & 0x10, 0x10);
  EXPECT_EQ(uart.interrupt_enable(), 0);
  EXPECT_EQ(uart.modem_control(), 0);
  EXPECT_TRUE(restored);
}

TEST(SerialPort, LineStatusAndModemStatusInterruptsAreServed) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x3F8, 4);
  std::string got;
  run_program(pc, [&] {
    winlib::port_open(0, 4800, 8, winlib::kParityNone, kRing);
    {
      pc::InterruptGuard guard;
      uart.receive('x');
      uart.receive('y');  // overruns the x: a line status interrupt too
      uart.set_cts(true);
      irq_seen();
    }
    uart.receive('z');
    irq_seen();
    while (winlib::port_count() > 0) got += static_cast<char>(winlib::port_get_byte());
  });
  EXPECT_EQ(got, "yz");
}

TEST(SerialPort, NoMemoryForTheRingEndsTheProgram) {
  HeadlessPc pc({.heap_bytes = 4096});
  FakeUart uart(pc.machine(), 0x3F8, 4);
  bool returned = false;
  const int code = run_program(pc, [&] {
    winlib::port_open(0, 4800, 8, winlib::kParityNone, kRing);
    returned = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(returned);
  EXPECT_EQ(pc.row(1).substr(0, 34), "Out of memory allocating rx buffer");
  EXPECT_EQ(uart.modem_control(), 0);  // the UART was never programmed
}

TEST(SerialPort, UnknownPortIndexOpensNothing) {
  HeadlessPc pc;
  bool opened = true, sent = true;
  run_program(pc, [&] {
    opened = winlib::port_open(4, 4800, 8, winlib::kParityNone, kRing);
    sent = winlib::send_byte('a');
  });
  EXPECT_FALSE(opened);
  EXPECT_FALSE(sent);
}

// The TNC's CTS and the UART's transmitter, with times on the virtual clock.
class Sending : public ::testing::Test {
 protected:
  Sending() : uart_(pc_.machine(), 0x3F8, 4) {}

  // Changes CTS at the virtual time at, on the machine's thread.
  void cts_at(pc::Micros at, bool on) {
    pc_.clock().schedule(at, [this, on] { pc_.machine().post([this, on] { uart_.set_cts(on); }); });
  }
  std::string sent() const { return {uart_.sent().begin(), uart_.sent().end()}; }

  HeadlessPc pc_;
  FakeUart uart_;
};

TEST_F(Sending, WaitsForCtsAndTheTransmitter) {
  pc::Micros sent_at = -1, text_done_at = -1;
  bool ok = false, text_ok = false;
  cts_at(pc_.clock().now() + 2'000'000, true);
  run_program(pc_, [&] {
    auto& m = pc::this_pc();
    const pc::Micros start = m.clock().now();
    winlib::port_open(0, 4800, 8, winlib::kParityNone, kRing);
    ok = winlib::send_byte('A');
    sent_at = m.clock().now() - start;
    uart_.set_transmitter_busy(true);
    m.clock().schedule(m.clock().now() + 500'000,
                       [&m, this] { m.post([this] { uart_.set_transmitter_busy(false); }); });
    text_ok = winlib::send_text("BC");
    text_done_at = m.clock().now() - start;
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(text_ok);
  EXPECT_EQ(sent(), "ABC");
  EXPECT_GE(sent_at, 2'000'000);
  EXPECT_LT(sent_at, 2'100'000);
  EXPECT_GE(text_done_at - sent_at, 500'000);
  EXPECT_LT(text_done_at - sent_at, 600'000);
}

TEST_F(Sending, GivesUpWhenTheTncNeverBecomesReady) {
  bool first = true, second = true, third = false;
  pc::Micros first_took = 0, second_took = -1;
  run_program(pc_, [&] {
    auto& m = pc::this_pc();
    winlib::port_open(0, 4800, 8, winlib::kParityNone, kRing);
    pc::Micros t = m.clock().now();
    first = winlib::send_text("lost");
    first_took = m.clock().now() - t;
    t = m.clock().now();
    second = winlib::send_byte('x');  // the line is known dead: no second wait
    second_took = m.clock().now() - t;
    uart_.set_cts(true);
    third = winlib::send_byte('y');
  });
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(third);
  EXPECT_GE(first_took, winlib::kSendReadyTimeoutMs * 1000LL);
  EXPECT_LT(first_took, winlib::kSendReadyTimeoutMs * 1000LL + 100'000);
  EXPECT_EQ(second_took, 0);
  EXPECT_EQ(sent(), "y");
}

TEST_F(Sending, AKeyWaitingDoesNotTurnTheWaitIntoASpin) {
  cts_at(pc_.clock().now() + 1'000'000, true);
  pc_.key(pc::scan::typed('k'));
  bool ok = false;
  run_program(pc_, [&] {
    winlib::port_open(0, 4800, 8, winlib::kParityNone, kRing);
    ok = winlib::send_byte('A');
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(sent(), "A");
  EXPECT_EQ(pc_.machine().keyboard().buffered(), 1);  // the key is the program's, untouched
}

}  // namespace
