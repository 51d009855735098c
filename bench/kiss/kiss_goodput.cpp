// Goodput of ravlin's binary transfer through two Direwolfs at 1200 bit/s:
// on agw: at both ends (Direwolf's own connected mode), on kiss: at both
// ends (our AX.25 link, Direwolf only passing frames), and kiss: calling
// agw:, on a clean channel and with receive errors that lose about one
// frame in ten. The goal: kiss: at least as fast as agw: on a clean
// channel, and with the errors at least 80% of that.
//   kiss_goodput [bytes] [bit error rate] [TNC commands]
// (default 30720, 6e-5; commands for the kiss: stations before they
// connect, such as "PACLEN 128;MAXFRAME 4"). Direwolf's injected errors
// fall the same way on every run, so 10 KB meets one pattern of some eight
// losses and swings by a few per cent with where they fall; 30 KB evens
// that out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ravlin_goodput.h"
#include "tests/harness/direwolf_pair.h"

namespace {

using namespace std::chrono_literals;
using bench_goodput::Timing;

std::size_t bytes = 30 * 1024;
std::string errors = "6e-5";
std::vector<std::string> commands;

enum class Ends { AgwAgw, KissKiss, KissAgw };

std::vector<std::string> Options(const agw_test::DirewolfPair& air, int side, bool kiss, const char* call) {
  if (kiss) return {"--display=none", air.kiss(side), std::string("--kiss-call=") + call};
  return {"--display=none", air.agw(side), std::string("--agw-call=") + call};
}

Timing Run(Ends ends, const std::string& ber) {
  agw_test::PairOptions options;
  options.kiss_a = options.kiss_b = true;
  options.errors = ber;
  agw_test::DirewolfPair air(options);
  EXPECT_TRUE(air.ready());
  if (!air.ready()) return {};
  ravlin_test::RavlinPair pair;
  pair.Start(Options(air, 0, ends != Ends::AgwAgw, "QX1AAA"), Options(air, 1, ends == Ends::KissKiss, "QX2BBB"));
  if (ends != Ends::AgwAgw && !commands.empty()) {
    std::vector<ravlin_test::RavlinInPty*> kiss{&*pair.sender};
    if (ends == Ends::KissKiss) kiss.push_back(&*pair.receiver);
    for (ravlin_test::RavlinInPty* p : kiss) {
      EXPECT_TRUE(pair.WaitFor(*p, "ALT H for help", 10s));
      p->type("\033OP");
      EXPECT_TRUE(pair.WaitFor(*p, "cmd:", 10s));
      for (const std::string& c : commands) p->type(c + "\r");
    }
  }
  pair.Connect("QX1AAA", "QX2BBB", 90s);
  if (::testing::Test::HasFatalFailure()) return {};
  return bench_goodput::Timed(pair, bytes);
}

std::map<std::string, Timing> results;

void Measure(const char* what, Ends ends, const std::string& ber) {
  if (!agw_test::HaveDirewolf()) GTEST_SKIP() << "direwolf is not installed";
  const Timing t = Run(ends, ber);
  results[what] = t;
  bench_goodput::Report(what, t);
}

TEST(KissGoodput, AgwBothEnds) { Measure("agw-agw clean", Ends::AgwAgw, ""); }
TEST(KissGoodput, KissBothEnds) { Measure("kiss-kiss clean", Ends::KissKiss, ""); }
TEST(KissGoodput, KissCallsAgw) { Measure("kiss-agw clean", Ends::KissAgw, ""); }
TEST(KissGoodput, AgwBothEndsWithErrors) { Measure("agw-agw errors", Ends::AgwAgw, errors); }
TEST(KissGoodput, KissBothEndsWithErrors) { Measure("kiss-kiss errors", Ends::KissKiss, errors); }
TEST(KissGoodput, KissCallsAgwWithErrors) { Measure("kiss-agw errors", Ends::KissAgw, errors); }

TEST(KissGoodput, Summary) {
  const double clean = results["agw-agw clean"].blocks_rate();
  const double errors = results["agw-agw errors"].blocks_rate();
  if (clean <= 0) GTEST_SKIP() << "no agw figure to compare with";
  for (const char* what : {"kiss-kiss clean", "kiss-agw clean"}) {
    std::printf("%-18s %5.0f%% of Direwolf's own connected mode\n", what, 100 * results[what].blocks_rate() / clean);
  }
  for (const char* what : {"kiss-kiss errors", "kiss-agw errors"}) {
    std::printf("%-18s %5.0f%% of Direwolf's own on a clean channel, %5.0f%% of it with the same errors\n", what,
                100 * results[what].blocks_rate() / clean, errors > 0 ? 100 * results[what].blocks_rate() / errors : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) bytes = static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10));
  if (argc > 2) errors = argv[2];
  if (argc > 3) {
    std::string all = argv[3];
    for (std::size_t at = 0; at <= all.size();) {
      const std::size_t end = std::min(all.find(';', at), all.size());
      if (end > at) commands.push_back(all.substr(at, end - at));
      at = end + 1;
    }
  }
  return RUN_ALL_TESTS();
}
