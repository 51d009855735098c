#include "decoder/picture_walk.h"

namespace decoder {

namespace {

constexpr std::uint8_t kValueOffset = 0x30;

bool is_marker(int c) { return c == 'p' || c == 'q' || c == 'r'; }
bool is_sync_or_marker(int c) { return c == '!' || is_marker(c); }

// Where the next screen byte of the picture goes.
struct Cursor {
  std::int16_t row = 0;  // picture line
  std::int16_t col = 0;  // screen byte of the line
  std::uint16_t sp = 0;  // its offset in video memory
};

std::uint16_t line_start(std::int16_t row) {
  return static_cast<std::uint16_t>((row % 2 ? kOddBankOffset : 0) + (row / 2) * kBytesPerLine);
}

// Bytes past the 80th of a line are not shown. The column stops counting
// there, so that no length of line can wrap it back onto the screen.
void put(Cursor& at, int pixel_byte, ScreenSink& out) {
  if (at.col >= kBytesPerLine) return;
  out.put(at.sp, screen_byte(static_cast<std::uint8_t>(pixel_byte)));
  ++at.col;
  ++at.sp;
}

// After the byte that ended a marker run: the first pixel byte of the new
// line, or kEndOfData at the end of the data or when more than
// kMaxLineStartBytes were read.
int next_line_start(ByteSource& in) {
  for (int count = 1; count <= kMaxLineStartBytes + 1; ++count) {
    const int b = in.next();
    if (b == kEndOfData) return kEndOfData;
    if (!is_sync_or_marker(b)) return count <= kMaxLineStartBytes ? b : kEndOfData;
  }
  return kEndOfData;
}

}  // namespace

std::uint8_t screen_byte(std::uint8_t pixel_byte) {
  const auto v = static_cast<std::uint8_t>(pixel_byte - kValueOffset);
  return static_cast<std::uint8_t>(lut[(v & 0x38) >> 3] << 4 | lut[v & 0x07]);
}

std::int16_t draw_picture(ByteSource& in, ScreenSink& out) {
  Cursor at;
  int b = in.next();
  while (is_sync_or_marker(b)) b = in.next();
  while (b != kEndOfData) {
    put(at, b, out);
    b = in.next();
    if (!is_marker(b)) continue;  // the next pixel byte of the line, or the end
    while (is_marker(b)) b = in.next();
    if (b == kEndOfData) break;
    // b ends the line and is passed over.
    ++at.row;
    at.col = 0;
    at.sp = line_start(at.row);
    if (at.row >= kMaxRows || b == 'x') break;
    b = next_line_start(in);
  }
  return at.row;
}

}  // namespace decoder
