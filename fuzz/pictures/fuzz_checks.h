#pragma once
// Properties every fuzz target of the picture formats holds its readers to;
// a broken one stops the run at once.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "pictures/formats/indexed_image.h"

namespace pictures {

inline void Require(bool condition) {
  if (!condition) __builtin_trap();
}

inline void CheckImage(const ImageResult& result) {
  const IndexedImage& image = result.image;
  Require(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  Require(image.pixels.size() <= kMaxImagePixels);
  if (result.status == FormatStatus::Ok) Require(!image.pixels.empty());
  for (uint8_t pixel : image.pixels) Require(pixel < image.palette.size());
}

inline bool SameBytes(const std::vector<uint8_t>& bytes, std::span<const uint8_t> input) {
  return bytes.size() == input.size() && std::equal(bytes.begin(), bytes.end(), input.begin());
}

}  // namespace pictures
