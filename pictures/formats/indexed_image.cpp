#include "pictures/formats/indexed_image.h"

namespace pictures {

bool AllocateImage(IndexedImage& image, size_t width, size_t height, uint8_t fill) {
  if (width == 0 || height == 0 || width > kMaxImagePixels / height) return false;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(width * height, fill);
  return true;
}

}  // namespace pictures
