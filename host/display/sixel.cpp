#include "host/display/sixel.h"

#include <map>
#include <vector>

#include "host/optional/sixel.h"

namespace host::display {

namespace {

int collect(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return size;
}

std::uint32_t key(const pc::Rgb& c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

}  // namespace

std::string sixel_image(const Image& image, int width, int height) {
  if (image.empty() || width < 1 || height < 1) return {};
  const optional::SixelApi* sixel = optional::sixel_api();
  if (!sixel) return {};
  // PC pictures have few colours: index them exactly rather than dither.
  std::map<std::uint32_t, int> index;
  std::vector<unsigned char> palette;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const pc::Rgb& c = image.at(x * image.width / width, y * image.height / height);
      auto [it, added] = index.try_emplace(key(c), static_cast<int>(index.size()));
      if (added) {
        if (index.size() > 256) return {};
        palette.insert(palette.end(), {c.r, c.g, c.b});
      }
      pixels[static_cast<std::size_t>(y * width + x)] = static_cast<unsigned char>(it->second);
    }
  }
  std::string out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  bool ok = SIXEL_SUCCEEDED(sixel->sixel_output_new(&output, collect, &out, nullptr)) &&
            SIXEL_SUCCEEDED(sixel->sixel_dither_new(&dither, static_cast<int>(index.size()), nullptr));
  if (ok) {
    sixel->sixel_output_set_8bit_availability(output, CSIZE_7BIT);
    sixel->sixel_dither_set_palette(dither, palette.data());
    sixel->sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    ok = SIXEL_SUCCEEDED(sixel->sixel_encode(pixels.data(), width, height, 8, dither, output));
  }
  if (dither) sixel->sixel_dither_unref(dither);
  if (output) sixel->sixel_output_unref(output);
  return ok ? out : std::string();
}

}  // namespace host::display
