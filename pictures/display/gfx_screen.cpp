#include "pictures/display/gfx_screen.h"

#include <algorithm>

#include "pc/machine.h"
#include "pictures/formats/cga_picture.h"

namespace pictures {

namespace {

constexpr uint16_t kCgaSegment = 0xB800;
constexpr uint16_t kEgaSegment = 0xA000;
constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
constexpr uint8_t kMapMask = 2;
constexpr uint8_t kDataRotate = 3;
constexpr uint8_t kBitMask = 8;
constexpr uint8_t kAllPlanes = 0x0F;

constexpr uint8_t kRegisterValues = 64;
constexpr uint8_t kCgaBackgroundMask = 0x0F, kCgaPaletteMask = 0x01;

}  // namespace

void EgaPutPixel(int x, int y, uint8_t colour, uint16_t bytesPerRow) {
  pc::Machine& m = pc::this_pc();
  const auto offset = static_cast<uint16_t>(y * bytesPerRow + x / 8);
  m.out(kGraphicsIndex, kBitMask);
  m.out(kGraphicsData, static_cast<uint8_t>(0x80 >> (x % 8)));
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

std::optional<GfxPlot> GfxPlot::ForMode(uint8_t mode) {
  const std::optional<GfxLayout> layout = GfxLayoutFor(mode);
  if (!layout) return std::nullopt;
  if (IsCgaGraphicsMode(mode)) return GfxPlot(false, static_cast<int>(kCgaLineBytes), layout->height);
  return GfxPlot(true, layout->width, layout->height);
}

bool GfxPlot::Put(uint8_t value) {
  if (y_ >= height_) return false;
  if (planar_) {
    const auto bytesPerRow = static_cast<uint16_t>(width_ / 8);
    EgaPutPixel(x_, y_, static_cast<uint8_t>(value >> 4), bytesPerRow);
    EgaPutPixel(x_ + 1, y_, static_cast<uint8_t>(value & 0x0F), bytesPerRow);
    x_ += 2;
  } else {
    pc::this_pc().memory().poke(kCgaSegment, static_cast<uint16_t>(CgaLineOffset(static_cast<size_t>(y_)) + x_), value);
    x_ += 1;
  }
  if (x_ >= width_) {
    x_ = 0;
    ++y_;
  }
  return y_ < height_;
}

bool AdjustGfxRegister(GfxHeaderBytes& header, char key) {
  int step = 0, index = 0;
  if (key >= 'A' && key <= 'Q') {
    step = 1;
    index = key - 'A' + 1;
  } else if (key >= 'a' && key <= 'q') {
    step = kRegisterValues - 1;
    index = key - 'a' + 1;
  } else {
    return false;
  }
  uint8_t& value = header[static_cast<size_t>(index)];
  value = static_cast<uint8_t>((value + step) % kRegisterValues);
  return true;
}

void MaskCgaColours(GfxHeaderBytes& header) {
  header[1] &= kCgaBackgroundMask;
  header[2] &= kCgaPaletteMask;
}

void ApplyGfxColours(const GfxHeaderBytes& header) {
  pc::VideoBios& video = pc::this_pc().video();
  if (IsCgaGraphicsMode(header[0])) {
    video.set_background(header[1]);
    video.set_palette(header[2]);
    return;
  }
  uint8_t registers[17];
  std::copy(header.begin() + 1, header.end(), registers);
  video.set_palette_registers(registers);
}

}  // namespace pictures
