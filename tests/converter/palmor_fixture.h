#pragma once
// palmor on a headless PC with drive C: on a temporary directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "converter/palmor.h"
#include "tests/support/drives.h"

namespace converter_test {

inline std::string bytes(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }
inline std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class PalmorFixture {
 public:
  explicit PalmorFixture(headless::Options options = {}) : pc_(options) { drives_.mount('C', dir_.path()); }

  void Start() {
    pc_.start([] { return converter::palmor_main(); });
    ASSERT_TRUE(pc_.settle());
  }
  // Types the text and waits until palmor waits again.
  void Type(const std::string& text) {
    pc_.type(text);
    ASSERT_TRUE(pc_.settle());
  }
  void Key(pc::Key key) {
    pc_.key(key);
    ASSERT_TRUE(pc_.settle());
  }
  // Leaves the menu; palmor's exit code.
  int Exit() {
    pc_.type("x");
    return pc_.join();
  }
  // The characters of count cells from (row, col).
  std::string Text(int row, int col, std::size_t count) { return pc_.row(row).substr(static_cast<std::size_t>(col - 1), count); }
  void ExpectText(int row, int col, const std::string& text) { EXPECT_EQ(Text(row, col, text.size()), text) << "row " << row; }

  headless::HeadlessPc& pc() { return pc_; }
  pc::Machine& machine() { return pc_.machine(); }
  const headless::TempTree& dir() const { return dir_; }

 private:
  headless::HeadlessPc pc_;
  headless::TempTree dir_;
  headless::Drives drives_{pc_};
};

}  // namespace converter_test
