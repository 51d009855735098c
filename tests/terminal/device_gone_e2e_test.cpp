// The TNC's serial device vanishes in the middle of a binary transfer (both
// stations' ptys go with the simulator): the port reads as nothing connected,
// every wait that is left ends by the operator's key, and each terminal comes
// back to its main loop, where Alt-Q ends it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>

#include "tests/terminal/ravlin_pair.h"
#include "tests/harness/tncsim_process.h"

namespace ravlin_test {
namespace {

// Any key ends a wait for CTS; F7 does nothing in converse mode, so one
// pressed on a notice about to go (a wait ending by itself, or one that
// does not wait once the operator said N) clears no window there.
constexpr char kHarmlessKey[] = "\033[18~";

// The operator presses a key where the terminal waits for the TNC ("Waiting
// CTS from TNC"; ESC for the sender's wait for the other end) and answers
// every question with N, until the terminal shows `done`; false when that
// takes more than `most` keys or the terminal waits where no key is asked for.
bool AnswerUntil(RavlinInPty& p, const std::string& done, int most) {
  const std::string question = "Continue Y/N", cts = "Waiting CTS from TNC", other_end = "ESC key will force an exit";
  bool waited_for_other_end = false;
  for (int keys = 0; keys <= most; ++keys) {
    if (!p.wait_until(
            [&] {
              return p.probe.screen_contains(done) || p.probe.screen_contains(question) ||
                     p.probe.screen_contains(cts) || (!waited_for_other_end && p.probe.screen_contains(other_end));
            },
            30s)) {
      return false;
    }
    if (p.probe.screen_contains(done)) return true;
    if (p.probe.screen_contains(question)) {
      p.type("n");
      p.wait_until([&] { return !p.probe.screen_contains(question); }, 10s);
      continue;
    }
    if (p.probe.screen_contains(cts)) {
      p.type(kHarmlessKey);
    } else {
      waited_for_other_end = true;
      p.type(pc::ascii::kEsc);
    }
    p.wait_until([&] { return p.probe.screen_contains(question) || !p.probe.screen_contains(cts); }, 10s);
  }
  return false;
}

TEST(DeviceGone, DuringATransferEveryWaitEndsByTheOperatorsKey) {
  std::optional<terminal_test::TncsimProcess> sim;
  sim.emplace(TNCSIM_PATH, std::vector<std::string>{"--pair", "--no-robot", "--rate", "9600"});
  const auto paths = sim->paths(2);
  ASSERT_EQ(paths.size(), 2u);
  // Through links of the test's own, so that a pty made later under the same
  // number is not taken for the device come back.
  terminal_test::ScratchDir links;
  const auto a = links.path() / "tnc-a", b = links.path() / "tnc-b";
  std::filesystem::create_symlink(paths[0], a);
  std::filesystem::create_symlink(paths[1], b);
  RavlinPair pair;
  pair.Start({"--com3=" + a.string()}, {"--com3=" + b.string()});
  ASSERT_NO_FATAL_FAILURE(pair.Connect());
  WriteFile(pair.sender->dir() / "LONG.BIN", Data(60000));
  ASSERT_NO_FATAL_FAILURE(pair.Offer("LONG.BIN"));
  ASSERT_TRUE(pair.WaitFor(*pair.receiver, "Blocks of", 30s));
  ASSERT_TRUE(pair.WaitFor(*pair.sender, "Bytes Out : ", 30s));

  std::filesystem::remove(a);
  std::filesystem::remove(b);
  sim.reset();

  // A few keys each: the block under way, the abort, the mode changes, and
  // one for each notice seen as it went. The receiver waits for blocks as
  // long as the sender may be silent, so its operator begins with a key.
  EXPECT_TRUE(AnswerUntil(*pair.sender, "LONG.BIN Aborted.", 16)) << Screen(*pair.sender);
  pair.receiver->type(kHarmlessKey);
  EXPECT_TRUE(AnswerUntil(*pair.receiver, "File aborted and removed from disk...", 16)) << Screen(*pair.receiver);
  EXPECT_FALSE(std::filesystem::exists(pair.receiver->dir() / "LONG.BIN"));
  for (RavlinInPty* p : {&*pair.sender, &*pair.receiver}) {
    p->type("\033q");  // Alt-Q
    const int status = p->wait_exit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Screen(*p);
  }
}

}  // namespace
}  // namespace ravlin_test
