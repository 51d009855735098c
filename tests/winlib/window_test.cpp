#include "winlib/window.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/winlib/program.h"
#include "winlib/screen.h"

namespace {

using headless::HeadlessPc;
using winlib::TextWindow;
using winlib_test::run_program;

std::uint8_t u8(char c) { return static_cast<std::uint8_t>(c); }

// Every cell of the screen gets its own character, so a restore shows.
char pattern(int row, int col) { return static_cast<char>('!' + (row * 7 + col) % 90); }
void fill_pattern() {
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) winlib::screen_fill_cell(row, col, pattern(row, col), 0x1E, 1, 0);
  }
}

TEST(Window, FrameStyles) {
  struct Case {
    int frame;
    std::uint8_t top_left, top, top_right, left, bottom_right;
    int inner_top, inner_left;
    std::int16_t style;
  };
  const Case cases[] = {
      {1, 0x20, 0x20, 0x20, 0x20, 0x20, 6, 11, 0},  // blank, but still one cell wide
      {2, 0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 6, 11, 1},  // double line
      {3, 0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 6, 11, 2},
      {4, 0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 6, 11, 3},
      {5, 0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 6, 11, 4},
      {9, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 6, 11, 8},
      {10, 0x20, 0x20, 0x20, 0x20, 0x20, 6, 11, 0},  // 10 or more: blank
      {0, 0x20, 0x20, 0x20, 0x20, 0x20, 5, 10, winlib::kNoFrame},
      {-1, 0x20, 0x20, 0x20, 0x20, 0x20, 5, 10, winlib::kNoFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    HeadlessPc pc;
    TextWindow copy{};
    run_program(pc, [&] {
      winlib::screen_init();
      fill_pattern();
      TextWindow* w = winlib::window_open(5, 10, 9, 30, c.frame, 0x4E, 0x17);
      copy = *w;
    });
    EXPECT_EQ(u8(pc.ch(5, 10)), c.top_left);
    EXPECT_EQ(u8(pc.ch(5, 20)), c.top);
    EXPECT_EQ(u8(pc.ch(5, 30)), c.top_right);
    EXPECT_EQ(u8(pc.ch(7, 10)), c.left);
    EXPECT_EQ(u8(pc.ch(9, 30)), c.bottom_right);
    EXPECT_EQ(pc.attr(5, 10), c.frame > 0 ? 0x4E : 0x17);
    EXPECT_EQ(copy.inner_top, c.inner_top);
    EXPECT_EQ(copy.inner_left, c.inner_left);
    EXPECT_EQ(copy.inner_bottom, 9 - (c.inner_top - 5));
    EXPECT_EQ(copy.frame_style, c.style);
    EXPECT_EQ(copy.cursor_row, c.inner_top);
    EXPECT_EQ(copy.cursor_col, c.inner_left);
    EXPECT_EQ(pc.ch(4, 10), pattern(4, 10));  // outside untouched
    EXPECT_EQ(pc.ch(5, 9), pattern(5, 9));
    EXPECT_EQ(pc.ch(10, 30), pattern(10, 30));
    EXPECT_EQ(pc.ch(9, 31), pattern(9, 31));
  }
}

TEST(Window, OpenClearsWithoutBlinkAndCloseGivesTheScreenBack) {
  HeadlessPc pc;
  std::string before, while_open, after;
  std::uint16_t cursor_after = 0;
  std::size_t free_before = 0, free_after = 0;
  run_program(pc, [&] {
    winlib::screen_init();
    fill_pattern();
    auto& heap = pc::this_pc().heap();
    free_before = heap.total_free();
    before = pc.screen();
    winlib::cursor_set(0x0203);
    TextWindow* outer = winlib::window_open(3, 5, 20, 70, 2, 0x1F, 0x9F);
    winlib::cursor_set(0x1010);
    TextWindow* inner = winlib::window_open(8, 20, 12, 40, 0, 0x1F, 0x70);
    while_open = pc.screen();
    winlib::window_close(inner);
    winlib::window_close(outer);
    cursor_after = winlib::cursor_get();
    after = pc.screen();
    free_after = heap.total_free();
  });
  EXPECT_EQ(after, before);
  EXPECT_EQ(cursor_after, 0x0203);
  EXPECT_EQ(free_after, free_before);
  EXPECT_NE(while_open, before);
  EXPECT_EQ(pc.attr(4, 6), 0x1E);  // restored attribute too
}

TEST(Window, OpenedCellsAreSpacesInTheTextAttributeLessBlink) {
  HeadlessPc pc;
  run_program(pc, [&] {
    winlib::screen_init();
    fill_pattern();
    winlib::window_open(3, 5, 6, 9, 0, 0x1F, 0x9F);
  });
  for (int row = 3; row <= 6; ++row) {
    EXPECT_EQ(pc.row(row).substr(4, 5), "     ");
    EXPECT_EQ(pc.attr(row, 5), 0x1F);
  }
  EXPECT_NE(pc.ch(3, 10), ' ');
}

TEST(Window, TitleIsCentredAndOneAsWideAsTheWindowIsNotDrawn) {
  struct Case {
    const char* title;
    int col;  // 0: not drawn
  };
  // Outer columns 10 to 29: w = 19, so a title of n characters goes at
  // 10 + 9 - n/2 while n/2 is below 9.
  const Case cases[] = {
      {" EXIT ", 16},
      {"12345678901234567", 11},
      {"123456789012345678", 0},
      {"12345678901234567890", 0},  // as wide as the window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    HeadlessPc pc;
    run_program(pc, [&] {
      winlib::screen_init();
      TextWindow* w = winlib::window_open(5, 10, 9, 29, 2, 0x4E, 0x17);
      winlib::screen_put_text_attr(5, 12, "old title", 0x07, 0);
      winlib::window_title(w, c.title);
    });
    std::string expected = "\xC9" + std::string(18, '\xCD') + "\xBB";
    if (c.col) expected.replace(static_cast<std::size_t>(c.col - 10), std::string(c.title).size(), c.title);
    EXPECT_EQ(pc.row(5).substr(9, 20), expected);
    for (int col = 11; col <= 28; ++col) EXPECT_EQ(pc.attr(5, col), 0x4E) << col;
  }
}

TEST(Window, TitleNeedsAFrame) {
  HeadlessPc pc;
  run_program(pc, [&] {
    winlib::screen_init();
    TextWindow* w = winlib::window_open(5, 10, 9, 29, 0, 0x4E, 0x17);
    winlib::window_title(w, "T");
  });
  EXPECT_EQ(pc.row(5).substr(9, 20), std::string(20, ' '));
}

// An unframed 3 x 10 window at rows 5-7, columns 11-20.
class PutChar : public ::testing::Test {
 protected:
  void run(const std::function<void(TextWindow*)>& body) {
    run_program(pc_, [&] {
      winlib::screen_init();
      TextWindow* w = winlib::window_open(5, 11, 7, 20, 0, 0x07, 0x17);
      body(w);
      window_ = *w;
    });
  }
  std::string inner(int row) { return pc_.row(row).substr(10, 10); }
  // The three inner rows, and where the window cursor ended.
  void expect_window(const std::string& r5, const std::string& r6, const std::string& r7, int cursor_row,
                     int cursor_col) {
    EXPECT_EQ(inner(5), r5 + std::string(10 - r5.size(), ' '));
    EXPECT_EQ(inner(6), r6 + std::string(10 - r6.size(), ' '));
    EXPECT_EQ(inner(7), r7 + std::string(10 - r7.size(), ' '));
    EXPECT_EQ(window_.cursor_row, cursor_row);
    EXPECT_EQ(window_.cursor_col, cursor_col);
  }

  HeadlessPc pc_;
  TextWindow window_{};
};

TEST_F(PutChar, CarriageReturnThenLineFeedAdvanceTwoLines) {
  run([](TextWindow* w) { winlib::window_put_text(w, "ab\r\ncd", 0); });
  expect_window("ab", "", "cd", 7, 13);
}

TEST_F(PutChar, WrapsAtTheRightEdge) {
  run([](TextWindow* w) { winlib::window_put_text(w, "0123456789X", 0); });
  expect_window("0123456789", "X", "", 6, 12);
}

TEST_F(PutChar, TheLastInnerCellScrollsAtOnce) {
  run([](TextWindow* w) {
    winlib::window_put_text(w, "top\rmiddle\r", 0);
    winlib::window_put_text(w, "0123456789", 0);
  });
  expect_window("middle", "0123456789", "", 7, 11);
  EXPECT_EQ(pc_.attr(7, 11), 0x17);
}

TEST_F(PutChar, BackspaceAtTheLeftColumnOnlyBlanksTheCursorCell) {
  run([](TextWindow* w) {
    winlib::window_put_text(w, "ab\r", 3);
    winlib::window_put_char(w, '\b', 3);
  });
  expect_window("ab", "\xB2", "", 6, 11);  // the soft cursor drawn again there
}

TEST_F(PutChar, BackspaceInTheLineBlanksTheCharacterBefore) {
  run([](TextWindow* w) { winlib::window_put_text(w, "abc\b", 0); });
  expect_window("ab", "", "", 5, 13);
}

TEST_F(PutChar, CursorModes) {
  std::uint16_t screen_cursor_after_mode0 = 0, screen_cursor_after_mode1 = 0;
  run([&](TextWindow* w) {
    winlib::cursor_set(0x0101);
    winlib::window_put_char(w, 'a', 0);
    screen_cursor_after_mode0 = winlib::cursor_get();
    winlib::window_put_char(w, 'b', 1);
    screen_cursor_after_mode1 = winlib::cursor_get();
    winlib::window_put_char(w, 'c', winlib::kSoftCursor);
  });
  EXPECT_EQ(screen_cursor_after_mode0, 0x0101);
  EXPECT_EQ(screen_cursor_after_mode1, 0x050D);
  EXPECT_EQ(inner(5).substr(0, 4), "abc\xB2");
  EXPECT_EQ(pc_.attr(5, 14), 0x97);  // text attribute with blink
  EXPECT_EQ(pc_.attr(5, 13), 0x17);
}

TEST_F(PutChar, ScrollsPlaceTheCursor) {
  TextWindow after_down{};
  run([&](TextWindow* w) {
    winlib::window_put_text(w, "one\rtwo\rthree", 0);
    winlib::window_scroll_down(w);
    after_down = *w;
    winlib::window_put_text(w, "new", 0);
    winlib::window_scroll_up(w);
  });
  EXPECT_EQ(after_down.cursor_row, 5);
  EXPECT_EQ(after_down.cursor_col, 11);
  expect_window("one", "two", "", 7, 11);
}

TEST(Window, ClearKeepsTheFrame) {
  HeadlessPc pc;
  TextWindow copy{};
  run_program(pc, [&] {
    winlib::screen_init();
    TextWindow* w = winlib::window_open(5, 10, 9, 29, 3, 0x4E, 0x17);
    winlib::window_put_text(w, "text\rmore", 0);
    winlib::window_clear(w);
    copy = *w;
  });
  EXPECT_EQ(pc.row(6).substr(9, 20), "\xB3" + std::string(18, ' ') + "\xB3");
  EXPECT_EQ(pc.row(7).substr(9, 20), "\xB3" + std::string(18, ' ') + "\xB3");
  EXPECT_EQ(copy.cursor_row, 6);
  EXPECT_EQ(copy.cursor_col, 11);
}

TEST(Window, NoMemoryForTheSavedCellsGivesNoWindow) {
  // Room for the record, not for the 4000 saved bytes.
  HeadlessPc pc({.heap_bytes = 256});
  TextWindow* w = reinterpret_cast<TextWindow*>(1);
  std::size_t free_after = 0;
  const int code = run_program(pc, [&] {
    winlib::screen_init();
    winlib::cursor_set(0x0301);
    w = winlib::window_open(1, 1, 25, 80, 2, 0x1F, 0x17);
    free_after = pc::this_pc().heap().total_free();
    // Every operation on the missing window does nothing.
    winlib::window_title(w, "T");
    winlib::window_put_text(w, "x", 1);
    winlib::window_clear(w);
    winlib::window_scroll_up(w);
    winlib::window_scroll_down(w);
    winlib::window_close(w);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(free_after, 256u);
  EXPECT_EQ(pc.row(3).substr(0, 38), winlib::kWindowMemoryMessage);
  EXPECT_EQ(pc.cursor().row, 2);
  EXPECT_EQ(pc.cursor().col, 38);
}

TEST(Window, NoMemoryForTheRecordEndsTheProgram) {
  HeadlessPc pc({.heap_bytes = 0});
  bool returned = false;
  const int code = run_program(pc, [&] {
    winlib::screen_init();
    winlib::window_open(5, 5, 10, 10, 1, 0x1F, 0x17);
    returned = true;
  });
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(returned);
  EXPECT_EQ(pc.row(1).substr(0, 38), winlib::kWindowMemoryMessage);
}

}  // namespace
