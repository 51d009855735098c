// Flow control towards the program (RTS) and from it (CTS), and the radio
// link: its bit rate and latency, in-order delivery, back-pressure and the
// switch that corrupts chosen bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/tnc/sim_harness.h"

namespace tnc::testing {
namespace {

class LinkedPairTest : public ::testing::Test {
 protected:
  explicit LinkedPairTest(const LinkConfig& link = fast_link())
      : h({station_config("QX1AAA"), station_config("QX2BBB")}, link) {}

  void connect_transparent() {
    h.command(0, "C QX2BBB");
    ASSERT_TRUE(h.wait_for(0, "*** CONNECTED to QX2BBB", seconds(5)));
    ASSERT_TRUE(h.wait_for(1, "*** CONNECTED to QX1AAA", seconds(5)));
    for (std::size_t i : {0, 1}) h.send(i, "\x03TRANS\r");
    h.run_for(seconds(1));
    h.take(0);
    h.take(1);
  }

  // Offers `data` from station 0 as fast as CTS allows until all is taken
  // or `limit` passes; returns how much was taken.
  std::size_t push(const std::string& data, Micros limit) {
    std::size_t sent = 0;
    const Micros end = h.now + limit;
    while (sent < data.size() && h.now < end) {
      sent += h.offer(0, std::string_view(data).substr(sent));
      if (sent < data.size()) {
        EXPECT_FALSE(h.station(0).cts()) << "bytes refused while CTS is high";
        h.run_for(millis(50));
      }
    }
    return sent;
  }

  static std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return s;
  }

  Harness h;
};

// Compares long byte strings without printing them whole.
void expect_same_bytes(const std::string& actual, const std::string& expected) {
  EXPECT_EQ(actual.size(), expected.size());
  const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  EXPECT_TRUE(diff.first == actual.end() && diff.second == expected.end())
      << "first difference at byte " << (diff.first - actual.begin());
}

TEST_F(LinkedPairTest, RtsLowHoldsOutputUntilRaised) {
  connect_transparent();
  h.set_rts(1, false);
  h.send(0, "hello");
  h.run_for(seconds(5));
  EXPECT_EQ(h.output(1), "");
  EXPECT_FALSE(h.station(1).has_output());
  h.set_rts(1, true);
  EXPECT_EQ(h.take(1), "hello");
}

TEST_F(LinkedPairTest, CtsDropsWhileTheSendBufferIsFullAndNothingIsLost) {
  connect_transparent();
  const std::string data = pattern(20000);
  // The buffer and the frames the link may have under way.
  const std::size_t first = h.offer(0, data);
  EXPECT_EQ(first, StationConfig{}.send_buffer + 7 * StationConfig{}.packet_length);
  EXPECT_FALSE(h.station(0).cts());
  EXPECT_EQ(h.offer(0, data.substr(first)), 0u);
  h.run_for(seconds(1));
  EXPECT_TRUE(h.station(0).cts()) << "the link took some";
  EXPECT_EQ(push(data.substr(first), seconds(60)), data.size() - first);
  h.run_for(seconds(5));
  expect_same_bytes(h.take(1), data);
}

TEST_F(LinkedPairTest, ReceiverHoldingRtsBacksUpToTheSenderCts) {
  connect_transparent();
  h.set_rts(1, false);
  const std::string data = pattern(40000);
  const std::size_t taken = push(data, seconds(60));
  EXPECT_LT(taken, data.size());
  EXPECT_FALSE(h.station(0).cts());
  const StationConfig defaults;
  // The sender's buffer, the frames under way and the receiver's buffer.
  EXPECT_LE(taken, defaults.send_buffer + 8 * defaults.packet_length + defaults.receive_buffer);
  h.set_rts(1, true);
  EXPECT_EQ(push(data.substr(taken), seconds(120)), data.size() - taken);
  h.run_for(seconds(10));
  expect_same_bytes(h.take(1), data);
}

TEST_F(LinkedPairTest, CorruptSwitchChangesOnlyTheChosenByte) {
  connect_transparent();
  Link& link = *h.sim.link();
  link.corrupt(0, link.data_bytes_sent(0) + 3, 0xFF);
  h.send(0, "abcdefgh");
  h.run_for(seconds(1));
  EXPECT_EQ(h.take(1), "abc\x9b" "efgh");
  h.send(0, "abcdefgh");
  h.run_for(seconds(1));
  EXPECT_EQ(h.take(1), "abcdefgh");
}

class SlowLinkTest : public LinkedPairTest {
 protected:
  static LinkConfig slow() {
    LinkConfig link;
    link.bit_rate = 1200;
    link.latency = millis(100);
    return link;
  }
  SlowLinkTest() : LinkedPairTest(slow()) {}
};

TEST_F(SlowLinkTest, BytesTakeTheirAirTimeAtTheBitRate) {
  connect_transparent();
  // Ten full packets leave back to back: 1280 bytes at 1200 bit/s.
  const std::string data = pattern(1280);
  const Micros start = h.now;
  h.send(0, data);
  const Micros packet_airtime = (128 * 8 * kSecond + 1199) / 1200;
  const Micros first_arrival = start + packet_airtime + millis(100);
  h.run_until(first_arrival - 1);
  EXPECT_EQ(h.output(1), "");
  h.run_until(first_arrival);
  EXPECT_EQ(h.output(1), data.substr(0, 128));
  // Seven packets may be under way; the others follow as each arrives.
  const Micros last_arrival = start + 10 * packet_airtime + millis(100);
  h.run_until(last_arrival - 1);
  EXPECT_EQ(h.output(1).size(), 9u * 128);
  h.run_until(last_arrival);
  EXPECT_EQ(h.take(1), data);
}

TEST_F(SlowLinkTest, PartialPacketLeavesAfterTheWaitInTransparentMode) {
  connect_transparent();
  const Micros start = h.now;
  h.send(0, "ab");
  const Micros arrival = start + StationConfig{}.packet_wait + (16 * kSecond + 1199) / 1200 + millis(100);
  h.run_until(arrival - 1);
  EXPECT_EQ(h.output(1), "");
  h.run_until(arrival);
  EXPECT_EQ(h.take(1), "ab");
}

// The link on its own, with ends that record what reaches them.
class RecordingEnd final : public LinkEndpoint {
 public:
  bool can_accept(const Frame&) const override { return room; }
  void accept(Frame&& frame, Micros now) override { got.push_back({now, bytes_of(frame.data)}); }
  bool room = true;
  std::vector<std::pair<Micros, std::string>> got;
};

Frame data_frame(std::string_view text) {
  return Frame{FrameKind::Data, "A", "B", {}, std::vector<std::uint8_t>(text.begin(), text.end())};
}

TEST(LinkTest, DeliversInOrderAfterAirTimeAndLatencyAndHoldsForAFullEnd) {
  LinkConfig config;
  config.bit_rate = 8000;  // one byte a millisecond
  config.latency = millis(50);
  config.frames_in_flight = 2;
  Link link(config);
  RecordingEnd a, b;
  link.attach(0, &a);
  link.attach(1, &b);
  link.send(0, data_frame("0123456789"), 0);
  EXPECT_TRUE(link.ready(0));
  link.send(0, data_frame("abc"), 0);
  EXPECT_FALSE(link.ready(0)) << "two frames under way";
  EXPECT_EQ(link.next_deadline(), millis(60));
  b.room = false;
  EXPECT_FALSE(link.advance(millis(70)));
  EXPECT_EQ(link.next_deadline(), kNever) << "a full end gives no deadline to spin on";
  b.room = true;
  EXPECT_TRUE(link.advance(millis(80)));
  ASSERT_EQ(b.got.size(), 2u);
  EXPECT_EQ(b.got[0], (std::pair<Micros, std::string>{millis(80), "0123456789"}));
  EXPECT_EQ(b.got[1].second, "abc");
  EXPECT_TRUE(link.ready(0));
  EXPECT_TRUE(a.got.empty());
}

}  // namespace
}  // namespace tnc::testing
