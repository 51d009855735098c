// The real clock's watched input: a waiting machine serves it on its own
// thread, and a wake still ends the wait as without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "host/real_clock.h"
#include "host/terminal/terminal_caps.h"

namespace {

using namespace std::chrono_literals;

class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
  ~Pipe() {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  int read_end() const { return fds_[0]; }
  void put(char c) { ASSERT_EQ(::write(fds_[1], &c, 1), 1); }
  void close_write_end() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// A watched input that runs a function when readable.
class InputFn final : public host::RealClock::Input {
 public:
  explicit InputFn(std::function<bool()> on_ready) : on_ready_(std::move(on_ready)) {}
  void machine_waits(bool) override {}
  bool take_input() override { return on_ready_(); }

 private:
  std::function<bool()> on_ready_;
};

TEST(RealClockWatch, TheWaitingThreadReadsTheInputAndTheWaitEnds) {
  host::RealClock clock;
  pc::Waiter waiter;
  Pipe input;
  std::atomic<std::thread::id> reader{};
  char got = 0;
  InputFn reads([&] {
    reader = std::this_thread::get_id();
    EXPECT_EQ(::read(input.read_end(), &got, 1), 1);
    clock.wake(waiter);  // as a key handed to the machine wakes it
    return true;
  });
  clock.watch(input.read_end(), &reads);
  auto waited = std::async(std::launch::async, [&] {
    clock.wait(waiter, pc::kNever, pc::WaitKind::Idle);
    return std::this_thread::get_id();
  });
  input.put('k');
  ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(waited.get(), reader.load()) << "read on the waiting thread";
  EXPECT_EQ(got, 'k');
  clock.watch(-1, nullptr);
}

TEST(RealClockWatch, AWakeEndsTheWaitAndAGoneInputIsLeftAlone) {
  host::RealClock clock;
  pc::Waiter waiter;
  Pipe input;
  std::atomic<int> calls{0};
  InputFn reads([&] {
    char c;
    ++calls;
    return ::read(input.read_end(), &c, 1) > 0;  // end of file: gone for good
  });
  clock.watch(input.read_end(), &reads);
  input.close_write_end();
  auto waited = std::async(std::launch::async, [&] { clock.wait(waiter, pc::kNever, pc::WaitKind::Idle); });
  // The hung-up input is served once and then no longer watched, so the
  // wait goes on (no busy loop) until the wake.
  while (calls.load() == 0) std::this_thread::yield();
  EXPECT_EQ(waited.wait_for(50ms), std::future_status::timeout);
  EXPECT_EQ(calls.load(), 1);
  clock.wake(waiter);
  ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
}

TEST(TerminalCaps, AnAnswerThatCameIsTakenAndOneOverdueIsNotWaitedFor) {
  host::expect_terminal_caps(std::chrono::steady_clock::now() + 1h);
  host::report_terminal_caps({.sixel = true});
  EXPECT_TRUE(host::terminal_caps().sixel);
  host::report_terminal_caps({.sixel = false});
  host::expect_terminal_caps(std::chrono::steady_clock::now() - 1ms);  // no answer by then
  EXPECT_FALSE(host::terminal_caps().sixel);
}

}  // namespace
