#include <gtest/gtest.h>

#include "pc/console.h"
#include "tests/support/headless.h"

namespace {

using headless::HeadlessPc;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(CrtConsole, WritesScrollOnlyTheWindow) {
  HeadlessPc pc;
  pc.start([] {
    auto& crt = pc::this_pc().crt();
    crt.gotoxy(1, 1);
    crt.write("top line");
    crt.window(11, 5, 20, 7);
    crt.set_text_attr(0x1E);
    crt.write("first\r\nsecond\r\nthird\r\nfourth");
    return 0;
  });
  pc.join();
  EXPECT_EQ(trimmed(pc.row(1)), "top line");
  EXPECT_EQ(pc.row(5).substr(10, 10), "second    ");
  EXPECT_EQ(pc.row(6).substr(10, 10), "third     ");
  EXPECT_EQ(pc.row(7).substr(10, 10), "fourth    ");
  EXPECT_EQ(pc.attr(7, 20), 0x1E);  // the new line has the text attribute
  EXPECT_EQ(pc.attr(7, 21), 0x07);  // and nothing outside the window moved
  EXPECT_EQ(pc.cursor().row, 6);
  EXPECT_EQ(pc.cursor().col, 16);
}

TEST(CrtConsole, WrapsAtTheWindowEdgeAndHandlesBackspace) {
  HeadlessPc pc;
  pc.start([] {
    auto& crt = pc::this_pc().crt();
    crt.window(1, 1, 5, 3);
    crt.write("abcdefg");
    crt.write("\b\bX");
    return 0;
  });
  pc.join();
  EXPECT_EQ(pc.row(1).substr(0, 5), "abcde");
  EXPECT_EQ(pc.row(2).substr(0, 5), "Xg   ");
}

TEST(CrtConsole, ClearToEndOfLineStopsAtTheWindow) {
  HeadlessPc pc;
  pc.start([] {
    auto& crt = pc::this_pc().crt();
    crt.write(std::string(80, '#'));
    crt.window(1, 1, 40, 25);
    crt.gotoxy(11, 1);
    crt.set_text_attr(0x70);
    crt.clreol();
    return 0;
  });
  pc.join();
  EXPECT_EQ(pc.row(1), std::string(10, '#') + std::string(30, ' ') + std::string(40, '#'));
  EXPECT_EQ(pc.attr(1, 11), 0x70);
  EXPECT_EQ(pc.attr(1, 41), 0x07);
}

TEST(CrtConsole, LineInputStopsAtItsMaximumAndBeeps) {
  HeadlessPc pc;
  std::string line;
  unsigned beeped = 0;
  pc.type("abcdefgh");
  pc.key(pc::scan::f(1));  // an extended key is ignored
  pc.type("\bZ\r");
  pc.start([&] {
    auto& crt = pc::this_pc().crt();
    crt.write("> ");
    line = crt.read_line(5);
    beeped = pc::this_pc().speaker().frequency();
    return 0;
  });
  pc.join();
  EXPECT_EQ(line, "abcdZ");
  EXPECT_NE(beeped, 0u);  // the last refused character is still sounding
  EXPECT_EQ(trimmed(pc.row(1)), "> abcdZ");
  EXPECT_EQ(pc.cursor().row, 1);
}

TEST(CrtConsole, ReadKeyGivesZeroThenTheScanCode) {
  HeadlessPc pc;
  pc.key(pc::scan::alt_f(10));
  pc.type("q");
  std::string got;
  pc.start([&] {
    auto& crt = pc::this_pc().crt();
    for (int i = 0; i < 3; ++i) got += crt.readkey();
    return 0;
  });
  pc.join();
  EXPECT_EQ(got, std::string("\0\x71q", 3));
}

TEST(StdConsole, WritesLineFeedAsCrLfAndScrollsTheScreen) {
  HeadlessPc pc;
  pc.start([] {
    auto& con = pc::this_pc().con();
    for (int i = 1; i <= 26; ++i) con.write("line " + std::to_string(i) + "\n");
    return 0;
  });
  pc.join();
  EXPECT_EQ(trimmed(pc.row(1)), "line 3");
  EXPECT_EQ(trimmed(pc.row(24)), "line 26");
  EXPECT_EQ(pc.cursor().col, 0);
}

}  // namespace
