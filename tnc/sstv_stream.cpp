#include "tnc/sstv_stream.h"

#include <algorithm>

#include "tnc/fax_stream.h"

namespace tnc {

int grey_level(std::uint8_t grey, int levels) { return (255 - grey) * levels / 256; }

GreyImage fit_sstv_picture(const GreyImage& image) {
  if (image.empty()) return make_grey_image(kSstvWidth, kSstvMinLines, 255);
  std::int64_t lines = (static_cast<std::int64_t>(image.height) * kSstvWidth + image.width / 2) / image.width;
  lines = std::clamp<std::int64_t>(lines, kSstvMinLines, kSstvMaxLines);
  if (image.width == kSstvWidth && image.height == lines) return image;
  return resample(image, kSstvWidth, static_cast<int>(lines));
}

std::vector<std::uint8_t> sstv_line_bytes(const GreyImage& fitted, int line, int levels) {
  const int per_byte = levels == 8 ? 2 : 3;
  const int bits = levels == 8 ? 3 : 2;
  std::vector<std::uint8_t> bytes;
  bytes.reserve((kSstvWidth + per_byte - 1) / per_byte);
  for (int x = 0; x < fitted.width; x += per_byte) {
    int value = 0;
    for (int i = 0; i < per_byte; ++i) {
      const int px = x + i;
      const int level = px < fitted.width ? grey_level(fitted.at(px, line), levels) : 0;
      value = (value << bits) | level;
    }
    bytes.push_back(static_cast<std::uint8_t>(value + kStreamOffset));
  }
  return bytes;
}

}  // namespace tnc
