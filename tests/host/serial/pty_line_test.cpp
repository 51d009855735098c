#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "host/serial/pty_line.h"
#include "tests/host/serial/host_support.h"
#include "tests/host/serial/wired_pc.h"

namespace {

using namespace std::chrono_literals;
using serial_test::eventually;
using serial_test::handler_log;
using serial_test::Programmed;

struct PtyFixture : ::testing::Test, serial_test::WiredPc {
  std::unique_ptr<host::serial::PtyLine> line;
  int peer = -1;  // the TNC side

  void SetUp() override {
    std::string error;
    line = host::serial::PtyLine::create("COM1", error);
    ASSERT_TRUE(line) << error;
    wire(line.get());
    peer = open(line->path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peer, 0);
  }
  void TearDown() override {
    unwire();
    line.reset();
    if (peer >= 0) close(peer);
  }
};

class PtyReadBack : public PtyFixture, public ::testing::WithParamInterface<Programmed> {};

TEST_P(PtyReadBack, SpeedStopBitsAndOddParityStick) {
  const Programmed p = GetParam();
  run([&] {
    serial_test::open_port({.divisor = p.divisor, .line_control = p.line_control});
    return 0;
  });
  ASSERT_EQ(pc.join(), 0);
  // The port starts at 9600 8N1; wait for the whole programmed state.
  EXPECT_TRUE(eventually([&] { return serial_test::shows_setting(serial_test::termios_of(peer), p); }));
  const termios t = serial_test::termios_of(peer);
  // What a pty cannot keep.
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & PARENB, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pty, PtyReadBack,
                         ::testing::Values(Programmed{"b4800_8n1", 24, 0x03, B4800, false, false},
                                           Programmed{"b9600_two_stop", 12, 0x07, B9600, true, false},
                                           Programmed{"divisor6_19200", 6, 0x03, B19200, false, false},
                                           Programmed{"b1200_7o1", 96, 0x0A, B1200, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PtyFixture, PeerHeldOffWhileRtsLowLosesNothing) {
  constexpr std::size_t kTotal = 100 * 1024;
  const std::string data = serial_test::byte_pattern(kTotal);

  std::string got;
  run(serial_test::receiving(kTotal, got, {.modem_control = 0x09}));  // DTR and OUT2; RTS low

  // The peer writes until the kernel stops it (and it stays stopped for a
  // moment, not just slow): nothing is read meanwhile.
  const std::optional<std::size_t> held = serial_test::write_until_held_off(peer, data, 4096, 200ms);
  ASSERT_TRUE(held);
  std::size_t written = *held;
  EXPECT_LT(written, kTotal) << "the peer was never held off";

  std::atomic<std::size_t> before_rts{SIZE_MAX};
  pc.machine().post([&] {
    before_rts = handler_log().received.size();
    pc::this_pc().out(0x3FC, 0x0B);
  });
  std::thread writer([&] {
    while (written < kTotal) {
      pollfd p = {peer, POLLOUT, 0};
      poll(&p, 1, 1000);
      const ssize_t n = write(peer, data.data() + written, kTotal - written);
      if (n > 0) written += static_cast<std::size_t>(n);
    }
  });
  EXPECT_EQ(pc.join(20s), 0);
  writer.join();
  EXPECT_EQ(before_rts.load(), 0u);
  ASSERT_EQ(got.size(), kTotal);
  EXPECT_TRUE(got == data) << "received bytes differ";
}

TEST_F(PtyFixture, SendingWaitsForAPeerThatDoesNotRead) {
  constexpr std::size_t kTotal = 200 * 1024;  // far more than the pty holds
  const std::string data = serial_test::byte_pattern(kTotal);
  run([&] {
    serial_test::open_port({});
    serial_test::send_polled(data);  // each byte once the holding register is empty
    return 0;
  });
  // The pty fills and stays full while the peer reads nothing.
  ASSERT_TRUE(eventually([&] { return serial_test::unread(peer) >= 4000; }));  // of the 4095 it holds
  EXPECT_FALSE(pc.finished());
  const std::string got = serial_test::read_exactly(peer, kTotal, 20s);
  ASSERT_EQ(got.size(), kTotal);
  EXPECT_TRUE(got == data);
  EXPECT_EQ(pc.join(), 0);
}

TEST_F(PtyFixture, SendsEveryByteAndShowsModemLinesAsserted) {
  std::string text = "hello";
  text.push_back('\xFF');
  text.push_back('\0');
  text.push_back('\n');
  std::uint8_t msr = 0;
  run([&] {
    serial_test::open_port({});
    msr = pc::this_pc().in(0x3FE);
    serial_test::send_polled(text);
    return 0;
  });
  ASSERT_EQ(pc.join(), 0);
  EXPECT_EQ(msr & 0xF0, 0xB0);  // CTS, DSR, CD
  EXPECT_EQ(serial_test::read_exactly(peer, text.size()), text);
}

TEST_F(PtyFixture, ReceivesEveryByteValue) {
  const std::string all = serial_test::every_byte_value();
  std::string got;
  run(serial_test::receiving(all.size(), got));
  ASSERT_EQ(write(peer, all.data(), all.size()), 256);
  ASSERT_EQ(pc.join(), 0);
  EXPECT_EQ(got, all);
}

}  // namespace
