#pragma once
// The Hercules graphics card: 64 KB at B000h (two 32 KB pages, each of four
// banks of 8 KB), the CRTC index and data ports (3B4h/3B5h; values kept, not
// acted on), the mode control port (3B8h) and the configuration switch
// (3BFh). What the monitor shows follows the mode control register.
#include <array>
#include <cstdint>

#include "pc/ports.h"

namespace pc {

class HerculesCard final : public PortDevice {
 public:
  static constexpr std::uint32_t kMemory = 0xB0000;
  static constexpr std::uint32_t kPageBytes = 0x8000;
  static constexpr std::uint32_t kBankOffset = 0x2000;
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 348;
  static constexpr int kBytesPerLine = 90;

  static constexpr std::uint8_t kModeGraphics = 0x02;
  static constexpr std::uint8_t kModeVideoOn = 0x08;
  static constexpr std::uint8_t kModePage1 = 0x80;
  static constexpr std::uint8_t kModeText = 0x29;  // as the BIOS sets mode 7

  explicit HerculesCard(PortBus& ports);

  std::uint8_t mode_control() const { return mode_control_; }
  std::uint8_t configuration() const { return config_; }
  std::uint8_t crtc(int index) const { return crtc_[static_cast<std::size_t>(index) & 31]; }

  bool video_on() const { return (mode_control_ & kModeVideoOn) != 0; }
  // Graphics count only while the configuration switch allows them.
  bool graphics() const { return (mode_control_ & kModeGraphics) && (config_ & 0x01); }
  // Start of the page being shown.
  std::uint32_t shown_page() const {
    return kMemory + (((mode_control_ & kModePage1) && (config_ & 0x02)) ? kPageBytes : 0);
  }
  static std::uint32_t line_offset(int y) { return (y & 3) * kBankOffset + (y >> 2) * std::uint32_t{kBytesPerLine}; }

  // The BIOS's mode 7 set: text, video on.
  void reset_text() { mode_control_ = kModeText; }

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  std::uint8_t mode_control_ = kModeText;
  std::uint8_t config_ = 0;
  std::uint8_t index_ = 0;
  std::array<std::uint8_t, 32> crtc_{};
};

}  // namespace pc
