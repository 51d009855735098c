#pragma once
// The SSTV picture stream of the TNC (`GreyLevelStream`: pixel bytes offset by
// 30h, lines ended by runs of `LineEndMarker`s) and its file form `MtvFile`.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pictures/formats/indexed_image.h"

namespace pictures {

enum class GreyLevels : uint8_t { Eight = 8, Four = 4 };

constexpr int PixelsPerByte(GreyLevels levels) { return levels == GreyLevels::Eight ? 2 : 3; }
constexpr uint8_t BlackLevel(GreyLevels levels) { return static_cast<uint8_t>(static_cast<int>(levels) - 1); }

// "p", "q" and "r".
constexpr bool IsLineEndMarker(uint8_t c) { return c >= 'p' && c <= 'r'; }
inline constexpr uint8_t kLineEndMarker = 'r';
inline constexpr size_t kLineEndRun = 2;     // markers that end a line
inline constexpr size_t kFrameMarkerRun = 9;  // markers of the vertical sync around a picture

// The pixels of one pixel byte, leftmost first: 0 (white) to 7 or 3 (black).
struct GreyPixels {
  std::array<uint8_t, 3> value{};
  int count = 0;
};
GreyPixels UnpackGreyByte(uint8_t byte, GreyLevels levels);

// The pixel byte (as sent) for up to PixelsPerByte pixels; missing ones are white.
uint8_t PackGreyByte(std::span<const uint8_t> pixels, GreyLevels levels);

// A picture as lines of pixel values.
struct GreyLevelPicture {
  std::vector<std::vector<uint8_t>> lines;
};

struct GreyReadResult {
  GreyLevelPicture picture;
  FormatStatus status = FormatStatus::Ok;
};

// The terminal's reading: markers before the first pixel byte are passed over,
// a run of two or more markers ends a line (a single one ends nothing), and a
// run of nine or more after picture data ends the picture. Every other byte is
// a pixel byte. Empty when no pixel byte is found.
GreyReadResult ReadGreyLevelStream(std::span<const uint8_t> stream, GreyLevels levels);

// The pixel bytes of one line (the last byte padded with white pixels).
void AppendGreyLevelLine(std::span<const uint8_t> pixels, GreyLevels levels, std::vector<uint8_t>& out);

// A whole picture as the TNC sends it: frame marker, the lines separated by
// two markers, frame marker.
std::vector<uint8_t> WriteGreyLevelStream(const GreyLevelPicture& picture, GreyLevels levels);

// `MtvFile`: 100 "r", the received stream, 25 "r".
inline constexpr size_t kMtvLeadMarkers = 100;
inline constexpr size_t kMtvTrailMarkers = 25;

struct MtvFile {
  std::vector<uint8_t> stream;
};

struct MtvReadResult {
  MtvFile file;
  FormatStatus status = FormatStatus::Ok;
};

std::vector<uint8_t> WriteMtvFile(const MtvFile& file);

// Takes the frame off; NoFrame (with the whole data as the stream) when the
// file does not begin with 100 and end with 25 "r".
MtvReadResult ReadMtvFile(std::span<const uint8_t> data);

// Grey levels from white (index 0) to black.
std::vector<Rgb> GreyPalette(GreyLevels levels);

// The picture as wide as its longest line; shorter lines end in black, as the
// screen shows what was not drawn.
ImageResult GreyLevelImage(const GreyLevelPicture& picture, GreyLevels levels);

// An `MtvFile` (or any file holding a `GreyLevelStream`), read with the given
// levels; the file does not record them, and the decoder takes 8.
ImageResult DecodeMtvImage(std::span<const uint8_t> data, GreyLevels levels = GreyLevels::Eight);

}  // namespace pictures
