#pragma once
// The CGA's mode control (3D8h) and colour select (3D9h) registers. Its
// graphics memory is the 16 KB of plain RAM at B800h: two banks, even lines
// from 0000h, odd lines from 2000h.
#include <cstdint>

#include "pc/ports.h"

namespace pc {

class CgaRegisters final : public PortDevice {
 public:
  static constexpr std::uint32_t kMemory = 0xB8000;
  static constexpr std::uint32_t kBankOffset = 0x2000;
  static constexpr std::uint32_t kBytes = 0x4000;

  explicit CgaRegisters(PortBus& ports);

  std::uint8_t mode_control() const { return mode_control_; }
  // Bits 0-3: background (320 modes) or foreground (640 mode); bit 4:
  // intensity of the 320 modes' colours; bit 5: palette 1.
  std::uint8_t colour_select() const { return colour_select_; }

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

  // Offset in graphics memory of the first byte of screen line y.
  static std::uint32_t line_offset(int y) { return (y & 1) * kBankOffset + (y >> 1) * 80u; }

 private:
  std::uint8_t mode_control_ = 0x29;
  std::uint8_t colour_select_ = 0x30;
};

}  // namespace pc
