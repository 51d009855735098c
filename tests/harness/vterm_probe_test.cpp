// The probe's waiting: a state outside the screen that comes true while the
// program sends nothing is seen long before the time-out; text looked for
// across the rows a long line wrapped over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "tests/harness/vterm_probe.h"

namespace terminal_test {
namespace {

TEST(VtermProbe, ReadUntilSeesAStateThatChangesWhileTheOtherSideIsSilent) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  VtermProbe probe(25, 80);
  int looks = 0;
  const auto start = std::chrono::steady_clock::now();
  // True from the third look on, as a file the program writes may become.
  EXPECT_TRUE(probe.read_until(fds[0], [&] { return ++looks >= 3; }, 30s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  close(fds[0]);
  close(fds[1]);
}

// A line that ran past the right edge goes on at the start of the next row.
TEST(VtermProbe, AWrappedLineIsFoundAcrossTheRowEnd) {
  VtermProbe probe(3, 10);
  probe.feed("12345678from the sender");
  EXPECT_FALSE(probe.screen_contains("from the sender"));
  EXPECT_TRUE(probe.wrapped_text_contains("from the sender"));
  EXPECT_FALSE(probe.wrapped_text_contains("from the receiver"));
}

}  // namespace
}  // namespace terminal_test
