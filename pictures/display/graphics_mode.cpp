#include "pictures/display/graphics_mode.h"

#include "pc/machine.h"
#include "pictures/display/display_kind.h"

namespace pictures {
namespace {

constexpr uint16_t kCrtcIndexPort = 0x3B4;
constexpr uint16_t kCrtcDataPort = 0x3B5;
constexpr uint16_t kModeControlPort = 0x3B8;
constexpr uint16_t kConfigurationPort = 0x3BF;

// The configuration switch allows graphics and the second page.
constexpr uint8_t kAllowGraphics = 0x03;
// Mode control: graphics or text, each first with the video off while the
// CRTC is reprogrammed, then with it on.
constexpr uint8_t kGraphicsVideoOff = 0x02;
constexpr uint8_t kGraphicsVideoOn = 0x0A;
constexpr uint8_t kTextVideoOff = 0x20;
constexpr uint8_t kTextVideoOn = 0x28;

constexpr uint16_t kGraphicsWords = 0x4000;
constexpr uint16_t kTextWords = 0x2000;
constexpr uint16_t kBlankCell = 0x0720;  // space in the normal attribute

}  // namespace

void HerculesMode(bool graphics) {
  pc::Machine& machine = pc::this_pc();
  const auto& crtc = graphics ? HerculesGraphicsCrtc : HerculesTextCrtc;
  machine.out(kConfigurationPort, kAllowGraphics);
  machine.out(kModeControlPort, graphics ? kGraphicsVideoOff : kTextVideoOff);
  for (uint8_t i = 0; i < crtc.size(); ++i) {
    machine.out(kCrtcIndexPort, i);
    machine.out(kCrtcDataPort, crtc[i]);
  }
  const uint16_t words = graphics ? kGraphicsWords : kTextWords;
  const uint16_t fill = graphics ? 0x0000 : kBlankCell;
  const uint16_t segment = kHerculesGeometry.videoSegment;
  for (uint32_t w = 0; w < words; ++w) machine.memory().pokew(segment, static_cast<uint16_t>(2 * w), fill);
  machine.out(kModeControlPort, graphics ? kGraphicsVideoOn : kTextVideoOn);
}

void GraphicsOn() {
  if (CurrentDisplayKind() == DisplayKind::Hercules)
    HerculesMode(true);
  else
    pc::this_pc().video().set_mode(kCgaPictureMode);
}

void GraphicsOff(uint8_t textMode) {
  if (CurrentDisplayKind() == DisplayKind::Hercules)
    HerculesMode(false);
  else
    pc::this_pc().video().set_mode(textMode);
}

}  // namespace pictures
