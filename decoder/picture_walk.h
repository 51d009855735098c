#pragma once
// The decoder's reading of a file: which screen byte each pixel byte becomes
// and where it goes, line by line, and the picture line it ends on. The
// bytes come from a source and the screen bytes go to a sink, so the rules
// stand apart from the file and the adapter.
#include <array>
#include <cstdint>

namespace decoder {

// The 4-dot pattern of each pixel value 0 (white) to 7 (black): low nibble,
// bit 3 leftmost, 1 = lit. Values 1 to 4 differ from the terminal's table.
inline constexpr std::array<std::uint8_t, 8> lut{15, 15, 13, 10, 12, 4, 2, 0};

inline constexpr int kBytesPerLine = 80;  // screen bytes shown of a picture line
inline constexpr int kMaxRows = 199;      // picture lines 0 to 198
inline constexpr std::uint16_t kOddBankOffset = 0x2000;
// More bytes than this between a line end and the next pixel byte are the
// sync sequence between two pictures.
inline constexpr int kMaxLineStartBytes = 5;

inline constexpr int kEndOfData = -1;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte of the file, or kEndOfData.
  virtual int next() = 0;
};

class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  // offset in the CGA's video memory: even lines from 0, odd ones from 2000h.
  virtual void put(std::uint16_t offset, std::uint8_t screen_byte) = 0;
};

// The screen byte of a pixel byte (as sent, offset by 30h): its two pixels
// side by side, the first in the high nibble.
std::uint8_t screen_byte(std::uint8_t pixel_byte);

// Draws the picture the bytes hold and returns the line it ended on.
//  - "!", "p", "q" and "r" before the first pixel byte are passed over;
//  - a single "p", "q" or "r" ends a line, and so does a run of them; the
//    byte that ends the run is passed over and never drawn;
//  - the picture ends at the end of the data, at line 199, at an "x" that
//    ends a run, or when more than five sync bytes and markers follow the
//    byte that ended it;
//  - a line shows its first 80 pixel bytes.
std::int16_t draw_picture(ByteSource& in, ScreenSink& out);

}  // namespace decoder
