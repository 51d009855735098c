// The binary transfer end to end: two ravlin, each in its own pty on one
// station of `tncsim --pair`, in real time. The mode changes alone take some
// twenty seconds a file, so the sizes come in a few groups that run side by
// side, and the large file only at the faster rate (at 1200 bit/s its
// 107 kB on the air would take a quarter of an hour).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/terminal/ravlin_pair.h"
#include "tests/harness/host_stop.h"
#include "tests/harness/tncsim_process.h"

namespace ravlin_test {
namespace {

// Two terminals connected through the simulator's station pair.
class Pair : public RavlinPair {
 public:
  explicit Pair(long rate)
      : sim_(TNCSIM_PATH, {"--pair", "--no-robot", "--rate", std::to_string(rate)}), paths_(sim_.paths(2)) {
    if (paths_.size() == 2) Start({"--com3=" + paths_[0]}, {"--com3=" + paths_[1]});
  }

 private:
  terminal_test::TncsimProcess sim_;
  std::vector<std::string> paths_;
};

struct Sizes {
  long rate;
  std::vector<std::size_t> sizes;
};

class AutoBinEndToEnd : public ::testing::TestWithParam<Sizes> {};

TEST_P(AutoBinEndToEnd, FilesArriveByteForByte) {
  Pair pair(GetParam().rate);
  ASSERT_TRUE(pair.ready());
  ASSERT_NO_FATAL_FAILURE(pair.Connect());
  for (std::size_t size : GetParam().sizes) {
    ASSERT_NO_FATAL_FAILURE(pair.Transfer("F" + std::to_string(size) + ".BIN", size, 200s));
  }
  ASSERT_NO_FATAL_FAILURE(pair.ExpectLinesCross());
}

INSTANTIATE_TEST_SUITE_P(Sizes, AutoBinEndToEnd,
                         ::testing::Values(Sizes{1200, {0, 1}}, Sizes{1200, {120, 240, 241}}, Sizes{9600, {0, 1}},
                                           Sizes{9600, {120, 240, 241}}, Sizes{9600, {100000}}),
                         [](const auto& info) {
                           std::string name = "At" + std::to_string(info.param.rate);
                           for (std::size_t s : info.param.sizes) name += "_" + std::to_string(s);
                           return name;
                         });

// A key and N at one end during the blocks: no file at the receiver, both
// terminals back in converse mode.
void AbortFrom(bool sender_side) {
  Pair pair(9600);
  ASSERT_TRUE(pair.ready());
  ASSERT_NO_FATAL_FAILURE(pair.Connect());
  WriteFile(pair.sender->dir() / "LONG.BIN", Data(60000));
  ASSERT_NO_FATAL_FAILURE(pair.Offer("LONG.BIN"));
  RavlinInPty& aborting = sender_side ? *pair.sender : *pair.receiver;
  ASSERT_TRUE(pair.WaitFor(*pair.receiver, "Blocks of", 30s));
  ASSERT_TRUE(pair.WaitFor(*pair.sender, "Bytes Out : ", 30s));
  aborting.type(pc::ascii::kEsc);
  ASSERT_TRUE(pair.WaitFor(aborting, "Continue Y/N : ", 10s)) << Screen(aborting);
  aborting.type("n");
  ASSERT_TRUE(pair.WaitFor(*pair.receiver, "File aborted and removed from disk...", 60s))
      << Screen(*pair.receiver);
  ASSERT_TRUE(pair.WaitFor(*pair.sender, "LONG.BIN Aborted.", 60s)) << Screen(*pair.sender);
  EXPECT_FALSE(std::filesystem::exists(pair.receiver->dir() / "LONG.BIN"));
  // What the blocks left under way arrives as text before the lines do.
  ASSERT_NO_FATAL_FAILURE(pair.ExpectLinesCross());
}

TEST(AutoBinEndToEndAbort, FromTheSender) { AbortFrom(true); }
TEST(AutoBinEndToEndAbort, FromTheReceiver) { AbortFrom(false); }

// The receiver's program stopped from outside during the blocks (a signal,
// or the host key's q): the part received does not stay behind.
class AutoBinEndToEndStop : public ::testing::TestWithParam<terminal_test::HostStop> {};

TEST_P(AutoBinEndToEndStop, TheReceiverLeavesNoPartOfTheFile) {
  Pair pair(9600);
  ASSERT_TRUE(pair.ready());
  ASSERT_NO_FATAL_FAILURE(pair.Connect());
  WriteFile(pair.sender->dir() / "LONG.BIN", Data(100000));
  ASSERT_NO_FATAL_FAILURE(pair.Offer("LONG.BIN"));
  const std::filesystem::path part = pair.receiver->dir() / "LONG.BIN";
  ASSERT_TRUE(pair.WaitUntil(*pair.receiver, [&] { return terminal_test::HoldsAtLeast(part, 12000); }, 90s))
      << Screen(*pair.receiver);
  terminal_test::StopFromOutside(*pair.receiver, GetParam());
  const int status = pair.receiver->wait_exit(20s);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == GetParam().code) << status;
  EXPECT_FALSE(std::filesystem::exists(part));
}

INSTANTIATE_TEST_SUITE_P(Ways, AutoBinEndToEndStop,
                         ::testing::ValuesIn(terminal_test::kHostStops),
                         [](const auto& info) { return terminal_test::HostStopName(info.param); });

// On a slow link the TNC holds only a few kilobytes for the link, so the
// receiving operator's abort takes effect within seconds: the sender stops,
// leaves transparent mode and says that its file stays; what was under way
// has arrived when the lines cross.
TEST(AutoBinEndToEndAbort, FromTheReceiverOnASlowLink) {
  Pair pair(1200);
  ASSERT_TRUE(pair.ready());
  ASSERT_NO_FATAL_FAILURE(pair.Connect());
  const std::string data = Data(51200);
  WriteFile(pair.sender->dir() / "LONG.BIN", data);
  ASSERT_NO_FATAL_FAILURE(pair.Offer("LONG.BIN"));
  ASSERT_TRUE(pair.WaitFor(*pair.receiver, "  10 Blocks of", 60s)) << Screen(*pair.receiver);
  pair.receiver->type(pc::ascii::kEsc);
  ASSERT_TRUE(pair.WaitFor(*pair.receiver, "Continue Y/N : ", 10s)) << Screen(*pair.receiver);
  pair.receiver->type("n");
  ASSERT_TRUE(pair.WaitFor(*pair.sender, "LONG.BIN kept on this disk.", 30s)) << Screen(*pair.sender);
  EXPECT_TRUE(pair.sender->probe.screen_contains("LONG.BIN Aborted.")) << Screen(*pair.sender);
  ASSERT_TRUE(pair.WaitFor(*pair.receiver, "File aborted and removed from disk...", 30s)) << Screen(*pair.receiver);
  EXPECT_FALSE(std::filesystem::exists(pair.receiver->dir() / "LONG.BIN"));
  EXPECT_EQ(ReadFile(pair.sender->dir() / "LONG.BIN"), data);
  ASSERT_NO_FATAL_FAILURE(pair.ExpectLinesCross(60s));
  // The sender's TNC is out of transparent mode: one Ctrl-C gives its prompt.
  ASSERT_NO_FATAL_FAILURE(pair.Clear(*pair.sender));
  pair.sender->type("\033OP");  // F1
  EXPECT_TRUE(pair.WaitFor(*pair.sender, "cmd:", 10s)) << Screen(*pair.sender);
}

}  // namespace
}  // namespace ravlin_test
