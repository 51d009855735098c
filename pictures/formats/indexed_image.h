#pragma once
// A decoded picture: one palette index per pixel, rows from the top.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height palette indexes, row after row
  std::vector<Rgb> palette;
};

// Outcome of a reader. Readers that stop early still hand back what they
// decoded up to that point, with the reason here.
enum class FormatStatus : uint8_t {
  Ok,
  Truncated,     // the data ended inside a record; the part that was there is kept
  BadWidthCode,  // a FAX line's WidthCode is not in the table
  SyncError,     // a FAX byte where a line should start is none of the expected ones
  WrongSize,     // not the size the format demands
  NoFrame,       // an MTV file without its marker frame
  BadMode,       // a GFX video mode that has no pixel layout
  Empty,         // no picture data at all
  TooLarge,      // the decoded picture would exceed kMaxImagePixels
};

// Far beyond any picture of the suite (a 64001-byte FAX file of 900-dot lines
// is under 400 000 pixels), small enough that hostile input cannot exhaust memory.
inline constexpr size_t kMaxImagePixels = size_t{1} << 24;

struct ImageResult {
  IndexedImage image;
  FormatStatus status = FormatStatus::Ok;
};

// Allocates a width x height image filled with `fill`; false when it would be
// empty or larger than kMaxImagePixels.
bool AllocateImage(IndexedImage& image, size_t width, size_t height, uint8_t fill);

}  // namespace pictures
