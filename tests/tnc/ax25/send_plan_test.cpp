// The plan for I frame length and window: PACLEN and MAXFRAME while frames
// arrive; shorter and fewer as more of them are lost, never below a quarter
// of PACLEN.
#include <gtest/gtest.h>

#include "tnc/ax25/send_plan.h"

namespace tnc::ax25 {
namespace {

constexpr std::size_t kFraming = 16 + 2;
constexpr std::size_t kFull = 256 + kFraming;
constexpr Micros kDead = millis(1500);

// `copies` full frames of which every `every`-th is lost (0: none).
SendPlan seen(int copies, int every) {
  SendPlan plan;
  for (int i = 1; i <= copies; ++i) {
    if (every > 0 && i % every == 0) {
      plan.lost(kFull);
    } else {
      plan.arrived(kFull);
    }
  }
  return plan;
}

SendPlan::Choice choice(const SendPlan& plan, std::int64_t bit_rate = 1200) {
  return plan.choose(256, 7, kFraming, bit_rate, kDead);
}

TEST(Ax25SendPlan, ACleanChannelKeepsPaclenAndMaxframe) {
  for (const SendPlan& plan : {SendPlan{}, seen(100, 0), seen(1, 1)}) {
    const auto c = choice(plan);
    EXPECT_EQ(c.paclen, 256u);
    EXPECT_EQ(c.window, 7);
  }
  EXPECT_EQ(choice(seen(100, 2), 0).paclen, 256u) << "no bit rate, no reckoning";
}

TEST(Ax25SendPlan, MoreLossShorterFramesAndFewerAtOnce) {
  SendPlan::Choice last{256, 7};
  for (int every : {20, 10, 5, 3, 2, 1}) {
    SCOPED_TRACE(every);
    const auto c = choice(seen(200, every));
    EXPECT_LE(c.paclen, last.paclen);
    EXPECT_LE(c.paclen * c.window, last.paclen * last.window);
    EXPECT_GE(c.paclen, 64u);
    EXPECT_GE(c.window, 1);
    last = c;
  }
  EXPECT_LT(choice(seen(200, 2)).paclen, 256u);
  EXPECT_EQ(choice(seen(200, 1)).paclen, 64u);
}

}  // namespace
}  // namespace tnc::ax25
