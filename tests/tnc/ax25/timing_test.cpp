// The link's sense of time on the air: a frame's airtime with the bits HDLC
// stuffs, and the round trip that T1 waits for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tnc/ax25/timing.h"

namespace tnc::ax25 {
namespace {

TEST(Ax25Timing, AirtimeCountsTheStuffedBits) {
  struct Case {
    std::uint8_t byte;
    std::int64_t stuffed;  // bits stuffed into ten such bytes
  };
  // Ten bytes with the FCS and flags are 112 bits before stuffing.
  for (const Case c : {Case{0x00, 0}, Case{0x55, 0}, Case{0xFF, 16}, Case{0x1F, 10}, Case{0xF8, 10}, Case{0x0F, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    const std::vector<std::uint8_t> frame(10, c.byte);
    EXPECT_EQ(airtime(frame, 1200), ((112 + c.stuffed) * kSecond + 1199) / 1200);
  }
  EXPECT_EQ(airtime(std::vector<std::uint8_t>(10, 0xFF), 0), 0) << "no bit rate, no reckoning";
}

TEST(Ax25Timing, TheFirstRoundTripOnDataReplacesTheOneOfTheSetUp) {
  RoundTrip rt;
  rt.reset(seconds(3), 0);
  rt.first_guess(millis(1400));  // the first frames through a TNC are slow
  EXPECT_EQ(rt.smoothed(), millis(1400));
  rt.sample(millis(400));
  EXPECT_EQ(rt.smoothed(), millis(400));
  rt.sample(millis(800));
  EXPECT_EQ(rt.smoothed(), millis(450)) << "later samples are smoothed";
  EXPECT_GE(rt.timeout(1), 2 * rt.smoothed());
  EXPECT_EQ(rt.timeout(2), 2 * rt.timeout(1));
}

}  // namespace
}  // namespace tnc::ax25
