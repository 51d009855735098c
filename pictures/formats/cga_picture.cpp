#include "pictures/formats/cga_picture.h"

#include <algorithm>

namespace pictures {

ImageResult CgaPictureImage(std::span<const uint8_t> lines, uint8_t mode, CgaColours colours) {
  ImageResult result;
  if (!IsCgaGraphicsMode(mode)) {
    result.status = FormatStatus::BadMode;
    return result;
  }
  const unsigned bitsPerPixel = mode == 6 ? 1 : 2;
  const unsigned pixelsPerByte = 8 / bitsPerPixel;
  const uint8_t mask = static_cast<uint8_t>((1u << bitsPerPixel) - 1);
  AllocateImage(result.image, kCgaLineBytes * pixelsPerByte, kCgaLines, 0);
  result.image.palette = CgaPalette(mode, colours);
  const size_t bytes = std::min(lines.size(), kCgaPictureBytes);
  uint8_t* out = result.image.pixels.data();
  for (size_t i = 0; i < bytes; ++i) {
    const uint8_t byte = lines[i];
    for (unsigned p = 0; p < pixelsPerByte; ++p)
      *out++ = static_cast<uint8_t>((byte >> (8 - bitsPerPixel * (p + 1))) & mask);
  }
  return result;
}

}  // namespace pictures
