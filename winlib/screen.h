#pragma once
// Direct video: characters and attributes written straight into text memory,
// and the BIOS cursor. Rows 1-25 and columns 1-80; a row or column of 0 means
// where the screen cursor (page 0) stands. A run that passes column 80 goes
// on at column 1 of the next row, as video memory is laid out.
#include <cstdint>

namespace winlib {

// What screen_init found; one per program.
struct VideoState {
  std::uint16_t text_segment = 0xB800;  // B000h in mode 7
  std::uint8_t video_mode = 3;          // the mode to come back to after a picture
  std::uint8_t screen_columns = 80;
  std::uint8_t normal_cursor_start = 6;
  std::uint8_t normal_cursor_end = 7;
};

const VideoState& video_state();

void screen_init();

// move_cursor != 0 leaves the screen cursor on the cell after the last one written.
void screen_put_text(int row, int col, const char* text, int move_cursor);
void screen_put_text_attr(int row, int col, const char* text, std::uint8_t attr, int move_cursor);
void screen_fill_char(int row, int col, char ch, int count, int move_cursor);
void screen_fill_cell(int row, int col, char ch, std::uint8_t attr, int count, int move_cursor);
void screen_fill_attr(int row, int col, std::uint8_t attr, int count);
// Character in the low byte, attribute in the high byte.
std::uint16_t screen_read_cell(int row, int col);

// 0 hides the cursor, 3 is the tall (overwrite) shape, anything else the
// normal shape found at start-up.
void cursor_shape(int mode);
// row * 256 + column, 1-based.
std::uint16_t cursor_get();
int cursor_row();
int cursor_col();
void cursor_set(std::uint16_t row_col);

}  // namespace winlib
