#include "tnc/test_charts.h"

#include "tnc/fax_stream.h"
#include "tnc/sstv_stream.h"

namespace tnc {

namespace {

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kWhite = 255;

void set(GreyImage& image, int x, int y, std::uint8_t grey) {
  if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
    image.pixels[static_cast<std::size_t>(y) * image.width + x] = grey;
  }
}

bool inside_ring(int x, int y, int cx, int cy, int r, int thickness) {
  const long d = static_cast<long>(x - cx) * (x - cx) + static_cast<long>(y - cy) * (y - cy);
  const long outer = static_cast<long>(r) * r;
  const long inner = static_cast<long>(r - thickness) * (r - thickness);
  return d <= outer && d >= inner;
}

GreyImage inverted(GreyImage image) {
  for (auto& p : image.pixels) p = static_cast<std::uint8_t>(255 - p);
  return image;
}

}  // namespace

GreyImage make_fax_chart(int width) {
  const int height = kFaxStripDots * ((width * 2 / 3) / kFaxStripDots);
  GreyImage chart = make_grey_image(width, height, kWhite);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
      bool black = frame;
      if (y >= height / 8 && y < height * 3 / 8) {
        // Bars: each pair of black and white one dot wider than the last.
        int pos = x - width / 16;
        for (int w = 1; pos >= 0; ++w) {
          if (pos < w) { black = true; break; }
          pos -= 2 * w;
        }
        if (x >= width / 2) black = false;
      }
      if (y >= height / 2 && y < height * 7 / 8 && x >= width / 16 && x < width / 2) {
        black = ((x / 12) + (y / 12)) % 2 == 0;
      }
      if (inside_ring(x, y, width * 3 / 4, height / 2, height / 3, 6)) black = true;
      if (black) set(chart, x, y, kBlack);
    }
  }
  return chart;
}

GreyImage make_sstv_chart() {
  constexpr int kHeight = 120;
  GreyImage chart = make_grey_image(kSstvWidth, kHeight, kWhite);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kSstvWidth; ++x) {
      std::uint8_t grey;
      if (y < kHeight / 3) {
        grey = static_cast<std::uint8_t>(255 - (x * 8 / kSstvWidth) * 255 / 7);  // wedge
      } else if (y < kHeight * 2 / 3) {
        grey = static_cast<std::uint8_t>(x * 255 / (kSstvWidth - 1));  // ramp
      } else {
        grey = ((x / 10) + (y / 10)) % 2 == 0 ? kWhite : kBlack;
      }
      if (inside_ring(x, y, kSstvWidth / 2, kHeight / 2, kHeight / 3, 3)) grey = kBlack;
      set(chart, x, y, grey);
    }
  }
  return chart;
}

GreyImage ChartSource::next(PictureKind kind) {
  if (kind == PictureKind::Fax) {
    const bool second = fax_count_++ % 2 == 1;
    GreyImage chart = make_fax_chart(kDefaultFaxWidth);
    return second ? inverted(std::move(chart)) : chart;
  }
  const bool second = sstv_count_++ % 2 == 1;
  GreyImage chart = make_sstv_chart();
  return second ? inverted(std::move(chart)) : chart;
}

}  // namespace tnc
