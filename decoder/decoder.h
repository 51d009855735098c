#pragma once
// decoder: shows one SSTV picture file (an MTV file, or any file holding the
// TNC's grey-level stream) on the CGA in the 640 x 200 two-colour mode, read
// as 8-level pixels, then reports the picture line it ended on.
//
// Its reading differs from the terminal's: a single "p", "q" or "r" ends a
// line, the byte that ends a marker run is never drawn, "!" is a sync byte
// and "x" after a line end ends the picture.
#include <array>
#include <cstdint>

namespace decoder {

// The 4-dot pattern of each pixel value 0 (white) to 7 (black): low nibble,
// bit 3 leftmost, 1 = lit. Values 1 to 4 differ from the terminal's table.
inline constexpr std::array<std::uint8_t, 8> lut{15, 15, 13, 10, 12, 4, 2, 0};

inline constexpr char kDefaultFile[] = "uni8.mtv";
inline constexpr char kOpenFailure[] = "Failure opening file\r\n";

inline constexpr int kBytesPerLine = 80;  // screen bytes shown of a picture line
inline constexpr int kMaxRows = 199;      // picture lines 0 to 198
// More bytes than this between a line end and the next pixel byte are the
// sync sequence between two pictures.
inline constexpr int kMaxLineStartBytes = 5;

// The screen byte of a pixel byte (as sent, offset by 30h): its two pixels
// side by side, the first in the high nibble.
std::uint8_t screen_byte(std::uint8_t pixel_byte);

// The whole program: the file is its first argument, or uni8.mtv.
int decoder_main();

}  // namespace decoder
