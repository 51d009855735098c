#pragma once
// A whole program on a headless PC, as a test fixture: keys in, the screen
// and the program's own records (thread-local on its thread) read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "tests/support/headless.h"

namespace headless {

class ProgramFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pc_ && !pc_->finished()) {
      pc_->machine().request_exit(0);
      pc_->join();
    }
  }

  HeadlessPc& pc() { return *pc_; }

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

  std::unique_ptr<HeadlessPc> pc_;
};

}  // namespace headless
