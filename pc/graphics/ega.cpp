#include "pc/graphics/ega.h"

namespace pc {

namespace {
constexpr int kMapMask = 2;
constexpr int kSetReset = 0, kEnableSetReset = 1, kRotate = 3, kReadMap = 4, kBitMask = 8;
}  // namespace

EgaCard::EgaCard(PortBus& ports, Memory& memory) {
  for (auto& p : planes_) p.assign(kPlaneBytes, 0);
  ports.attach(0x3C4, 0x3C5, this);
  ports.attach(0x3CE, 0x3CF, this);
  memory.map(kMemory, kMemory + kPlaneBytes, this);
  reset(true);
}

void EgaCard::reset(bool clear_planes) {
  if (clear_planes) {
    for (auto& p : planes_) std::fill(p.begin(), p.end(), std::uint8_t{0});
  }
  seq_.fill(0);
  gc_.fill(0);
  seq_[kMapMask] = 0x0F;
  gc_[kBitMask] = 0xFF;
  latch_.fill(0);
}

int EgaCard::pixel(std::uint32_t offset, int bit) const {
  int colour = 0;
  for (int p = 0; p < 4; ++p) colour |= ((plane(p, offset) >> bit) & 1) << p;
  return colour;
}

void EgaCard::put_pixel(std::uint32_t offset, int bit, int colour) {
  offset &= kPlaneBytes - 1;
  for (int p = 0; p < 4; ++p) {
    auto& b = planes_[p][offset];
    b = static_cast<std::uint8_t>((colour >> p) & 1 ? b | (1 << bit) : b & ~(1 << bit));
  }
}

std::uint8_t EgaCard::in(std::uint16_t port) {
  switch (port) {
    case 0x3C4: return seq_index_;
    case 0x3C5: return seq_[seq_index_];
    case 0x3CE: return gc_index_;
    default: return gc_[gc_index_];
  }
}

void EgaCard::out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C4: seq_index_ = value & 7; break;
    case 0x3C5: seq_[seq_index_] = value; break;
    case 0x3CE: gc_index_ = value & 15; break;
    default: gc_[gc_index_] = value; break;
  }
}

std::uint8_t EgaCard::read(std::uint32_t addr) {
  const std::uint32_t off = (addr - kMemory) & (kPlaneBytes - 1);
  for (int p = 0; p < 4; ++p) latch_[p] = planes_[p][off];
  return latch_[gc_[kReadMap] & 3];
}

void EgaCard::write(std::uint32_t addr, std::uint8_t value) {
  const std::uint32_t off = (addr - kMemory) & (kPlaneBytes - 1);
  const int rotate = gc_[kRotate] & 7;
  const int function = (gc_[kRotate] >> 3) & 3;
  const auto rotated = static_cast<std::uint8_t>((value >> rotate) | (value << (8 - rotate)));
  const std::uint8_t mask = gc_[kBitMask];
  for (int p = 0; p < 4; ++p) {
    if (!(seq_[kMapMask] & (1 << p))) continue;
    std::uint8_t data = rotated;
    if (gc_[kEnableSetReset] & (1 << p)) data = (gc_[kSetReset] & (1 << p)) ? 0xFF : 0x00;
    switch (function) {
      case 1: data &= latch_[p]; break;
      case 2: data |= latch_[p]; break;
      case 3: data ^= latch_[p]; break;
      default: break;
    }
    planes_[p][off] = static_cast<std::uint8_t>((data & mask) | (latch_[p] & ~mask));
  }
}

}  // namespace pc
