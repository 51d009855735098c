// COM ports on a network serial server: Debian's ser2net on loopback in
// front of a pty whose master the test holds (the TNC's side).
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "host/serial/net_line.h"
#include "tests/host/serial/host_support.h"
#include "tests/host/serial/ser2net.h"
#include "tests/host/serial/wired_pc.h"

namespace {

using namespace std::chrono_literals;
using host::serial::NetEndpoint;
using host::serial::NetLine;
using serial_test::eventually;
using serial_test::handler_log;
using serial_test::Programmed;
using serial_test::PtyPair;
using serial_test::Ser2net;
using serial_test::termios_of;

struct EndpointCase {
  const char* text;
  bool com_port;
  const char* host;
  const char* port;
  const char* error;  // part of it; empty when the text is good
};

TEST(NetEndpoints, ParseOrSayWhatIsWrong) {
  const EndpointCase cases[] = {
      {"tcp:tnc.local:4001", false, "tnc.local", "4001", ""},
      {"rfc2217://localhost:2217", true, "localhost", "2217", ""},
      {"rfc2217://[::1]:2217", true, "::1", "2217", ""},
      {"tcp:192.168.1.20:65535", false, "192.168.1.20", "65535", ""},
      {"rfc2217:localhost:2217", true, "", "", "rfc2217://HOST:PORT"},
      {"tcp:localhost", false, "", "", "HOST:PORT"},
      {"tcp::4001", false, "", "", "HOST:PORT"},
      {"tcp:host:0", false, "", "", "1 to 65535"},
      {"tcp:host:65536", false, "", "", "1 to 65535"},
      {"tcp:host:telnet", false, "", "", "1 to 65535"},
      {"rfc2217://[]:2217", true, "", "", "HOST:PORT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(host::serial::is_net_endpoint(c.text));
    NetEndpoint e;
    const std::string error = host::serial::parse_net_endpoint(c.text, e);
    if (*c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(e.com_port, c.com_port);
    EXPECT_EQ(e.host, c.host);
    EXPECT_EQ(e.port, c.port);
  }
  EXPECT_FALSE(host::serial::is_net_endpoint("/dev/ttyUSB0"));
}

TEST(NetEndpoints, AServerThatIsNotThereIsAClearError) {
  NetEndpoint e;
  ASSERT_EQ(host::serial::parse_net_endpoint("rfc2217://127.0.0.1:" + std::to_string(serial_test::free_tcp_port()), e), "");
  std::string error;
  EXPECT_FALSE(NetLine::open({.name = "COM3", .endpoint = e}, error));
  EXPECT_NE(error.find("COM3: 127.0.0.1:"), std::string::npos) << error;
  EXPECT_NE(error.find("refused"), std::string::npos) << error;
}

// ser2net in front of the pty, the network line behind COM1 of a headless PC.
struct NetFixture : ::testing::Test, serial_test::WiredPc {
  std::unique_ptr<PtyPair> device = std::make_unique<PtyPair>();
  std::unique_ptr<Ser2net> server;
  std::unique_ptr<NetLine> line;
  serial_test::NoticeLog notices;

  void open(Ser2net::Accepter accepter) {
    ASSERT_FALSE(device->slave.empty());
    termios raw = termios_of(device->master);
    cfmakeraw(&raw);
    tcsetattr(device->master, TCSANOW, &raw);  // no echo before ser2net has it
    server = std::make_unique<Ser2net>(device->slave, accepter);
    ASSERT_TRUE(server->start()) << "ser2net did not listen";
    NetEndpoint endpoint;
    ASSERT_EQ(host::serial::parse_net_endpoint(server->url(), endpoint), "");
    std::string error;
    // Back for good soon, so that a test sees the return told.
    line = NetLine::open({.name = "COM1", .endpoint = endpoint, .reconnect = {.settled = 200ms}}, error);
    ASSERT_TRUE(line) << error;
    wire(line.get());
  }
  void TearDown() override {
    unwire();
    line.reset();
    server.reset();
  }
};

const Programmed k4800TwoStop{"b4800_two_stop", 24, 0x07, B4800, true, false};

class SettingsOverTheNetwork : public NetFixture, public ::testing::WithParamInterface<Programmed> {};

TEST_P(SettingsOverTheNetwork, ReachTheDevice) {
  const Programmed p = GetParam();
  open(Ser2net::Accepter::ComPort);
  run([&] {
    serial_test::open_port({.divisor = p.divisor, .line_control = p.line_control});
    return 0;
  });
  ASSERT_EQ(pc.join(), 0);
  EXPECT_TRUE(eventually([&] { return serial_test::shows_setting(termios_of(device->master), p); }));
  EXPECT_EQ(termios_of(device->master).c_cflag & CSIZE, static_cast<tcflag_t>(CS8));  // what a pty keeps
}

INSTANTIATE_TEST_SUITE_P(
    Ser2net, SettingsOverTheNetwork,
    ::testing::Values(k4800TwoStop,
                      Programmed{"b19200_8n1", 6, 0x03, B19200, false, false},
                      Programmed{"b1200_7o1", 96, 0x0A, B1200, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

class BytesOverTheNetwork : public NetFixture, public ::testing::WithParamInterface<Ser2net::Accepter> {};

TEST_P(BytesOverTheNetwork, EveryValuePassesBothWays) {
  open(GetParam());
  const std::string all = serial_test::every_byte_value();
  std::string got;
  run([&] {
    serial_test::open_port({});
    serial_test::send_polled(all + all);
    serial_test::wait_received(all.size() * 2);
    got = handler_log().received;
    return 0;
  });
  EXPECT_EQ(serial_test::read_exactly(device->master, all.size() * 2), all + all);
  ASSERT_EQ(write(device->master, all.data(), all.size()), 256);
  ASSERT_EQ(write(device->master, all.data(), all.size()), 256);
  ASSERT_EQ(pc.join(10s), 0);
  EXPECT_EQ(got, all + all);
}

INSTANTIATE_TEST_SUITE_P(Ser2net, BytesOverTheNetwork,
                         ::testing::Values(Ser2net::Accepter::ComPort, Ser2net::Accepter::Raw),
                         [](const auto& info) { return info.param == Ser2net::Accepter::ComPort ? "rfc2217" : "raw_tcp"; });

TEST_F(NetFixture, AKilledServerIsSurvivedAndRejoined) {
  open(Ser2net::Accepter::ComPort);
  std::atomic<int> stage{0};
  std::string got;
  std::uint8_t msr_gone = 0xFF;
  run([&] {
    auto& m = pc::this_pc();
    serial_test::open_port({.divisor = k4800TwoStop.divisor, .line_control = k4800TwoStop.line_control});
    serial_test::wait_received(3);
    serial_test::send_polled("ONE");
    stage = 1;
    while (stage != 2) m.idle();
    m.in(0x3DA);  // an access: the UART looks at the line
    msr_gone = handler_log().last_msr;
    serial_test::send_polled("into nothing");  // must neither block nor crash
    stage = 3;
    serial_test::wait_received(6);
    got = handler_log().received;
    serial_test::send_polled("TWO");
    return 0;
  });

  ASSERT_TRUE(eventually([&] { return serial_test::shows_setting(termios_of(device->master), k4800TwoStop); }));
  ASSERT_EQ(write(device->master, "one", 3), 3);
  EXPECT_EQ(serial_test::read_exactly(device->master, 3), "ONE");
  ASSERT_TRUE(eventually([&] { return stage == 1; }));

  server->kill_now();
  ASSERT_TRUE(eventually([&] { return !line->present(); }));
  // The device forgets; the line must set it up again.
  termios t = termios_of(device->master);
  cfsetospeed(&t, B9600);
  cfsetispeed(&t, B9600);
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  tcsetattr(device->master, TCSANOW, &t);
  stage = 2;
  pc.machine().wake();
  ASSERT_TRUE(eventually([&] { return stage == 3; }));

  ASSERT_TRUE(server->start());
  ASSERT_TRUE(eventually([&] { return line->present(); }, 15s));
  ASSERT_TRUE(eventually([&] { return serial_test::shows_setting(termios_of(device->master), k4800TwoStop); }));
  ASSERT_EQ(write(device->master, "two", 3), 3);
  ASSERT_EQ(pc.join(10s), 0);

  EXPECT_EQ(got, "onetwo");
  EXPECT_EQ(msr_gone & 0xF0, 0);  // CTS, DSR and CD gone with the server
  EXPECT_EQ(notices.count("went away"), 1);
  EXPECT_TRUE(eventually([&] { return notices.count("is back") == 1; }));
  // Only what was sent after the return, once: nothing of the time between.
  EXPECT_EQ(serial_test::read_exactly(device->master, 4, 500ms), "TWO");
}

TEST_F(NetFixture, NothingIsReadWhileRtsIsDown) {
  open(Ser2net::Accepter::ComPort);
  constexpr std::size_t kLimit = 32 << 20;  // a writer never held off gives up here
  const std::string data = serial_test::byte_pattern(kLimit);
  std::atomic<std::size_t> expected{SIZE_MAX};
  std::string got;
  std::atomic<bool> opened{false};
  run([&] {
    serial_test::open_port({.modem_control = 0x09});  // DTR and OUT2; RTS low
    opened = true;
    while (handler_log().received.size() < expected.load()) pc::this_pc().idle();
    got = handler_log().received;
    return 0;
  });
  ASSERT_TRUE(eventually([&] { return opened.load(); }));

  // The TNC writes until the pty, ser2net and TCP are full: it is held off.
  const std::optional<std::size_t> written = serial_test::write_until_held_off(device->master, data, 65536, 300ms);
  ASSERT_TRUE(written);
  ASSERT_LT(*written, kLimit) << "the writer was never held off";

  // RTS up: the data flows again from its start (the first part is enough
  // to see that; every byte of a transfer is checked elsewhere).
  std::atomic<std::size_t> before_rts{SIZE_MAX};
  expected = std::min<std::size_t>(*written, 512 * 1024);
  pc.machine().post([&] {
    before_rts = handler_log().received.size();
    pc::this_pc().out(0x3FC, 0x0B);
  });
  EXPECT_EQ(pc.join(30s), 0);
  EXPECT_EQ(before_rts.load(), 0u);
  ASSERT_GE(got.size(), expected.load());
  EXPECT_TRUE(got == data.substr(0, got.size())) << "received bytes differ";
}

}  // namespace
