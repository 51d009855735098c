#pragma once
// Framed pop-up windows over the text screen. Each saves the cells it covers
// and gives them back when it closes, so windows must close in the reverse
// order of opening. Every operation does nothing when given no window.
#include <cstdint>

namespace winlib {

// Top-left, top-right, bottom-left, bottom-right corners, top, bottom, left
// and right edges, in code page 437.
struct FrameStyle {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, top, bottom, left, right;
};
inline constexpr int kFrameStyleCount = 9;
extern const FrameStyle kFrameStyles[kFrameStyleCount];
inline constexpr std::int16_t kNoFrame = 99;

struct TextWindow {
  // Where text goes: the outer rectangle less the frame.
  std::uint8_t inner_top, inner_left, inner_bottom, inner_right;
  std::uint8_t cursor_row, cursor_col;  // where the next character goes
  std::uint8_t text_attr;
  std::int16_t frame_style;  // index into kFrameStyles, or kNoFrame
  std::uint16_t frame_attr;
  std::int16_t outer_top, outer_left, outer_bottom, outer_right;
  std::uint16_t saved_cursor_row, saved_cursor_col;  // the screen cursor at opening
  std::uint8_t* saved_screen;  // outer rows * outer columns * 2 bytes
};

inline constexpr char kWindowMemoryMessage[] = "Out of memory allocating window space.";

// frame <= 0: no frame; 1..9: style frame - 1; 10 or more: the blank style.
// With no memory for the record the program ends (code 1); with none for the
// saved cells the result is nullptr and the program goes on.
TextWindow* window_open(int top, int left, int bottom, int right, int frame, std::uint8_t frame_attr,
                        std::uint8_t text_attr);
void window_title(TextWindow* w, const char* text);
void window_close(TextWindow* w);
void window_clear(TextWindow* w);
void window_scroll_up(TextWindow* w);
void window_scroll_down(TextWindow* w);

// Cursor modes: 0 leaves the screen cursor alone, 1 moves it to the window
// cursor, anything else (callers use 3) draws the soft cursor there.
inline constexpr int kSoftCursor = 3;
void window_put_char(TextWindow* w, char c, int cursor_mode);
void window_put_text(TextWindow* w, const char* text, int cursor_mode);

}  // namespace winlib
