#pragma once
// A headless PC whose drive C: is a fresh temporary tree.
#include <gtest/gtest.h>

#include <functional>

#include "pc/dos/dos.h"
#include "tests/support/drives.h"

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override { drives.mount('C', tree.path()); }

  // Runs body as the PC's program and returns its exit code.
  int run(std::function<void()> body) {
    pc.start([body = std::move(body)] {
      body();
      return 0;
    });
    return pc.join();
  }

  headless::TempTree tree;
  headless::HeadlessPc pc;
  headless::Drives drives{pc};
};

// The names a search finds, in the order it finds them.
std::vector<std::string> find_all(std::string_view mask, std::uint8_t attributes);
