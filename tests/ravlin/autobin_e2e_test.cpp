// The binary transfer end to end: two ravlin, each in its own pty on one
// station of `tncsim --pair`, in real time. The mode changes alone take some
// twenty seconds a file, so the sizes come in a few groups that run side by
// side, and the large file only at the faster rate (at 1200 bit/s its
// 107 kB on the air would take a quarter of an hour).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ravlin/ravlin_in_pty.h"
#include "tests/terminal/tncsim_process.h"

namespace ravlin_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kEsc[] = "\033";

std::string Data(std::size_t n) {
  std::string data(n, '\0');
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i % 5 == 0 ? 0xFF : (i * 13 + i / 251) & 0xFF);
  return data;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Screen(RavlinInPty& p) {
  std::string text;
  for (int r = 1; r <= 25; ++r) text += p.row(r) + "\n";
  return text;
}

void WriteFile(const std::filesystem::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Two terminals connected through the simulator's station pair.
class Pair {
 public:
  explicit Pair(long rate)
      : sim_(TNCSIM_PATH, {"--pair", "--no-robot", "--rate", std::to_string(rate)}), paths_(sim_.paths(2)) {
    if (paths_.size() == 2) {
      sender.emplace(std::vector<std::string>{"--com3=" + paths_[0]});
      receiver.emplace(std::vector<std::string>{"--com3=" + paths_[1]});
    }
  }
  bool ready() const { return sender && receiver; }

  // Waits for text on one terminal while reading the other's output too, so
  // that neither stalls on a full pty.
  bool WaitFor(RavlinInPty& target, const std::string& text, std::chrono::seconds timeout = 60s) {
    RavlinInPty& other = &target == &*sender ? *receiver : *sender;
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      if (target.wait_for(text, 100ms)) return true;
      other.drain(10ms);
    }
    return false;
  }

  void Connect() {
    ASSERT_TRUE(WaitFor(*sender, "ALT H for help", 10s));
    ASSERT_TRUE(WaitFor(*receiver, "ALT H for help", 10s));
    sender->type("\033OP");  // F1: command mode
    ASSERT_TRUE(WaitFor(*sender, "cmd:", 10s));
    sender->type("C QX2BBB\r");
    ASSERT_TRUE(WaitFor(*sender, "*** CONNECTED to QX2BBB", 10s));
    ASSERT_TRUE(WaitFor(*receiver, "*** CONNECTED to QX1AAA", 10s));
  }

  // Alt-B with the one file the mask names, sent under its own name.
  void Offer(const std::string& name) {
    ClearBoth();
    sender->type("\033b");
    ASSERT_TRUE(WaitFor(*sender, "Mask : ", 10s));
    sender->type(name + "\r");
    ASSERT_TRUE(WaitFor(*sender, "to   S E N D.", 10s));
    sender->type("\r");
    ASSERT_TRUE(WaitFor(*sender, "Send fild as : ", 10s));
    sender->type("\r");
  }

  void Transfer(const std::string& name, std::size_t size, std::chrono::seconds timeout = 90s) {
    SCOPED_TRACE(name);
    const std::string data = Data(size);
    WriteFile(sender->dir() / name, data);
    Offer(name);
    ASSERT_TRUE(WaitFor(*receiver, std::to_string(size) + " bytes received to " + name, timeout))
        << Screen(*receiver);
    ASSERT_TRUE(WaitFor(*sender, "CONVERSE", 30s)) << Screen(*sender);
    EXPECT_TRUE(sender->probe.screen_contains(name + " received and stored to disk."));
    const std::string got = ReadFile(receiver->dir() / name);
    EXPECT_EQ(got.size(), size);
    EXPECT_TRUE(got == data);
  }

  // Both are in converse mode with the connection up: lines cross.
  void ExpectLinesCross() {
    ClearBoth();
    sender->type("from the sender\r");
    ASSERT_TRUE(WaitFor(*receiver, "from the sender", 30s)) << Screen(*receiver);
    receiver->type("from the receiver\r");
    ASSERT_TRUE(WaitFor(*sender, "from the receiver", 30s)) << Screen(*sender);
  }

  std::optional<RavlinInPty> sender, receiver;

 private:
  // ESC clears a terminal's receive window: what comes next is new.
  void ClearBoth() {
    sender->type(kEsc);
    receiver->type(kEsc);
    sender->drain(300ms);
    receiver->drain(300ms);
  }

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
  pair.ExpectLinesCross();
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
  aborting.type(kEsc);
  ASSERT_TRUE(pair.WaitFor(aborting, "Continue Y/N : ", 10s)) << Screen(aborting);
  aborting.type("n");
  ASSERT_TRUE(pair.WaitFor(*pair.receiver, "File aborted and removed from disk...", 60s))
      << Screen(*pair.receiver);
  ASSERT_TRUE(pair.WaitFor(*pair.sender, "LONG.BIN Aborted.", 60s)) << Screen(*pair.sender);
  EXPECT_FALSE(std::filesystem::exists(pair.receiver->dir() / "LONG.BIN"));
  // What the blocks left under way arrives as text before the lines do.
  pair.ExpectLinesCross();
}

TEST(AutoBinEndToEndAbort, FromTheSender) { AbortFrom(true); }
TEST(AutoBinEndToEndAbort, FromTheReceiver) { AbortFrom(false); }

}  // namespace
}  // namespace ravlin_test
