// The kiss: backend: stations whose AX.25 link runs in the program, on a
// KISS server standing in for their KISS TNCs on one channel (frames pass
// whole and at once; time runs in the modems' own virtual steps). Connects
// both ways, data in order with flow control to the program, a second
// caller refused, the link commands and the KISS parameters, a peer that
// vanishes, a TNC that restarts, bad frames from the TNC, a serial KISS
// TNC on a pty, and the forms of the setting.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "host/serial/kiss_modem.h"
#include "host/serial/lock_file.h"
#include "tnc/ax25/frame.h"
#include "tests/host/serial/host_support.h"
#include "tests/host/serial/kiss_air.h"
#include "tests/host/serial/modem_driver.h"

namespace {

using namespace std::chrono_literals;
namespace kiss = host::serial::kiss;
using serial_test::KissAir;
using serial_test::ModemDriver;
using Bytes = std::vector<std::uint8_t>;

host::serial::KissTarget Target(const std::string& port, const std::string& call) {
  host::serial::KissTarget t;
  t.endpoint.name = "COM3";
  t.endpoint.host = "127.0.0.1";
  t.endpoint.port = port;
  t.endpoint.reconnect.settled = 200ms;  // back for good soon, so that a test sees the return told
  t.mycall = call;
  return t;
}

class KissModem : public ::testing::Test {
 protected:
  // A station on the air, in the order they reach the server (0, 1, ...),
  // its link set by the commands.
  ModemDriver& Station(const std::string& call, std::initializer_list<std::string_view> commands = {}) {
    const int before = air.clients();
    stations.push_back(std::make_unique<ModemDriver>(host::serial::make_kiss_modem(Target(air.port(), call)), wakeup));
    EXPECT_TRUE(serial_test::eventually([&] { return air.clients() > before; }));
    for (std::string_view command : commands) stations.back()->type(std::string(command) + "\r");
    return *stations.back();
  }
  // Steps every station until pred holds.
  template <typename Pred>
  bool Until(Pred pred, std::chrono::milliseconds timeout = 10s) {
    return stations.front()->until(pred, timeout, Others());
  }
  void RunFor(std::chrono::milliseconds span) { stations.front()->run_for(span, Others()); }
  std::vector<ModemDriver*> Others() {
    std::vector<ModemDriver*> others;
    for (std::size_t i = 1; i < stations.size(); ++i) others.push_back(stations[i].get());
    return others;
  }
  bool Shows(ModemDriver& m, const std::string& text, std::chrono::milliseconds timeout = 10s) {
    return Until([&] { return m.output.find(text) != std::string::npos; }, timeout);
  }
  // QX1AAA and QX2BBB.
  void Connect(ModemDriver& a, ModemDriver& b, const std::string& b_call = "QX2BBB",
               const std::string& a_call = "QX1AAA") {
    a.type("C " + b_call + "\r");
    ASSERT_TRUE(Shows(a, "*** CONNECTED to " + b_call)) << a.output;
    ASSERT_TRUE(Shows(b, "*** CONNECTED to " + a_call)) << b.output;
  }

  KissAir air;
  serial_test::NoticeLog notices;
  std::shared_ptr<serial_test::Wakeup> wakeup = std::make_shared<serial_test::Wakeup>();
  std::vector<std::unique_ptr<ModemDriver>> stations;
};

TEST_F(KissModem, ConnectPassDataInOrderBothWaysAndDisconnect) {
  ModemDriver& a = Station("QX1AAA");
  ModemDriver& b = Station("QX2BBB-3");
  ASSERT_NO_FATAL_FAILURE(Connect(a, b, "QX2BBB-3", "QX1AAA"));
  // Converse mode both ends: lines, and then more than a window of frames.
  a.type("hello\r");
  EXPECT_TRUE(Shows(b, "hello\r"));
  std::string text;
  for (int i = 0; text.size() < 2000; ++i) text += "line " + std::to_string(i) + " of the reply\r";
  std::size_t typed = 0;
  ASSERT_TRUE(Until([&] {
    if (typed < text.size()) typed += b.type(std::string_view(text).substr(typed, 64));
    return a.output.find(text) != std::string::npos;
  }, 30s)) << a.output.size() << " typed " << typed << "\n" << a.output.substr(0, 300) << "\n...\n" << a.output.substr(a.output.size() > 300 ? a.output.size() - 300 : 0);
  // Transparent mode: every byte value, Ctrl-C among them.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  a.type("\x03");
  ASSERT_TRUE(Shows(a, "cmd:"));
  a.type("TRANS\r");
  a.type(all);
  EXPECT_TRUE(Shows(b, all));
  b.type("\x03");
  b.type("D\r");
  EXPECT_TRUE(Shows(b, "*** DISCONNECTED"));
  EXPECT_TRUE(Shows(a, "*** DISCONNECTED"));
}

TEST_F(KissModem, ConnectThroughADigipeater) {
  ModemDriver& a = Station("QX1AAA");
  ModemDriver& b = Station("QX2BBB");
  // A and B cannot hear each other; the test repeats what is addressed
  // through QX9DIG, as a digipeater does.
  air.set_deaf(0, true);
  air.set_deaf(1, true);
  std::size_t repeated[2] = {0, 0};
  const auto digipeat = [&] {
    for (int from = 0; from < 2; ++from) {
      const std::vector<Bytes> frames = air.frames_by(from);
      for (; repeated[from] < frames.size(); ++repeated[from]) {
        tnc::ax25::Decoded d = tnc::ax25::decode(frames[repeated[from]]);
        if (!d.ok() || d.frame.digipeaters.size() != 1 || d.frame.digipeaters[0].call != "QX9DIG") continue;
        d.frame.digipeaters[0].repeated = true;
        air.send_raw(1 - from, kiss::encode_data(0, tnc::ax25::encode(d.frame)));
      }
    }
  };
  a.type("C QX2BBB VIA QX9DIG\r");
  EXPECT_TRUE(Until([&] {
    digipeat();
    return a.output.find("*** CONNECTED to QX2BBB via QX9DIG") != std::string::npos &&
           b.output.find("*** CONNECTED to QX1AAA via QX9DIG") != std::string::npos;
  })) << a.output << b.output;
  a.type("by way of the digipeater\r");
  EXPECT_TRUE(Until([&] {
    digipeat();
    return b.output.find("by way of the digipeater\r") != std::string::npos;
  }));
}

TEST_F(KissModem, ASecondCallerIsRefusedAndAConnectWaitsForACall) {
  ModemDriver& a = Station("QX1AAA");
  ModemDriver& b = Station("QX2BBB");
  ModemDriver& c = Station("");
  c.type("C QX2BBB\r");
  EXPECT_TRUE(Shows(c, "?MYCALL not set"));
  c.type("MYCALL QX3CCC-1\r");
  ASSERT_NO_FATAL_FAILURE(Connect(a, b));
  c.type("C QX2BBB\r");
  EXPECT_TRUE(Shows(c, "*** QX2BBB busy\r\n*** DISCONNECTED")) << c.output;
  // The first connection goes on.
  a.type("still here\r");
  EXPECT_TRUE(Shows(b, "still here\r"));
}

TEST_F(KissModem, AReceiverThatDoesNotReadHoldsTheSenderOffAndNothingIsLost) {
  ModemDriver& a = Station("QX1AAA");
  ModemDriver& b = Station("QX2BBB");
  ASSERT_NO_FATAL_FAILURE(Connect(a, b));
  a.type("\x03");
  a.type("TRANS\r");
  b.reading = false;  // RTS down: the program takes nothing
  const std::string data = serial_test::byte_pattern(64 * 1024);
  // Typed for as long as the sender takes it, until it has held off for
  // half a second: the link's window and buffers are full.
  std::size_t typed = 0;
  EXPECT_TRUE(Until([&] {
    typed += a.type(std::string_view(data).substr(typed, 256));
    if (a.raw().input_room() > 0) return false;
    RunFor(500ms);
    return a.raw().input_room() == 0;
  }, 30s));
  const std::size_t held = typed;
  EXPECT_LT(held, 48u * 1024);  // CTS fell long before all was typed
  EXPECT_EQ(a.raw().input_room(), 0u);
  b.reading = true;
  EXPECT_TRUE(Until([&] {
    if (typed < data.size()) typed += a.type(std::string_view(data).substr(typed, 256));
    return b.output.size() >= data.size();
  }, 60s)) << b.output.size();
  EXPECT_TRUE(b.output.substr(b.output.size() - data.size()) == data);
}

TEST_F(KissModem, APeerThatVanishesEndsTheLinkAfterItsRetries) {
  ModemDriver& a = Station("QX1AAA", {"RETRY 3", "FRACK 1"});
  ModemDriver& b = Station("QX2BBB");
  ASSERT_NO_FATAL_FAILURE(Connect(a, b));
  air.set_deaf(1, true);
  const std::size_t before = air.frames_by(0).size();
  a.type("anyone?\r");
  ASSERT_TRUE(Shows(a, "*** retry count exceeded\r\n*** DISCONNECTED", 30s)) << a.output;
  // The I frame, which asks for the answer, then one poll for each try of
  // the retry count.
  const std::vector<Bytes> sent = air.frames_by(0);
  int polls = 0;
  for (std::size_t i = before; i < sent.size(); ++i) {
    const tnc::ax25::Decoded d = tnc::ax25::decode(sent[i]);
    polls += d.ok() && d.frame.poll_final && d.frame.role == tnc::ax25::Role::Command;
  }
  EXPECT_EQ(polls, 1 + 3);
}

TEST_F(KissModem, KissParametersGoToTheTncOnceSetAndAgainAfterItRestarts) {
  ModemDriver& a = Station("QX1AAA");
  ModemDriver& b = Station("QX2BBB");
  RunFor(200ms);
  EXPECT_TRUE(air.sent_by(0).empty());  // the TNC's own settings hold
  a.type("TXDELAY 25\r");
  a.type("PERSIST 128\r");
  a.type("SLOTTIME 5\r");
  using C = kiss::Command;
  const std::vector<std::pair<C, std::uint8_t>> want{{C::TxDelay, 25}, {C::Persist, 128}, {C::SlotTime, 5}};
  const auto parameters = [&](int client) {
    std::vector<std::pair<C, std::uint8_t>> got;
    for (const KissAir::Sent& s : air.sent_by(client)) {
      if (s.command != C::Data && s.payload.size() == 1) got.emplace_back(s.command, s.payload[0]);
    }
    return got;
  };
  EXPECT_TRUE(Until([&] { return parameters(0) == want; }));
  // While connected, the TNC restarts: the link lives on, and the TNC is
  // told again.
  ASSERT_NO_FATAL_FAILURE(Connect(a, b));
  air.drop_clients();
  EXPECT_TRUE(Until([&] { return notices.count("is back") >= 2; }, 10s));
  EXPECT_TRUE(Until([&] { return parameters(2) == want || parameters(3) == want; }));
  a.type("after the restart\r");
  EXPECT_TRUE(Shows(b, "after the restart\r"));
  EXPECT_EQ(a.output.find("DISCONNECTED"), std::string::npos);
}

TEST_F(KissModem, PaclenAndMaxframeShapeWhatGoesOnTheAir) {
  ModemDriver& a = Station("QX1AAA", {"PACLEN 32", "MAXFRAME 2"});
  ModemDriver& b = Station("QX2BBB");
  ASSERT_NO_FATAL_FAILURE(Connect(a, b));
  air.set_deaf(1, true);
  const std::size_t before = air.frames_by(0).size();
  a.type(std::string(200, 'x') + "\r");
  // Two frames of 32 bytes go out (addresses 14, control, PID), then the
  // window is full until the peer answers.
  EXPECT_TRUE(Until([&] { return air.frames_by(0).size() >= before + 2; }));
  RunFor(300ms);
  const std::vector<Bytes> frames = air.frames_by(0);
  ASSERT_EQ(frames.size(), before + 2);
  for (std::size_t i = before; i < frames.size(); ++i) EXPECT_EQ(frames[i].size(), 14u + 2 + 32);
  air.set_deaf(1, false);
  EXPECT_TRUE(Shows(b, std::string(200, 'x') + "\r", 30s));
}

TEST_F(KissModem, BadFramesFromTheTncAreDroppedAndTheLinkGoesOn) {
  ModemDriver& a = Station("QX1AAA");
  ModemDriver& b = Station("QX2BBB");
  const std::vector<Bytes> junk = {
      {0x41, 0x42, 0xC0},                          // the tail of a cut frame
      {0xC0, 0x00, 0x01, 0xDB, 0x41, 0xC0},        // a bad escape
      {0xC0, 0x30, 0x96, 0x70, 0xC0},              // another channel
      {0xC0, 0x00, 0x96, 0x70, 0x9A, 0xC0},        // too short for AX.25
      {0xC0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0xC0},
      Bytes(3000, 0x55),                           // overlong, no FEND
      {0xC0, 0xC0},
  };
  for (const Bytes& j : junk) air.send_raw(0, j);
  ASSERT_NO_FATAL_FAILURE(Connect(a, b));
  for (const Bytes& j : junk) air.send_raw(1, j);
  a.type("through the junk\r");
  EXPECT_TRUE(Shows(b, "through the junk\r"));
}

TEST_F(KissModem, MonitorShowsTheFramesHeardWhileNotConnected) {
  ModemDriver& a = Station("QX1AAA");
  ModemDriver& b = Station("QX2BBB");
  ModemDriver& c = Station("QX3CCC");
  c.type("MONITOR ON\r");
  ASSERT_NO_FATAL_FAILURE(Connect(a, b));
  a.type("hello\r");
  EXPECT_TRUE(Shows(c, "QX1AAA>QX2BBB: <SABM C P>\r\n"));
  EXPECT_TRUE(Shows(c, "QX2BBB>QX1AAA: <UA R F>\r\n"));
  EXPECT_TRUE(Shows(c, "QX1AAA>QX2BBB: <I C P R0 S0>: hello\r\n"));
  // A station that is connected shows nothing of the traffic.
  b.type("\x03");
  b.type("MONITOR ON\r");
  ASSERT_TRUE(Shows(b, "cmd:"));
  a.type("second\r");
  EXPECT_TRUE(Shows(c, "<I C P R0 S1>: second"));
  EXPECT_EQ(b.output.find("QX1AAA>QX2BBB"), std::string::npos);
}

// A serial KISS TNC, here the master side of a pty the test holds, on the
// channel it is given.
class KissSerial : public ::testing::Test {
 protected:
  std::unique_ptr<ModemDriver> Open(const std::string& setting, int channel) {
    host::serial::KissTarget target;
    EXPECT_EQ(host::serial::parse_kiss_target(setting, target), "");
    target.endpoint.name = "COM3";
    target.endpoint.lock_dir = locks.path;
    target.endpoint.channel = channel;
    target.mycall = "QX1AAA";
    return std::make_unique<ModemDriver>(host::serial::make_kiss_modem(target));
  }
  // The next AX.25 frame the modem sends on the channel.
  std::optional<tnc::ax25::Frame> Next(ModemDriver& m, int channel) {
    kiss::Decoder decoder(channel);
    std::optional<Bytes> frame;
    m.until([&] {
      std::uint8_t buf[512];
      const ssize_t n = ::read(tnc.master, buf, sizeof buf);
      if (n > 0) decoder.feed({buf, static_cast<std::size_t>(n)});
      return (frame = decoder.next()).has_value();
    });
    if (!frame) return std::nullopt;
    tnc::ax25::Decoded d = tnc::ax25::decode(*frame);
    if (!d.ok()) return std::nullopt;
    return d.frame;
  }
  void SendUa(int channel) {
    tnc::ax25::Frame ua;
    ua.destination = "QX1AAA";
    ua.source = "QX2BBB";
    ua.role = tnc::ax25::Role::Response;
    ua.kind = tnc::ax25::Kind::UA;
    ua.poll_final = true;
    const Bytes bytes = kiss::encode_data(channel, tnc::ax25::encode(ua));
    ASSERT_EQ(::write(tnc.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  serial_test::PtyPair tnc;
  serial_test::ScratchDir locks;
  serial_test::NoticeLog notices;
};

TEST_F(KissSerial, DeviceOpenedRawAtItsSpeedLockedAndTalkedTo) {
  std::unique_ptr<ModemDriver> a = Open(tnc.slave + ",19200", 0);
  const std::string lock = locks.path + "/" + host::serial::lock_file_name(tnc.slave);
  ASSERT_TRUE(a->until([&] { return ::access(lock.c_str(), F_OK) == 0; }));
  termios t{};
  ASSERT_EQ(tcgetattr(tnc.master, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  a->type("C QX2BBB\r");
  // The SABM comes out as a KISS frame; a UA goes back.
  const std::optional<tnc::ax25::Frame> sabm = Next(*a, 0);
  ASSERT_TRUE(sabm);
  EXPECT_EQ(sabm->kind, tnc::ax25::Kind::SABM);
  EXPECT_EQ(sabm->destination, "QX2BBB");
  EXPECT_EQ(sabm->source, "QX1AAA");
  SendUa(0);
  EXPECT_TRUE(a->shows("*** CONNECTED to QX2BBB"));
  // The TNC goes away: said once, and the lock is given back.
  tnc.close_master();
  EXPECT_TRUE(a->until([&] { return notices.count("went away") == 1; }));
  EXPECT_TRUE(a->until([&] { return ::access(lock.c_str(), F_OK) != 0; }));
}

TEST_F(KissSerial, TheChannelPicksTheTncsRadioPortBothWays) {
  std::unique_ptr<ModemDriver> a = Open(tnc.slave, 5);
  a->type("C QX2BBB\r");
  const std::optional<tnc::ax25::Frame> sabm = Next(*a, 5);
  ASSERT_TRUE(sabm);
  EXPECT_EQ(sabm->kind, tnc::ax25::Kind::SABM);
  // An answer heard on another radio port is not for this link.
  SendUa(0);
  a->run_for(200ms);
  EXPECT_EQ(a->output.find("CONNECTED"), std::string::npos);
  SendUa(5);
  EXPECT_TRUE(a->shows("*** CONNECTED to QX2BBB"));
}

TEST(KissTarget, HostPortAndDeviceForms) {
  struct Case {
    const char* text;
    const char* host;
    const char* port;
    const char* device;
    unsigned baud;
    bool ok;
  } cases[] = {
      {"localhost", "localhost", "8001", "", 0, true},
      {"10.0.0.2:8100", "10.0.0.2", "8100", "", 0, true},
      {"[::1]", "::1", "8001", "", 0, true},
      {"/dev/ttyUSB0", "", "", "/dev/ttyUSB0", 9600, true},
      {"/dev/serial/by-id/usb-X-if00,1200", "", "", "/dev/serial/by-id/usb-X-if00", 1200, true},
      {"/tmp/kisstnc,115200", "", "", "/tmp/kisstnc", 115200, true},
      {"/dev/ttyUSB0,9601", "", "", "", 0, false},
      {"/dev/ttyUSB0,", "", "", "", 0, false},
      {"/dev/ttyUSB0,fast", "", "", "", 0, false},
      {"/", "", "", "", 0, false},
      {"", "", "", "", 0, false},
      {"host:0", "", "", "", 0, false},
      {":8001", "", "", "", 0, false},
  };
  for (const Case& c : cases) {
    host::serial::KissTarget t;
    const std::string error = host::serial::parse_kiss_target(c.text, t);
    EXPECT_EQ(error.empty(), c.ok) << c.text << ": " << error;
    if (!c.ok) continue;
    EXPECT_EQ(t.endpoint.host, c.host) << c.text;
    EXPECT_EQ(t.endpoint.port, c.port) << c.text;
    EXPECT_EQ(t.endpoint.device, c.device) << c.text;
    if (c.baud) {
      EXPECT_EQ(t.endpoint.baud, c.baud) << c.text;
    }
  }
}

}  // namespace
