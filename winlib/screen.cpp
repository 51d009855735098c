#include "winlib/screen.h"

#include "pc/machine.h"

namespace winlib {

namespace {

constexpr std::uint16_t kRowBytes = 160;
constexpr std::uint8_t kMonochromeMode = 7;

thread_local VideoState video;

// Byte offset of a cell in the text segment, 0 standing for the cursor's row
// or column. Offsets are 16-bit, as within one segment.
std::uint16_t cell_offset(int row, int col) {
  if (row == 0) row = cursor_row();
  if (col == 0) col = cursor_col();
  return static_cast<std::uint16_t>((row - 1) * kRowBytes + (col - 1) * 2);
}

void put_char(std::uint16_t& offset, char ch) {
  pc::this_pc().memory().poke(video.text_segment, offset, static_cast<std::uint8_t>(ch));
  offset = static_cast<std::uint16_t>(offset + 2);
}

void put_cell(std::uint16_t& offset, char ch, std::uint8_t attr) {
  pc::this_pc().memory().poke(video.text_segment, static_cast<std::uint16_t>(offset + 1), attr);
  put_char(offset, ch);
}

// The cursor goes to the cell at offset, the one after the run.
void cursor_to(std::uint16_t offset) {
  const int cell = offset / 2;
  pc::this_pc().video().set_cursor(0, {static_cast<std::uint8_t>(cell / 80), static_cast<std::uint8_t>(cell % 80)});
}

}  // namespace

const VideoState& video_state() { return video; }

void screen_init() {
  pc::VideoBios& bios = pc::this_pc().video();
  video.video_mode = bios.mode();
  video.screen_columns = bios.columns();
  video.text_segment = video.video_mode == kMonochromeMode ? 0xB000 : 0xB800;
  const pc::CursorShape shape = bios.cursor_shape();
  video.normal_cursor_start = shape.start;
  video.normal_cursor_end = shape.end;
}

void screen_put_text(int row, int col, const char* text, int move_cursor) {
  std::uint16_t offset = cell_offset(row, col);
  for (const char* p = text; *p; ++p) put_char(offset, *p);
  if (move_cursor) cursor_to(offset);
}

void screen_put_text_attr(int row, int col, const char* text, std::uint8_t attr, int move_cursor) {
  std::uint16_t offset = cell_offset(row, col);
  for (const char* p = text; *p; ++p) put_cell(offset, *p, attr);
  if (move_cursor) cursor_to(offset);
}

void screen_fill_char(int row, int col, char ch, int count, int move_cursor) {
  std::uint16_t offset = cell_offset(row, col);
  for (int i = 0; i < count; ++i) put_char(offset, ch);
  if (move_cursor) cursor_to(offset);
}

void screen_fill_cell(int row, int col, char ch, std::uint8_t attr, int count, int move_cursor) {
  std::uint16_t offset = cell_offset(row, col);
  for (int i = 0; i < count; ++i) put_cell(offset, ch, attr);
  if (move_cursor) cursor_to(offset);
}

void screen_fill_attr(int row, int col, std::uint8_t attr, int count) {
  std::uint16_t offset = cell_offset(row, col);
  for (int i = 0; i < count; ++i, offset = static_cast<std::uint16_t>(offset + 2)) {
    pc::this_pc().memory().poke(video.text_segment, static_cast<std::uint16_t>(offset + 1), attr);
  }
}

std::uint16_t screen_read_cell(int row, int col) {
  const std::uint16_t offset = cell_offset(row, col);
  pc::Memory& mem = pc::this_pc().memory();
  return static_cast<std::uint16_t>(mem.peek(video.text_segment, offset) |
                                    mem.peek(video.text_segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void cursor_shape(int mode) {
  pc::VideoBios& bios = pc::this_pc().video();
  switch (mode) {
    case 0:
      bios.set_cursor_shape(0x20, 0);
      break;
    case 3:
      bios.set_cursor_shape(2, video.video_mode == kMonochromeMode ? 11 : 5);
      break;
    default:
      bios.set_cursor_shape(video.normal_cursor_start, video.normal_cursor_end);
      break;
  }
}

std::uint16_t cursor_get() {
  const pc::CursorPos pos = pc::this_pc().video().cursor(0);
  return static_cast<std::uint16_t>((pos.row + 1) << 8 | (pos.col + 1));
}

int cursor_row() { return cursor_get() >> 8; }

int cursor_col() { return cursor_get() & 0xFF; }

void cursor_set(std::uint16_t row_col) {
  pc::this_pc().video().set_cursor(
      0, {static_cast<std::uint8_t>((row_col >> 8) - 1), static_cast<std::uint8_t>((row_col & 0xFF) - 1)});
}

}  // namespace winlib
