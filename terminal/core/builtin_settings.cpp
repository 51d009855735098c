#include "terminal/core/builtin_settings.h"

#include "pc/console.h"
#include "pc/machine.h"
#include "terminal/core/images.h"
#include "terminal/screen/screen.h"

namespace core {

namespace {
struct Colours {
  int lowBack = 0, lowFore = 7, highBack = 0, highFore = 15;
};
}  // namespace

StartStates UseBuiltInSettings() {
  const Colours c;
  auto& s = screen::Screen();
  s.AttrNormal = static_cast<std::uint8_t>((c.lowBack * 16 + c.lowFore) & 0x7F);
  s.AttrHigh = static_cast<std::uint8_t>((c.highBack * 16 + c.highFore) & 0x7F);
  s.AttrReverse = static_cast<std::uint8_t>((c.lowFore * 16 + c.lowBack) & 0x7F);
  s.AttrHighReverse = static_cast<std::uint8_t>((c.highFore * 16 + c.highBack) & 0x7F);
  s.AttrStatusOn = s.AttrReverse;
  pc::this_pc().crt().set_text_attr(s.AttrNormal);
  RemapImages();
  return StartStates{};
}

}  // namespace core
