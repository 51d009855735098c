// The software-TNC backend against a scripted AGW server on loopback: the
// call registered, connects both ways, data with its outstanding-frame limit,
// disconnects, refusals, and a server that goes away and comes back.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "host/serial/agw_modem.h"
#include "host/serial/agw_protocol.h"
#include "host/serial/notices.h"
#include "tests/host/serial/host_support.h"
#include "tests/host/serial/modem_driver.h"

namespace {

using namespace std::chrono_literals;
namespace agw = host::serial::agw;

// One client at a time; frames it sends are kept in order.
class FakeAgwServer {
 public:
  FakeAgwServer() {
    listener_ = serial_test::listen_on_loopback(port_);
    thread_ = std::thread([this] { run(); });
  }
  ~FakeAgwServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    drop_client();
    thread_.join();
    ::close(listener_);
  }
  std::string port() const { return std::to_string(port_); }

  // The first frame of a kind from the client, and the ones before it.
  std::optional<agw::Frame> take(char kind) {
    std::lock_guard lock(mutex_);
    for (auto it = frames_.begin(); it != frames_.end(); ++it) {
      if (it->kind == kind) {
        agw::Frame f = *it;
        frames_.erase(frames_.begin(), it + 1);
        return f;
      }
    }
    return std::nullopt;
  }
  int count(char kind) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& f : frames_) n += f.kind == kind;
    return n;
  }
  void send(char kind, std::string from, std::string to, std::string text) {
    agw::Frame f;
    f.kind = kind;
    f.from = std::move(from);
    f.to = std::move(to);
    f.data.assign(text.begin(), text.end());
    const auto bytes = agw::encode(f);
    std::lock_guard lock(mutex_);
    if (client_ >= 0) [[maybe_unused]] auto n = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  void reply_outstanding(std::uint32_t n) {
    agw::Frame f;
    f.kind = 'Y';
    f.from = "QX2BBB";
    f.to = "QX1AAA";
    for (int i = 0; i < 4; ++i) f.data.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    const auto bytes = agw::encode(f);
    std::lock_guard lock(mutex_);
    if (client_ >= 0) [[maybe_unused]] auto k = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  void drop_client() {
    std::lock_guard lock(mutex_);
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
  }
  bool has_client() {
    std::lock_guard lock(mutex_);
    return client_ >= 0;
  }

 private:
  void run() {
    while (!stop_) {
      const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      {
        std::lock_guard lock(mutex_);
        client_ = c;
      }
      agw::Decoder decoder;
      std::uint8_t buf[4096];
      for (;;) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        decoder.feed(buf, static_cast<std::size_t>(n));
        std::lock_guard lock(mutex_);
        while (auto f = decoder.next()) frames_.push_back(std::move(*f));
      }
      std::lock_guard lock(mutex_);
      ::close(c);
      client_ = -1;
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::deque<agw::Frame> frames_;
  int client_ = -1;
  std::thread thread_;
};

// The modem as the serial line drives it.
class Modem : public serial_test::ModemDriver {
 public:
  // Back for good soon, so that a test sees the return told.
  Modem(const std::string& port, std::string call, std::shared_ptr<host::radio::RadioAudio> radio = nullptr)
      : ModemDriver(host::serial::make_agw_modem({"COM3", "127.0.0.1", port, std::move(call), {.settled = 200ms}},
                                                 std::move(radio))) {}
};

std::string text(const agw::Frame& f) { return {f.data.begin(), f.data.end()}; }

class AgwModem : public ::testing::Test {
 protected:
  void SetUp() override {
    host::serial::set_notice_sink([this](const std::string& line) {
      std::lock_guard lock(notice_mutex_);
      notices_ += line + "\n";
    });
  }
  void TearDown() override { host::serial::set_notice_sink({}); }
  std::string notices() {
    std::lock_guard lock(notice_mutex_);
    return notices_;
  }
  // The next frame of a kind the modem sends, pumping it meanwhile.
  std::optional<agw::Frame> Next(Modem& m, char kind, std::chrono::milliseconds timeout = 5s) {
    std::optional<agw::Frame> f;
    m.until([&] { return (f = server.take(kind)).has_value(); }, timeout);
    return f;
  }
  // A modem for QX1AAA connected to QX2BBB through the server.
  void Connect(Modem& m) {
    auto reg = Next(m, 'X');
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->from, "QX1AAA");
    m.type("C QX2BBB\r");
    auto c = Next(m, 'C');
    ASSERT_TRUE(c);
    EXPECT_EQ(c->from, "QX1AAA");
    EXPECT_EQ(c->to, "QX2BBB");
    server.send('C', "QX2BBB", "QX1AAA", std::string("*** CONNECTED With Station QX2BBB\r") + '\0');
    ASSERT_TRUE(m.shows("*** CONNECTED to QX2BBB"));
  }

  FakeAgwServer server;
  std::mutex notice_mutex_;
  std::string notices_;
};

TEST_F(AgwModem, ConnectsPassesDataBothWaysAndDisconnects) {
  Modem m(server.port(), "QX1AAA");
  Connect(m);
  m.type("hello\r");
  auto d = Next(m, 'D');
  ASSERT_TRUE(d);
  EXPECT_EQ(text(*d), "hello\r");
  EXPECT_EQ(d->pid, agw::kPidText);
  EXPECT_EQ(d->to, "QX2BBB");
  ASSERT_TRUE(Next(m, 'Y'));  // asks how much is still on the air
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  server.send('D', "QX2BBB", "QX1AAA", all);
  EXPECT_TRUE(m.shows(all));
  server.send('d', "QX2BBB", "QX1AAA", "*** DISCONNECTED From Station QX2BBB\r");
  EXPECT_TRUE(m.shows("*** DISCONNECTED"));
}

TEST_F(AgwModem, APeerThatVanishedIsReportedAsARetryOut) {
  Modem m(server.port(), "QX1AAA");
  Connect(m);
  server.send('d', "QX2BBB", "QX1AAA", std::string("*** DISCONNECTED RETRYOUT With QX2BBB\r") + '\0');
  EXPECT_TRUE(m.shows("*** retry count exceeded\r\n*** DISCONNECTED"));
}

TEST_F(AgwModem, OutstandingFramesHoldTheProgramOff) {
  Modem m(server.port(), "QX1AAA");
  Connect(m);
  // Converse mode: every 256 bytes make a packet; nothing is acknowledged.
  const std::string chunk(128, 'x');
  std::size_t typed = 0;
  ASSERT_TRUE(m.until([&] {
    while (m.raw().input_room() > 0 && typed < 64 * 1024) {
      m.type(chunk);
      typed += chunk.size();
    }
    return m.raw().input_room() == 0;
  }));
  EXPECT_LT(typed, 16u * 1024);  // CTS fell long before 64 KB
  // A window's worth of frames goes to the software TNC, no more.
  constexpr int kWindow = 7;
  ASSERT_TRUE(m.until([&] { return server.count('D') >= kWindow; }));
  m.run_for(200ms);
  EXPECT_EQ(server.count('D'), kWindow);
  // The air catches up: the rest flows.
  for (int i = 0; i < kWindow; ++i) {
    auto d = Next(m, 'D');
    ASSERT_TRUE(d);
    EXPECT_EQ(d->data.size(), agw::kMaxFrameData);  // full frames
  }
  server.reply_outstanding(0);
  EXPECT_TRUE(m.until([&] { return server.count('D') > 0; }));
}

TEST_F(AgwModem, AnIncomingConnectIsReportedAndASecondCallerRefused) {
  Modem m(server.port(), "QX1AAA");
  ASSERT_TRUE(Next(m, 'X'));
  server.send('C', "QX3CCC", "QX1AAA", "*** CONNECTED To Station QX3CCC\r");
  ASSERT_TRUE(m.shows("*** CONNECTED to QX3CCC"));
  server.send('C', "QX4DDD", "QX1AAA", "*** CONNECTED To Station QX4DDD\r");
  auto d = Next(m, 'd');
  ASSERT_TRUE(d);
  EXPECT_EQ(d->to, "QX4DDD");
}

TEST_F(AgwModem, PictureCommandsAreUnknownAndConnectWaitsForACall) {
  Modem m(server.port(), "");
  m.type("FAX\r");
  EXPECT_TRUE(m.shows("?unknown command"));
  m.type("C QX2BBB\r");
  EXPECT_TRUE(m.shows("?MYCALL not set"));
  EXPECT_EQ(server.count('C'), 0);
  m.type("MYCALL qx1aaa-2\r");
  auto reg = Next(m, 'X');
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->from, "QX1AAA-2");
}

// Packet through the software TNC and pictures from a sound card in one
// station: with radio audio its picture modes are there (here with a
// recording that is missing, which it tells), and packet works after them.
TEST_F(AgwModem, RadioAudioGivesThePictureModesBesidePacket) {
  const std::string missing = "/nonexistent/radio.wav";
  auto radio =
      std::make_shared<host::radio::RadioAudio>(host::radio::RadioAudioSetting{"wav:" + missing, 0}, host::serial::notice);
  Modem m(server.port(), "QX1AAA", radio);
  ASSERT_TRUE(Next(m, 'X'));
  m.type("MODE FX\r");
  m.type("K\r");
  ASSERT_TRUE(m.until([&] { return notices().find("radio audio wav:" + missing) != std::string::npos; })) << notices();
  EXPECT_EQ(m.output.find("?unknown command"), std::string::npos) << m.output;
  m.type("\x03");
  m.type("MODE PK\r");
  m.output.clear();
  m.type("C QX2BBB\r");
  auto c = Next(m, 'C');
  ASSERT_TRUE(c);
  EXPECT_EQ(c->to, "QX2BBB");
}

TEST_F(AgwModem, ALostServerEndsTheConnectionAndIsRejoined) {
  Modem m(server.port(), "QX1AAA");
  Connect(m);
  server.drop_client();
  EXPECT_TRUE(m.shows("*** DISCONNECTED"));
  EXPECT_TRUE(m.until([&] { return notices().find("went away") != std::string::npos; }));
  // The retry comes after a pause and registers the call again.
  auto reg = Next(m, 'X', 10s);
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->from, "QX1AAA");
  EXPECT_TRUE(m.until([&] { return notices().find("is back") != std::string::npos; }));
  EXPECT_EQ(notices().find("went away"), notices().rfind("went away"));  // said once
}

TEST(AgwTarget, HostAndPortForms) {
  struct Case {
    const char* text;
    const char* host;
    const char* port;
    bool ok;
  } cases[] = {{"localhost", "localhost", "8000", true}, {"10.0.0.2:8001", "10.0.0.2", "8001", true},
               {"[::1]:9000", "::1", "9000", true},      {":8000", "", "", false},
               {"host:0", "", "", false},                {"host:port", "", "", false},
               {"host:123456", "", "", false}};
  for (const Case& c : cases) {
    host::serial::AgwTarget t;
    const std::string error = host::serial::parse_agw_target(c.text, t);
    EXPECT_EQ(error.empty(), c.ok) << c.text << ": " << error;
    if (c.ok) {
      EXPECT_EQ(t.host, c.host);
      EXPECT_EQ(t.port, c.port);
    }
  }
}

TEST(AgwProtocol, FramesRoundTripAndAnOversizedHeaderBreaksTheStream) {
  agw::Frame f = agw::data("QX1AAA-15", "QX2BBB", {0, 1, 0xFF});
  const auto bytes = agw::encode(f);
  ASSERT_EQ(bytes.size(), agw::kHeaderBytes + 3);
  agw::Decoder d;
  d.feed(bytes.data(), 10);
  EXPECT_FALSE(d.next());
  d.feed(bytes.data() + 10, bytes.size() - 10);
  auto g = d.next();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->kind, 'D');
  EXPECT_EQ(g->from, "QX1AAA-15");
  EXPECT_EQ(g->to, "QX2BBB");
  EXPECT_EQ(g->data, f.data);
  std::vector<std::uint8_t> huge(agw::kHeaderBytes, 0);
  huge[31] = 0x7F;
  d.feed(huge.data(), huge.size());
  EXPECT_FALSE(d.next());
  EXPECT_TRUE(d.broken());
}

}  // namespace
