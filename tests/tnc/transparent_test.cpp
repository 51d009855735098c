// Transparent mode: every byte value both ways, and its way out by three
// Ctrl-C with quiet time, at the edges of the guard time.
#include <gtest/gtest.h>

#include <optional>

#include "tests/tnc/sim_harness.h"

namespace tnc::testing {
namespace {

constexpr Micros kGuard = seconds(1);

class TransparentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Echo on, so that what the way out leaves in command mode shows.
    h.command(0, "ECHO ON");
    h.command(0, "C QX2BBB");
    ASSERT_TRUE(h.wait_for(0, "*** CONNECTED to QX2BBB", seconds(2)));
    ASSERT_TRUE(h.wait_for(1, "*** CONNECTED to QX1AAA", seconds(2)));
    for (std::size_t i : {0, 1}) {
      h.send(i, "\x03");
      h.send(i, "TRANS\r");
      ASSERT_EQ(h.station(i).mode(), Mode::Transparent);
    }
    h.run_for(seconds(2));
    h.take(0);
    h.take(1);
  }

  // Runs until station i's program has n bytes, then returns them.
  std::string receive(std::size_t i, std::size_t n) {
    const Micros end = h.now + seconds(30);
    while (h.output(i).size() < n && h.now < end) h.run_for(millis(50));
    return h.take(i);
  }

  Harness h{{station_config("QX1AAA"), station_config("QX2BBB")}};
};

TEST_F(TransparentTest, EveryByteValuePassesBothWays) {
  std::string up;
  for (int round = 0; round < 2; ++round) {
    for (int b = 0; b < 256; ++b) up.push_back(static_cast<char>(b));
  }
  const std::string down(up.rbegin(), up.rend());
  h.send(0, up);
  h.send(1, down);
  EXPECT_EQ(receive(1, up.size()), up);
  EXPECT_EQ(receive(0, down.size()), down);
  EXPECT_EQ(h.station(0).mode(), Mode::Transparent);
  EXPECT_EQ(h.station(1).mode(), Mode::Transparent);
}

TEST_F(TransparentTest, CtrlCInsideDataNeverLeaves) {
  // A block of the terminal's binary transfer: sync bytes, length, data
  // holding three Ctrl-C, checksum; then nothing more for a long time.
  const std::string block = std::string(6, '\xff') + "\x05" "a\x03\x03\x03z" "\x00";
  h.send(0, block);
  h.run_for(seconds(10));
  EXPECT_EQ(h.station(0).mode(), Mode::Transparent);
  EXPECT_EQ(receive(1, block.size()), block);

  // Three Ctrl-C after quiet, but data follows at once.
  h.send(0, "\x03\x03\x03" "after");
  h.run_for(seconds(10));
  EXPECT_EQ(h.station(0).mode(), Mode::Transparent);
  EXPECT_EQ(receive(1, 8), "\x03\x03\x03" "after");
}

struct EscapeCase {
  const char* name;
  Micros quiet_before;
  Micros gap1;
  Micros gap2;
  std::optional<Micros> next_byte_after;  // a "y" this long after the last Ctrl-C
  bool leaves;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeEdgeTest : public TransparentTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeEdgeTest, LeavesOnlyWithQuietTimeAroundCloseCtrlC) {
  const EscapeCase& c = GetParam();
  h.send(0, "x");
  h.run_for(c.quiet_before);
  h.send(0, "\x03");
  h.run_for(c.gap1);
  h.send(0, "\x03");
  h.run_for(c.gap2);
  h.send(0, "\x03");
  if (c.next_byte_after) {
    h.run_for(*c.next_byte_after);
    h.send(0, "y");
  }
  h.run_for(seconds(3));
  const std::string peer = h.take(1);
  const std::string own = h.take(0);
  if (c.leaves) {
    EXPECT_EQ(h.station(0).mode(), Mode::Command);
    EXPECT_EQ(peer, "x") << "the Ctrl-C of the way out are not data";
    EXPECT_EQ(own, c.next_byte_after ? "\r\ncmd:y" : "\r\ncmd:");
  } else {
    EXPECT_EQ(h.station(0).mode(), Mode::Transparent);
    EXPECT_EQ(peer, c.next_byte_after ? "x\x03\x03\x03y" : "x\x03\x03\x03") << "held bytes come out in order";
    EXPECT_EQ(own, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EscapeEdgeTest,
    ::testing::Values(
        EscapeCase{"terminal_45_5_5_ticks", ticks(45), ticks(5), ticks(5), std::nullopt, true},
        EscapeCase{"transfer_5000_40_40_ms", millis(5000), millis(40), millis(40), millis(5000), true},
        EscapeCase{"quiet_before_exactly_guard", kGuard, ticks(5), ticks(5), std::nullopt, true},
        EscapeCase{"quiet_before_just_short", kGuard - 1, ticks(5), ticks(5), std::nullopt, false},
        EscapeCase{"gap_just_inside_guard", kGuard, kGuard - 1, kGuard - 1, std::nullopt, true},
        EscapeCase{"gap_of_guard_time", kGuard, ticks(5), kGuard, std::nullopt, false},
        EscapeCase{"next_byte_after_exactly_guard", kGuard, ticks(5), ticks(5), kGuard, true},
        EscapeCase{"next_byte_just_too_soon", kGuard, ticks(5), ticks(5), kGuard - 1, false},
        EscapeCase{"all_three_at_once", kGuard, 0, 0, std::nullopt, true}));

TEST_F(TransparentTest, TerminalReceiverReturnsToConverse) {
  // Wait 45 ticks, Ctrl-C three times 5 ticks apart, wait 92, CR, wait for
  // "cmd:", wait 46, "CONV" CR.
  h.run_for(ticks(45));
  for (int i = 0; i < 3; ++i) {
    h.send(0, "\x03");
    h.run_for(ticks(5));
  }
  h.run_for(ticks(92) - ticks(5));
  h.send(0, "\r");
  ASSERT_TRUE(h.wait_for(0, "cmd:\r\ncmd:", ticks(6)));
  h.run_for(ticks(46));
  h.send(0, "CONV\r");
  EXPECT_EQ(h.station(0).mode(), Mode::Converse);
  h.send(0, "thanks\r");
  EXPECT_EQ(receive(1, 7), "thanks\r");
}

TEST_F(TransparentTest, TerminalSenderReturnsToConverse) {
  // The sender waits only 40 + 6 ticks after its last Ctrl-C before the
  // next command.
  h.run_for(ticks(45));
  for (int i = 0; i < 3; ++i) {
    h.send(0, "\x03");
    if (i < 2) h.run_for(ticks(5));
  }
  h.run_for(ticks(46));
  h.send(0, "CONV\r");
  EXPECT_EQ(h.station(0).mode(), Mode::Converse);
}

TEST_F(TransparentTest, DisconnectEndsTransparentMode) {
  h.send(1, "\x03");  // station 1 stays transparent: this one is data
  h.run_for(ticks(45));
  for (int i = 0; i < 3; ++i) h.send(0, "\x03");
  h.run_for(seconds(2));
  h.command(0, "D");
  ASSERT_TRUE(h.wait_for(1, "*** DISCONNECTED\r\ncmd:", seconds(2)));
  EXPECT_EQ(h.station(1).mode(), Mode::Command);
}

}  // namespace
}  // namespace tnc::testing
