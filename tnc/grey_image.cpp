#include "tnc/grey_image.h"

#include <algorithm>
#include <cstring>

namespace tnc {

GreyImage make_grey_image(int width, int height, std::uint8_t fill) {
  GreyImage image;
  image.width = std::max(width, 0);
  image.height = std::max(height, 0);
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, fill);
  return image;
}

GreyImage resample(const GreyImage& image, int width, int height) {
  GreyImage out = make_grey_image(width, height, 255);
  if (image.empty() || out.empty()) return out;
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(static_cast<std::int64_t>(y) * image.height / height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * image.height / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(static_cast<std::int64_t>(x) * image.width / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<std::int64_t>(x + 1) * image.width / width));
      std::uint64_t sum = 0;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) sum += image.at(sx, sy);
      }
      const std::uint64_t count = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
      out.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>((sum + count / 2) / count);
    }
  }
  return out;
}

GreyImage with_height(const GreyImage& image, int height) {
  GreyImage out = make_grey_image(image.width, height, 255);
  const int rows = std::min(image.height, out.height);
  if (rows > 0) {
    std::memcpy(out.pixels.data(), image.pixels.data(), static_cast<std::size_t>(rows) * image.width);
  }
  return out;
}

}  // namespace tnc
