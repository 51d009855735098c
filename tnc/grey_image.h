// A picture in grey levels, the form every picture source delivers.
#pragma once

#include <cstdint>
#include <vector>

namespace tnc {

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row from the top; 0 black, 255 white

  bool empty() const { return width <= 0 || height <= 0; }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

GreyImage make_grey_image(int width, int height, std::uint8_t fill);

// Scales to width x height, averaging the source pixels each target pixel
// covers (the same picture when the size does not change).
GreyImage resample(const GreyImage& image, int width, int height);

// Copies `image` into a white canvas of the given height (cut or padded below).
GreyImage with_height(const GreyImage& image, int height);

}  // namespace tnc
