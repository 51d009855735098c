#pragma once
// An RGB picture of the PC's screen, 8 bits a channel, row after row.
#include <cstdint>
#include <vector>

#include "pc/graphics/colours.h"

namespace host::display {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<pc::Rgb> pixels;

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  pc::Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  const pc::Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  bool empty() const { return pixels.empty(); }
  bool operator==(const Image&) const = default;
};

// The size a PC monitor shows a picture at: 4:3, at least 640 wide, so each
// mode keeps its aspect ratio.
struct Size {
  int width;
  int height;
};
Size monitor_size(int width);

}  // namespace host::display
