#include "winlib/window.h"

#include <cstring>
#include <new>

#include "pc/machine.h"
#include "winlib/screen.h"

namespace winlib {

const FrameStyle kFrameStyles[kFrameStyleCount] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // blank
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA},  // double line
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xC4, 0xB3, 0xB3},  // single line
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xCD, 0xB3, 0xB3},  // double horizontal, single vertical
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xC4, 0xBA, 0xBA},  // single horizontal, double vertical
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},  // full block
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},  // light shade
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},  // medium shade
    {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},  // dark shade
};

namespace {

constexpr std::uint8_t kBlink = 0x80;
constexpr char kSoftCursorChar = static_cast<char>(0xB2);
// A style index above this means the window has no frame.
constexpr std::int16_t kLastFrameIndex = 30;

char glyph(std::uint8_t c) { return static_cast<char>(c); }

void out_of_memory_message() { screen_put_text(0, 0, kWindowMemoryMessage, 1); }

// The covered cells, row by row, between video memory and the saved block.
template <typename Copy>
void for_each_outer_row(const TextWindow& w, Copy copy) {
  const int width = w.outer_right - w.outer_left + 1;
  std::uint8_t* block = w.saved_screen;
  for (int row = w.outer_top; row <= w.outer_bottom; ++row, block += width * 2) {
    const auto offset = static_cast<std::uint16_t>((row - 1) * 160 + (w.outer_left - 1) * 2);
    copy(pc::linear(video_state().text_segment, offset), block, static_cast<std::size_t>(width * 2));
  }
}

void draw_frame(const TextWindow& w) {
  const FrameStyle& s = kFrameStyles[w.frame_style];
  const auto attr = static_cast<std::uint8_t>(w.frame_attr);
  const int width = w.outer_right - w.outer_left + 1;
  screen_fill_cell(w.outer_top, w.outer_left, glyph(s.top), attr, width, 0);
  screen_fill_cell(w.outer_top, w.outer_left, glyph(s.top_left), attr, 1, 0);
  screen_fill_cell(w.outer_top, w.outer_right, glyph(s.top_right), attr, 1, 0);
  for (int row = w.outer_top + 1; row < w.outer_bottom; ++row) {
    screen_fill_cell(row, w.outer_left, glyph(s.left), attr, 1, 0);
    screen_fill_cell(row, w.outer_right, glyph(s.right), attr, 1, 0);
  }
  screen_fill_cell(w.outer_bottom, w.outer_left, glyph(s.bottom), attr, width, 0);
  screen_fill_cell(w.outer_bottom, w.outer_left, glyph(s.bottom_left), attr, 1, 0);
  screen_fill_cell(w.outer_bottom, w.outer_right, glyph(s.bottom_right), attr, 1, 0);
}

pc::VideoBios& bios() { return pc::this_pc().video(); }

}  // namespace

TextWindow* window_open(int top, int left, int bottom, int right, int frame, std::uint8_t frame_attr,
                        std::uint8_t text_attr) {
  pc::Heap& heap = pc::this_pc().heap();
  void* record = heap.allocate(sizeof(TextWindow));
  if (!record) {
    out_of_memory_message();
    pc::this_pc().exit(1);
  }
  TextWindow* w = new (record) TextWindow{};
  w->saved_cursor_row = static_cast<std::uint16_t>(cursor_row());
  w->saved_cursor_col = static_cast<std::uint16_t>(cursor_col());

  const long cells = static_cast<long>(bottom - top + 1) * (right - left + 1);
  w->saved_screen = cells > 0 ? static_cast<std::uint8_t*>(heap.allocate(static_cast<std::size_t>(cells) * 2)) : nullptr;
  if (!w->saved_screen) {
    heap.release(record);
    out_of_memory_message();
    return nullptr;
  }

  w->outer_top = static_cast<std::int16_t>(top);
  w->outer_left = static_cast<std::int16_t>(left);
  w->outer_bottom = static_cast<std::int16_t>(bottom);
  w->outer_right = static_cast<std::int16_t>(right);
  w->text_attr = text_attr;
  pc::Memory& mem = pc::this_pc().memory();
  for_each_outer_row(*w, [&](std::uint32_t video, std::uint8_t* block, std::size_t n) { mem.read_block(video, block, n); });
  bios().scroll_up(0, text_attr & ~kBlink, top - 1, left - 1, bottom - 1, right - 1);

  w->inner_top = static_cast<std::uint8_t>(top);
  w->inner_left = static_cast<std::uint8_t>(left);
  w->inner_bottom = static_cast<std::uint8_t>(bottom);
  w->inner_right = static_cast<std::uint8_t>(right);
  w->cursor_row = w->inner_top;
  w->cursor_col = w->inner_left;
  w->frame_style = kNoFrame;
  w->frame_attr = frame_attr;
  if (frame > 0) {
    ++w->inner_top;
    ++w->inner_left;
    --w->inner_bottom;
    --w->inner_right;
    w->cursor_row = w->inner_top;
    w->cursor_col = w->inner_left;
    w->frame_style = static_cast<std::int16_t>(frame < 10 ? frame - 1 : 0);
    draw_frame(*w);
  }
  return w;
}

void window_title(TextWindow* w, const char* text) {
  if (!w || w->frame_style > kLastFrameIndex) return;
  const int span = w->outer_right - w->outer_left;
  if (span > 1) {
    screen_fill_cell(w->outer_top, w->outer_left + 1, glyph(kFrameStyles[w->frame_style].top),
                     static_cast<std::uint8_t>(w->frame_attr), span - 1, 0);
  }
  const int length = static_cast<int>(std::strlen(text));
  if (length / 2 < span / 2) screen_put_text(w->outer_top, w->outer_left + span / 2 - length / 2, text, 0);
}

void window_close(TextWindow* w) {
  if (!w) return;
  pc::Memory& mem = pc::this_pc().memory();
  for_each_outer_row(*w, [&](std::uint32_t video, std::uint8_t* block, std::size_t n) { mem.write_block(video, block, n); });
  pc::Heap& heap = pc::this_pc().heap();
  heap.release(w->saved_screen);
  cursor_set(static_cast<std::uint16_t>(w->saved_cursor_row << 8 | w->saved_cursor_col));
  heap.release(w);
}

void window_clear(TextWindow* w) {
  if (!w) return;
  bios().scroll_up(0, w->text_attr, w->inner_top - 1, w->inner_left - 1, w->inner_bottom - 1, w->inner_right - 1);
  w->cursor_row = w->inner_top;
  w->cursor_col = w->inner_left;
}

void window_scroll_up(TextWindow* w) {
  if (!w) return;
  bios().scroll_up(1, w->text_attr, w->inner_top - 1, w->inner_left - 1, w->inner_bottom - 1, w->inner_right - 1);
  w->cursor_row = w->inner_bottom;
  w->cursor_col = w->inner_left;
}

void window_scroll_down(TextWindow* w) {
  if (!w) return;
  bios().scroll_down(1, w->text_attr, w->inner_top - 1, w->inner_left - 1, w->inner_bottom - 1, w->inner_right - 1);
  w->cursor_row = w->inner_top;
  w->cursor_col = w->inner_left;
}

void window_put_char(TextWindow* w, char c, int cursor_mode) {
  if (!w) return;
  // A soft cursor left at the window cursor goes first.
  screen_fill_cell(w->cursor_row, w->cursor_col, ' ', w->text_attr, 1, 0);
  if (c == '\b') {
    if (w->cursor_col > w->inner_left) {
      --w->cursor_col;
      screen_fill_cell(w->cursor_row, w->cursor_col, ' ', w->text_attr, 1, 0);
    }
  } else if (c == '\n' || c == '\r') {
    w->cursor_col = w->inner_left;
    ++w->cursor_row;
  } else {
    screen_fill_cell(w->cursor_row, w->cursor_col, c, w->text_attr, 1, 0);
    ++w->cursor_col;
  }
  if (w->cursor_col > w->inner_right) {
    w->cursor_col = w->inner_left;
    ++w->cursor_row;
  }
  if (w->cursor_row > w->inner_bottom) window_scroll_up(w);

  if (cursor_mode == 0) return;
  if (cursor_mode == 1) {
    cursor_set(static_cast<std::uint16_t>(w->cursor_row << 8 | w->cursor_col));
  } else {
    screen_fill_cell(w->cursor_row, w->cursor_col, kSoftCursorChar, static_cast<std::uint8_t>(w->text_attr | kBlink), 1, 0);
  }
}

void window_put_text(TextWindow* w, const char* text, int cursor_mode) {
  if (!w) return;
  for (const char* p = text; *p; ++p) window_put_char(w, *p, cursor_mode);
}

}  // namespace winlib
