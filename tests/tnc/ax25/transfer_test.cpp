// Two links on a lossy half-duplex channel: transfers both ways arrive whole
// and in order, a vanished peer is given up after its tries, a busy receiver
// holds the sender, a lost frame is rejected and sent again, and the goodput
// at 1200 bit/s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/tnc/ax25/link_pair.h"

namespace tnc::ax25::testing {
namespace {

using Event = LinkEvent::Kind;

// Compares long byte strings without printing them whole.
void expect_same_bytes(const std::string& actual, const std::string& expected) {
  EXPECT_EQ(actual.size(), expected.size());
  const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  EXPECT_TRUE(diff.first == actual.end() && diff.second == expected.end())
      << "first difference at byte " << (diff.first - actual.begin());
}

bool is_poll(const Frame& f) {
  return (f.kind == Kind::I || is_supervisory(f.kind)) && f.role == Role::Command && f.poll_final;
}

template <typename Pred>
std::size_t count_sent(const LinkPair& pair, int side, Pred pred) {
  const auto& sent = pair.sent(side);
  return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), pred));
}

TEST(Ax25Transfer, EveryTransferArrivesWholeAndInOrderBothWays) {
  struct Case {
    double loss;
    double bursts;
    int window;
    std::size_t paclen;
    std::size_t bytes;
    std::uint32_t seed;
  };
  const Case cases[] = {
      {0.0, 0.0, 7, 256, 20000, 1},  {0.1, 0.0, 7, 256, 20000, 2},   {0.1, 0.0, 4, 128, 10000, 3},
      {0.1, 0.0, 1, 64, 3000, 4},    {0.05, 0.03, 7, 256, 20000, 5}, {0.2, 0.0, 7, 256, 10000, 6},
      {0.1, 0.05, 3, 200, 10000, 7}, {0.3, 0.02, 7, 100, 5000, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "loss " << c.loss << " bursts " << c.bursts << " window " << c.window
                                      << " paclen " << c.paclen);
    AirConfig air;
    air.loss = c.loss;
    air.burst_start = c.bursts;
    air.seed = c.seed;
    LinkSettings settings;
    settings.window = c.window;
    settings.paclen = c.paclen;
    settings.retries = 20;
    LinkPair pair(air, settings);
    ASSERT_TRUE(pair.connect(seconds(600)));
    const std::string ab = pattern(c.bytes, 0);
    const std::string ba = pattern(c.bytes / 2, 1);
    pair.offer(0, ab);
    pair.offer(1, ba);
    ASSERT_TRUE(pair.run_until([&] { return pair.transfer_done(); }, seconds(4 * 3600)));
    expect_same_bytes(pair.received(1), ab);
    expect_same_bytes(pair.received(0), ba);
    if (c.loss > 0) {
      EXPECT_GT(pair.air().lost(), 0u);
    }

    pair.link(1).disconnect(pair.now());
    ASSERT_TRUE(pair.run_until(
        [&] {
          return pair.link(0).state() == LinkState::Disconnected && pair.link(1).state() == LinkState::Disconnected;
        },
        seconds(600)));
    for (int side : {0, 1}) {
      EXPECT_FALSE(pair.has_event(side, Event::RetryOut));
      EXPECT_TRUE(pair.has_event(side, Event::Disconnected));
    }
    expect_same_bytes(pair.received(1), ab);  // nothing came twice after the end
  }
}

TEST(Ax25Transfer, APeerThatVanishesIsGivenUpAfterItsTries) {
  LinkSettings settings;
  settings.retries = 5;
  {
    LinkPair pair({}, settings);
    ASSERT_TRUE(pair.connect());
    pair.air().drop = [](int, const std::vector<std::uint8_t>&) { return true; };
    const std::size_t before = pair.sent(0).size();
    pair.offer(0, pattern(3000, 0));
    ASSERT_TRUE(pair.run_until([&] { return pair.has_event(0, Event::RetryOut); }, seconds(600)));
    std::size_t polls = 0;
    for (std::size_t i = before; i < pair.sent(0).size(); ++i) polls += is_poll(pair.sent(0)[i]) ? 1 : 0;
    EXPECT_EQ(polls, 1u + 5u) << "the transmission's own poll, then its tries";
    EXPECT_EQ(pair.link(0).state(), LinkState::Disconnected);
  }
  {
    LinkPair pair({}, settings);
    pair.air().drop = [](int, const std::vector<std::uint8_t>&) { return true; };
    pair.link(0).connect(kCalls[1], {}, pair.now());
    ASSERT_TRUE(pair.run_until([&] { return pair.has_event(0, Event::RetryOut); }, seconds(600)));
    EXPECT_EQ(count_sent(pair, 0, [](const Frame& f) { return f.kind == Kind::SABM; }), 5u);
  }
}

TEST(Ax25Transfer, ABusyReceiverHoldsTheSenderWhichResumesAfterwards) {
  LinkSettings settings;
  settings.retries = 3;
  LinkPair pair({}, settings);
  ASSERT_TRUE(pair.connect());
  pair.link(1).set_busy(true, pair.now());
  pair.run_for(seconds(5));
  const std::string data = pattern(6000, 0);
  pair.offer(0, data);
  pair.run_for(seconds(300));  // many times T1 and its tries
  EXPECT_EQ(pair.received(1), "");
  EXPECT_EQ(pair.link(0).state(), LinkState::Connected);
  EXPECT_FALSE(pair.has_event(0, Event::RetryOut));
  EXPECT_GT(count_sent(pair, 1, [](const Frame& f) { return f.kind == Kind::RNR; }), 0u);
  pair.link(1).set_busy(false, pair.now());
  ASSERT_TRUE(pair.run_until([&] { return pair.transfer_done(); }, seconds(600)));
  expect_same_bytes(pair.received(1), data);
}

TEST(Ax25Transfer, ALostFrameIsRejectedAndSentAgainWithoutWaitingForT1) {
  LinkPair pair;
  ASSERT_TRUE(pair.connect());
  int i_frames = 0;
  pair.air().drop = [&](int from, const std::vector<std::uint8_t>& bytes) {
    const Decoded d = decode(bytes);
    return from == 0 && d.frame.kind == Kind::I && ++i_frames == 2;
  };
  const std::string data = pattern(256 * 7, 0);
  pair.offer(0, data);
  ASSERT_TRUE(pair.run_until([&] { return pair.transfer_done(); }, seconds(120)));
  expect_same_bytes(pair.received(1), data);
  EXPECT_EQ(pair.link(1).counters().rej_sent, 1u);
  EXPECT_EQ(pair.link(0).counters().timeouts, 0u) << "the reject, not a timeout, brought the frames again";
  EXPECT_EQ(pair.link(0).counters().retransmitted, 6u);
}

// Bit errors that lose one full I frame (256 bytes of information) in `share`.
double bit_errors_losing(double share) { return 1.0 - std::pow(1.0 - share, 1.0 / ((256 + 16 + 2 + 4) * 8)); }

struct Goodput {
  double bytes_per_second = 0;
  std::size_t short_frames = 0, frames = 0;  // new I frames with less than 256 bytes, of all
};

// A 10 KB transfer at 1200 bit/s, as the binary transfer sends it, over
// several seeds; bytes per second of virtual time.
Goodput goodput(double loss, double bit_errors) {
  constexpr std::size_t kBytes = 10240;
  constexpr int kRuns = 16;
  Micros total = 0;
  Goodput g;
  for (int run = 0; run < kRuns; ++run) {
    AirConfig air;
    air.loss = loss;
    air.bit_errors = bit_errors;
    air.seed = 100 + static_cast<std::uint32_t>(run);
    LinkPair pair(air);
    EXPECT_TRUE(pair.connect(seconds(120)));
    const Micros start = pair.now();
    pair.offer(0, pattern(kBytes, 0));
    EXPECT_TRUE(pair.run_until([&] { return pair.transfer_done(); }, seconds(3600)));
    total += pair.now() - start;
    for (const Frame& f : pair.sent(0)) {
      if (f.kind != Kind::I) continue;
      ++g.frames;
      if (f.info.size() < 256) ++g.short_frames;
    }
  }
  g.bytes_per_second = static_cast<double>(kBytes * kRuns) / (static_cast<double>(total) / kSecond);
  return g;
}

// The mark is Direwolf's own connected mode on the same air, 111 B/s. Under
// loss, version 2.0 goes back to the lost frame and sends what followed it
// again; where bits are lost, shorter frames and a smaller window carry more.
TEST(Ax25Transfer, GoodputAt1200BitsPerSecond) {
  const Goodput clean = goodput(0.0, 0.0);
  const Goodput frames = goodput(0.1, 0.0);
  const Goodput bits = goodput(0.0, bit_errors_losing(0.1));
  const Goodput heavy = goodput(0.0, bit_errors_losing(0.5));
  std::printf("goodput at 1200 bit/s: %.1f B/s clean, %.1f B/s with one frame in ten lost, %.1f B/s with bit errors "
              "losing one full frame in ten, %.1f B/s with half of them lost\n",
              clean.bytes_per_second, frames.bytes_per_second, bits.bytes_per_second, heavy.bytes_per_second);
  EXPECT_GE(clean.bytes_per_second, 111.0);
  EXPECT_EQ(clean.short_frames, 0u) << "10 KB is forty full frames";
  EXPECT_GE(bits.bytes_per_second, 72.0);
  EXPECT_GE(frames.bytes_per_second, 60.0);
  // Full frames with a full window give about 20 B/s there.
  EXPECT_GE(heavy.bytes_per_second, 26.0);
  EXPECT_GT(heavy.short_frames, heavy.frames / 2);
}

}  // namespace
}  // namespace tnc::ax25::testing
