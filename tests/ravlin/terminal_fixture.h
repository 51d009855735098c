#pragma once
// The whole terminal program on a headless PC: its UART on COM3 with a
// scripted cable (and one on COM1, where the settings file's defaults put
// it), drive C: on a temporary tree (current directory C:\RADIO) and a
// printer that records what it gets. Start again for the next run on the
// same tree.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "pc/uart.h"
#include "terminal/core/startup.h"
#include "tests/ravlin/fakes.h"
#include "tests/support/drives.h"
#include "tests/support/headless.h"

namespace ravlin_test {

constexpr pc::Micros kMinute = 60'000'000;
constexpr pc::Micros At(int hour, int minute) { return (hour * 60LL + minute) * kMinute; }

class Terminal : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args = {"B"}, pc::Micros time_of_day = At(12, 0),
             std::size_t heap_bytes = pc::Heap::kDefaultBudget) {
    Stop();
    pc_ = std::make_unique<headless::HeadlessPc>(
        headless::Options{.heap_bytes = heap_bytes, .start_time_of_day = time_of_day});
    ports_ = std::make_unique<pc::SerialPorts>(pc_->machine());
    drives_ = std::make_unique<headless::Drives>(*pc_);
    tree.make_dir("RADIO");
    drives_->mount('C', tree.path());
    pc_->machine().dos().change_dir("\\RADIO");
    pc_->machine().dos().printer().set_sink(&printer);
    ports_->com(3).connect(&line);
    ports_->com(1).connect(&line1);
    pc_->machine().set_args(std::move(args));
    pc_->start([] { return core::RavlinMain(); });
    ASSERT_TRUE(pc_->settle());
  }
  void TearDown() override { Stop(); }
  void Stop() {
    if (pc_ && !pc_->finished()) {
      pc_->machine().request_exit(0);
      pc_->join();
    }
    drives_.reset();
    ports_.reset();
    pc_.reset();
  }

  headless::HeadlessPc& pc() { return *pc_; }
  pc::SerialPorts& ports() { return *ports_; }

  void Receive(std::string_view text) {
    line.push(text);
    ASSERT_TRUE(pc_->settle());
  }
  void Key(pc::Key k) {
    pc_->key(k);
    ASSERT_TRUE(pc_->settle());
  }
  void Type(std::string_view text) {
    pc_->type(text);
    ASSERT_TRUE(pc_->settle());
  }
  // Runs f on the program's thread (its records are thread-local there).
  template <typename F>
  auto OnPc(F f) {
    using R = decltype(f());
    R result{};
    bool done = false;
    pc_->machine().post([&] {
      result = f();
      done = true;
    });
    EXPECT_TRUE(pc_->settle());
    EXPECT_TRUE(done);
    return result;
  }
  std::string Row(int r) { return pc_->row(r); }
  // The row (1-based) of the first line of the screen that holds text; 0 if none.
  int RowOf(std::string_view text) {
    for (int r = 1; r <= 25; ++r) {
      if (Row(r).find(text) != std::string::npos) return r;
    }
    return 0;
  }

  ScriptedLine line;
  ScriptedLine line1;
  RecordingPrinter printer;
  headless::TempTree tree;

 private:
  std::unique_ptr<headless::HeadlessPc> pc_;
  std::unique_ptr<headless::Drives> drives_;
  std::unique_ptr<pc::SerialPorts> ports_;
};

}  // namespace ravlin_test
