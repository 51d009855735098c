#include <gtest/gtest.h>

#include "tests/support/headless.h"

namespace {

pc::Micros tick_start(std::uint64_t tick) {
  return static_cast<pc::Micros>((tick * 65'536'000'000ULL + 1'193'181ULL) / 1'193'182ULL);
}

TEST(Clock, TickCountFollowsTimeOfDay) {
  EXPECT_EQ(pc::ticks_since_midnight(0), 0u);
  EXPECT_EQ(pc::ticks_since_midnight(1'000'000), 18u);
  EXPECT_EQ(pc::ticks_since_midnight(3600LL * 1'000'000), 65543u);
  EXPECT_EQ(pc::ticks_since_midnight(pc::kMicrosPerDay - 1), pc::kTicksPerDay - 1);
}

TEST(Clock, SixteenBitTickCountRollsOver) {
  headless::HeadlessPc pc({.start_time_of_day = tick_start(65530)});
  std::uint32_t before = 0, after = 0;
  pc.start([&] {
    before = pc::this_pc().ticks();
    pc::this_pc().delay_ticks(10);
    after = pc::this_pc().ticks();
    return 0;
  });
  pc.join();
  EXPECT_EQ(before & 0xFFFF, 65530u);
  EXPECT_EQ(after & 0xFFFF, 4u);  // 65540 in the low word
  EXPECT_EQ(pc.machine().memory().peekw(0x40, 0x6C), 4u);
}

TEST(Clock, TicksRestartAtMidnight) {
  headless::HeadlessPc pc({.start_time_of_day = pc::kMicrosPerDay - 500'000});
  std::uint32_t after = 0;
  pc.start([&] {
    pc::this_pc().delay_ms(1000);
    after = pc::this_pc().ticks();
    return 0;
  });
  pc.join();
  EXPECT_EQ(after, pc::ticks_since_midnight(500'000));
}

TEST(Clock, IdleBlocksUntilAKeyArrives) {
  headless::HeadlessPc pc;
  int turns = 0;
  pc::Micros woke_at = -1;
  pc.key_at(5'000'000, pc::scan::typed('x'));
  pc.start([&] {
    auto& m = pc::this_pc();
    while (!m.key_peek()) {
      ++turns;
      m.idle();
    }
    woke_at = m.clock().now();
    return m.key_read().ascii;
  });
  EXPECT_EQ(pc.join(), 'x');
  EXPECT_EQ(woke_at, 5'000'000);
  EXPECT_LE(turns, 2);  // blocked, not polling
}

TEST(Clock, IdleRefreshesOncePerSecondWithinTheHorizon) {
  headless::HeadlessPc pc;
  int turns = 0;
  pc.start([&] {
    for (;;) {
      ++turns;
      pc::this_pc().idle();
    }
    return 0;
  });
  ASSERT_TRUE(pc.settle());
  const int settled = turns;
  ASSERT_TRUE(pc.run_for(10'500'000));
  EXPECT_EQ(turns - settled, 10);  // just after each whole second
  EXPECT_EQ(pc.clock().now(), 10'500'000);
}

TEST(Clock, TwoMachinesShareOneClockInLockStep) {
  pc::VirtualClock clock;
  headless::HeadlessPc a({.clock = &clock}), b({.clock = &clock});
  pc::Micros a_done = 0, b_done = 0;
  b.machine().attach_clock();  // both on the clock before either runs
  a.start([&] {
    pc::this_pc().delay_ms(120'000);
    a_done = pc::this_pc().clock().now();
    return 0;
  });
  b.start([&] {
    pc::this_pc().delay_ms(30'000);
    b_done = pc::this_pc().clock().now();
    return 0;
  });
  a.join();
  b.join();
  EXPECT_EQ(a_done, 120'000'000);
  EXPECT_EQ(b_done, 30'000'000);
}

}  // namespace
