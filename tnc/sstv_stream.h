// The SSTV picture stream the TNC sends (`GreyLevelStream`): picture lines of
// pixel bytes (values 00h-3Fh offset by 30h), 8 levels two pixels a byte or
// 4 levels three pixels a byte, leftmost pixel in the high bits, 0 white.
// Runs of `LineEndMarker`s separate the lines; a run of at least nine is the
// frame marker before a picture and after its last line.
#pragma once

#include <cstdint>
#include <vector>

#include "tnc/grey_image.h"

namespace tnc {

inline constexpr int kSstvWidth = 160;
inline constexpr int kSstvMinLines = 90;
inline constexpr int kSstvMaxLines = 240;
inline constexpr std::uint8_t kLineEndMarker = 'r';
inline constexpr int kLineEndRun = 2;
inline constexpr int kFrameMarkerRun = 16;

// 0 (white) to levels - 1 (black).
int grey_level(std::uint8_t grey, int levels);

// Scales to 160 pixels wide, keeping the aspect within 90 to 240 lines.
GreyImage fit_sstv_picture(const GreyImage& image);

// The pixel bytes of one line of a fitted picture, with 8 or 4 levels.
std::vector<std::uint8_t> sstv_line_bytes(const GreyImage& fitted, int line, int levels);

}  // namespace tnc
