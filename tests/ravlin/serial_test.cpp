// The serial driver against a scripted 8250: the ring and its RTS marks, the
// line settings, the interrupt wiring, the CTS waits and the ways out.
#include <gtest/gtest.h>

#include <atomic>

#include "pc/console.h"
#include "terminal/screen/screen.h"
#include "terminal/serial/serial.h"
#include "tests/ravlin/fakes.h"
#include "tests/support/headless.h"

namespace {

using headless::HeadlessPc;
using ravlin_test::FakeUart;

constexpr std::uint8_t kRtsUp = 0x0B, kRtsDown = 0x08;

void OpenDriver(std::uint8_t port = 3) {
  screen::ScreenInit();
  serial::SerialInit();
  serial::Serial().driver.port = port;
  serial::SerialOpen();
  serial::SerialRtsOn();
}

// Waits (idly) until the ring holds n bytes.
void AwaitCount(std::uint16_t n) {
  while (serial::Serial().count < n) pc::this_pc().idle();
}

TEST(SerialRing, RtsFallsAfterThe4901stByteAndRisesBelow1000) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x3E8, 4);
  std::atomic<int> phase{0};
  std::uint8_t after4900 = 0, after4901 = 0, at1000 = 0, at999 = 0;
  std::string first;
  pc.start([&] {
    OpenDriver();
    EXPECT_FALSE(serial::RxAvailable());
    phase = 1;
    AwaitCount(4900);
    after4900 = uart.modem_control();
    AwaitCount(4901);
    after4901 = uart.modem_control();
    while (serial::Serial().count > 1000) first += static_cast<char>(serial::RxGetByte());
    at1000 = uart.modem_control();
    first += static_cast<char>(serial::RxGetByte());
    at999 = uart.modem_control();
    while (serial::RxAvailable()) first += static_cast<char>(serial::RxGetByte());
    return 0;
  });
  pc.settle();
  std::string data;
  for (int i = 0; i < 4901; ++i) data += static_cast<char>('A' + i % 26);
  uart.receive(data);
  EXPECT_EQ(pc.join(), 0);
  EXPECT_EQ(after4900, kRtsUp);
  EXPECT_EQ(after4901, kRtsDown);
  EXPECT_EQ(at1000, kRtsDown);
  EXPECT_EQ(at999, kRtsUp);
  EXPECT_EQ(first, data);
}

TEST(SerialRing, AFullRingKeepsItsDataAndCountsTheDroppedBytes) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x3E8, 4);
  std::string got;
  std::uint32_t drops = 0;
  std::uint16_t overruns = 0;
  pc.start([&] {
    OpenDriver();
    AwaitCount(serial::kRingSize);
    // Let the rest of the flood arrive too.
    for (int i = 0; i < 20; ++i) pc::this_pc().idle();
    drops = serial::Serial().ringDrops;
    overruns = serial::Serial().errors.overrun;
    while (serial::RxAvailable()) got += static_cast<char>(serial::RxGetByte());
    return 0;
  });
  pc.settle();
  std::string data;
  for (int i = 0; i < serial::kRingSize + 10; ++i) data += static_cast<char>('a' + i % 26);
  uart.receive(data);
  pc.run_for(30'000'000);
  pc.join();
  EXPECT_EQ(got, data.substr(0, serial::kRingSize));
  EXPECT_EQ(drops, 10u);
  EXPECT_EQ(overruns, 10u);
}

TEST(SerialLine, DivisorsAndLineControlValues) {
  EXPECT_EQ(serial::DivisorFor(19200), 6);
  EXPECT_EQ(serial::DivisorFor(110), 1047);
  EXPECT_EQ(serial::DivisorFor(600), 96);
  EXPECT_EQ(serial::LineControlFor(2, 7, 2), 0x0E);
  EXPECT_EQ(serial::LineControlFor(1, 8, 1), 0x1B);
  EXPECT_EQ(serial::LineControlFor(1, 5, 0), 0x00);

  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x3E8, 4);
  pc.start([&] {
    OpenDriver();
    EXPECT_EQ(uart.divisor(), 24);  // the built-in 4800 baud
    EXPECT_EQ(uart.line_control(), 0x03);
    serial::SerialSetLine(19200, 2, 7, 2);
    return 0;
  });
  pc.join();
  EXPECT_EQ(uart.divisor(), 6);
  EXPECT_EQ(uart.line_control(), 0x0E);
}

struct WiringCase {
  std::uint8_t port;
  std::uint16_t base;
  int irq;
  std::uint8_t vector;
};

class SerialWiring : public ::testing::TestWithParam<WiringCase> {};

TEST_P(SerialWiring, VectorAndMaskFollowTheBase) {
  const WiringCase c = GetParam();
  HeadlessPc pc;
  FakeUart uart(pc.machine(), c.base, c.irq);
  std::uint8_t mask_open = 0, mask_closed = 0, mask_before = 0;
  bool handler_set = false, vector_restored = false;
  std::string got;
  pc.start([&] {
    mask_before = pc::this_pc().pic().mask();
    OpenDriver(c.port);
    EXPECT_EQ(serial::Serial().base, c.base);
    handler_set = pc::this_pc().vector(c.vector) != nullptr;
    mask_open = pc::this_pc().pic().mask();
    AwaitCount(2);
    while (serial::RxAvailable()) got += static_cast<char>(serial::RxGetByte());
    serial::SerialClose();
    vector_restored = pc::this_pc().vector(c.vector) == nullptr;
    mask_closed = pc::this_pc().pic().mask();
    return 0;
  });
  pc.settle();
  uart.receive("ok");
  pc.join();
  EXPECT_TRUE(handler_set);
  EXPECT_EQ(mask_open & (1 << c.irq), 0);
  EXPECT_EQ(got, "ok");
  EXPECT_TRUE(vector_restored);
  EXPECT_EQ(mask_closed, mask_before);
  EXPECT_EQ(uart.modem_control(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ports, SerialWiring,
                         ::testing::Values(WiringCase{2, 0x2F8, 3, 0x0B}, WiringCase{3, 0x3E8, 4, 0x0C},
                                           WiringCase{4, 0x2E8, 3, 0x0B}));

TEST(SerialClose, EveryWayOutLeavesThePortClosed) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x3E8, 4);
  pc.start([&] {
    OpenDriver();
    pc::this_pc().exit(5);  // a stop that does not pass SerialClose
    return 0;
  });
  EXPECT_EQ(pc.join(), 5);
  EXPECT_EQ(uart.modem_control(), 0);
  EXPECT_EQ(pc.machine().vector(0x0C), nullptr);
  EXPECT_NE(pc.machine().pic().mask() & 0x10, 0);
}

TEST(SerialSend, CtsLowShowsTheNoticeOnceAndNStopsTheWait) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x3E8, 4);
  uart.set_cts(false);
  std::atomic<bool> sent{false};
  bool continue_after = true;
  pc.start([&] {
    OpenDriver();
    serial::SendByteToTnc('x');
    sent = true;
    continue_after = serial::Serial().OperatorContinue;
    serial::SendByteToTnc('y');  // no wait any more after N
    return 0;
  });
  pc.run_for(5'000'000);
  EXPECT_FALSE(sent);
  EXPECT_EQ(pc.row(24).substr(22, 27), "   Waiting CTS from TNC    ");
  EXPECT_EQ(pc.attr(24, 23), 0x20);
  pc.key(pc::scan::typed('q'));
  pc.settle();
  EXPECT_NE(pc.screen().find("Operator Interrupt"), std::string::npos);
  EXPECT_EQ(pc.row(23).substr(21, 15), "Continue Y/N : ");
  pc.type("n");
  pc.join();
  EXPECT_TRUE(sent);
  EXPECT_FALSE(continue_after);
  EXPECT_EQ(uart.sent(), "xy");
  EXPECT_EQ(pc.row(24).substr(22, 27), std::string(27, ' '));
}

TEST(SerialSend, SilentWaitEndsWhenCtsComesBack) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x3E8, 4);
  uart.set_cts(false);
  pc.start([&] {
    OpenDriver();
    serial::TxSendString("hi");
    return 0;
  });
  pc.run_for(1'000'000);
  EXPECT_EQ(uart.sent(), "");
  uart.set_cts(true);
  pc.join();
  EXPECT_EQ(uart.sent(), "hi");
  EXPECT_EQ(pc.screen().find("Waiting CTS"), std::string::npos);
}

TEST(SerialSend, SilentWaitAsksTheOperatorAfterAFewSeconds) {
  HeadlessPc pc;
  FakeUart uart(pc.machine(), 0x3E8, 4);
  uart.set_cts(false);
  pc.start([&] {
    OpenDriver();
    serial::TxSendByte('k');
    return 0;
  });
  pc.run_for(1'000'000);
  EXPECT_EQ(pc.screen().find("Waiting CTS"), std::string::npos);
  pc.key(pc::scan::typed('a'));  // a key typed during the silent wait
  pc.run_for(serial::kSilentCtsWaitMs * 1000LL);
  EXPECT_NE(pc.screen().find("Continue Y/N"), std::string::npos);
  pc.type("y");
  pc.settle();
  EXPECT_EQ(uart.sent(), "");
  uart.set_cts(true);
  pc.join();
  EXPECT_EQ(uart.sent(), "k");
}

}  // namespace
