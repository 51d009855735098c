#pragma once
// The EGA's (and VGA's) planar memory at A000h and the registers that reach
// it: the sequencer (3C4h/3C5h; register 2 the map mask) and the graphics
// controller (3CEh/3CFh; 0 set/reset, 1 enable set/reset, 3 data rotate and
// function, 4 read map select, 8 bit mask). Write mode 0 and read mode 0,
// with the latches a read loads; the other modes are not modelled. The
// attribute controller's palette is set through the BIOS.
#include <array>
#include <cstdint>
#include <vector>

#include "pc/memory.h"
#include "pc/ports.h"

namespace pc {

class EgaCard final : public PortDevice, public MemoryDevice {
 public:
  static constexpr std::uint32_t kMemory = 0xA0000;
  static constexpr std::uint32_t kPlaneBytes = 0x10000;
  static constexpr int kPaletteRegisters = 17;  // 16 colours, then the overscan

  EgaCard(PortBus& ports, Memory& memory);

  // The BIOS's state after a mode set: registers to their defaults, planes
  // cleared when asked.
  void reset(bool clear_planes);

  std::uint8_t plane(int p, std::uint32_t offset) const { return planes_[p][offset & (kPlaneBytes - 1)]; }
  // The colour (0-15) of a pixel, from the four planes.
  int pixel(std::uint32_t offset, int bit) const;
  // Stores a pixel's colour in all four planes, bypassing the registers.
  void put_pixel(std::uint32_t offset, int bit, int colour);

  std::array<std::uint8_t, kPaletteRegisters>& palette() { return palette_; }
  const std::array<std::uint8_t, kPaletteRegisters>& palette() const { return palette_; }

  std::uint8_t sequencer(int index) const { return seq_[static_cast<std::size_t>(index) & 7]; }
  std::uint8_t graphics_register(int index) const { return gc_[static_cast<std::size_t>(index) & 15]; }

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t read(std::uint32_t addr) override;
  void write(std::uint32_t addr, std::uint8_t value) override;

 private:
  std::array<std::vector<std::uint8_t>, 4> planes_;
  std::array<std::uint8_t, 4> latch_{};
  std::array<std::uint8_t, kPaletteRegisters> palette_{};
  std::array<std::uint8_t, 8> seq_{};
  std::array<std::uint8_t, 16> gc_{};
  std::uint8_t seq_index_ = 0;
  std::uint8_t gc_index_ = 0;
};

}  // namespace pc
