#include "converter/picture_plot.h"

#include "pc/machine.h"
#include "pictures/formats/cga_picture.h"
#include "pictures/formats/gfx_file.h"

namespace converter {

namespace {

constexpr std::uint16_t kCgaSegment = 0xB800;
constexpr std::uint16_t kEgaSegment = 0xA000;
constexpr std::uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr std::uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
constexpr std::uint8_t kMapMask = 2;
constexpr std::uint8_t kDataRotate = 3;
constexpr std::uint8_t kBitMask = 8;
constexpr std::uint8_t kAllPlanes = 0x0F;

}  // namespace

void ega_put_pixel(int x, int y, std::uint8_t colour, std::uint16_t bytes_per_row) {
  pc::Machine& m = pc::this_pc();
  const auto offset = static_cast<std::uint16_t>(y * bytes_per_row + x / 8);
  m.out(kGraphicsIndex, kBitMask);
  m.out(kGraphicsData, static_cast<std::uint8_t>(0x80 >> (x % 8)));
  m.out(kSequencerIndex, kMapMask);
  m.out(kSequencerData, kAllPlanes);
  (void)m.memory().peek(kEgaSegment, offset);
  m.memory().poke(kEgaSegment, offset, 0x00);
  m.out(kSequencerData, colour);
  m.memory().poke(kEgaSegment, offset, 0xFF);
  m.out(kSequencerData, kAllPlanes);
  m.out(kGraphicsIndex, kDataRotate);
  m.out(kGraphicsData, 0);
  m.out(kGraphicsIndex, kBitMask);
  m.out(kGraphicsData, 0xFF);
}

std::optional<PicturePlot> PicturePlot::for_mode(std::uint8_t mode) {
  const std::optional<pictures::GfxLayout> layout = pictures::GfxLayoutFor(mode);
  if (!layout) return std::nullopt;
  if (pictures::IsCgaGraphicsMode(mode)) return PicturePlot(false, static_cast<int>(pictures::kCgaLineBytes), layout->height);
  return PicturePlot(true, layout->width, layout->height);
}

bool PicturePlot::put(std::uint8_t value) {
  if (y_ >= height_) return false;
  if (planar_) {
    const auto bytes_per_row = static_cast<std::uint16_t>(width_ / 8);
    ega_put_pixel(x_, y_, static_cast<std::uint8_t>(value >> 4), bytes_per_row);
    ega_put_pixel(x_ + 1, y_, static_cast<std::uint8_t>(value & 0x0F), bytes_per_row);
    x_ += 2;
  } else {
    pc::this_pc().memory().poke(kCgaSegment, static_cast<std::uint16_t>(pictures::CgaLineOffset(static_cast<std::size_t>(y_)) + x_), value);
    x_ += 1;
  }
  if (x_ >= width_) {
    x_ = 0;
    ++y_;
  }
  return y_ < height_;
}

}  // namespace converter
