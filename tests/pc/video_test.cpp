#include <gtest/gtest.h>

#include "tests/support/headless.h"

namespace {

using headless::HeadlessPc;

TEST(VideoBios, ModesFollowTheAdapter) {
  struct Case {
    pc::Adapter adapter;
    std::uint8_t mode;
    bool accepted;
    std::uint32_t base;
  };
  const Case cases[] = {
      {pc::Adapter::Vga, 3, true, 0xB8000},      {pc::Adapter::Vga, 2, true, 0xB8000},
      {pc::Adapter::Vga, 7, false, 0xB8000},     {pc::Adapter::Cga, 3, true, 0xB8000},
      {pc::Adapter::Hercules, 7, true, 0xB0000}, {pc::Adapter::Hercules, 3, false, 0xB0000},
  };
  for (const Case& c : cases) {
    HeadlessPc pc({.adapter = c.adapter});
    auto& video = pc.machine().video();
    const std::uint8_t before = video.mode();
    EXPECT_EQ(video.set_mode(c.mode), c.accepted) << int(c.mode);
    EXPECT_EQ(video.mode(), c.accepted ? c.mode : before);
    EXPECT_EQ(video.text_base(), c.base);
  }
}

TEST(VideoBios, CursorShapeAndPositionReadBack) {
  HeadlessPc pc;
  auto& video = pc.machine().video();
  video.set_cursor_shape(0x20, 0);
  EXPECT_TRUE(video.cursor_shape().hidden());
  video.set_cursor_shape(0, 7);
  EXPECT_EQ(video.cursor_shape().start, 0);
  EXPECT_EQ(video.cursor_shape().end, 7);
  video.set_cursor(2, {24, 79});
  EXPECT_EQ(video.cursor(2).row, 24);
  EXPECT_EQ(video.cursor(2).col, 79);
  EXPECT_EQ(video.cursor(0).row, 0);
  video.select_page(2);
  EXPECT_EQ(video.text_base(), 0xB8000u + 2 * 4096);
}

TEST(VideoBios, ScrollsARectangleUpAndDown) {
  HeadlessPc pc;
  auto& video = pc.machine().video();
  for (int r = 0; r < 25; ++r) {
    video.set_cursor(0, {static_cast<std::uint8_t>(r), 0});
    video.write_cell(static_cast<std::uint8_t>('A' + r), 0x07, 80, 0);
  }
  video.scroll_up(2, 0x1F, 1, 10, 4, 19);
  EXPECT_EQ(pc.row(2).substr(9, 12), "BDDDDDDDDDDB");
  EXPECT_EQ(pc.row(4).substr(10, 10), "          ");
  EXPECT_EQ(pc.attr(5, 11), 0x1F);
  video.scroll_down(1, 0x07, 1, 10, 4, 19);
  EXPECT_EQ(pc.row(2).substr(10, 10), "          ");
  EXPECT_EQ(pc.row(3).substr(10, 10), "DDDDDDDDDD");
}

TEST(VideoBios, TeletypeWrapsAndScrollsAtTheBottom) {
  HeadlessPc pc;
  auto& video = pc.machine().video();
  video.set_cursor(0, {24, 78});
  for (char c : std::string("xyz")) video.teletype(static_cast<std::uint8_t>(c), 7);
  EXPECT_EQ(pc.row(24).substr(78, 2), "xy");
  EXPECT_EQ(pc.row(25).substr(0, 1), "z");
  EXPECT_EQ(pc.cursor().row, 24);
  EXPECT_EQ(pc.cursor().col, 1);
}

TEST(VideoBios, StatusPortRetraceBitsToggle) {
  HeadlessPc pc({.adapter = pc::Adapter::Hercules});
  auto& m = pc.machine();
  const std::uint8_t a = m.ports().in(0x3DA);
  const std::uint8_t b = m.ports().in(0x3DA);
  EXPECT_NE(a & 0x08, b & 0x08);
}

}  // namespace
