#include "pictures/display/display_kind.h"

#include "pc/machine.h"

namespace pictures {

DisplayKind CurrentDisplayKind() {
  constexpr uint8_t kMonochromeMode = 7;
  const uint8_t mode = pc::this_pc().memory().peek(pc::bda::kSegment, pc::bda::kVideoMode);
  return mode == kMonochromeMode ? DisplayKind::Hercules : DisplayKind::Cga;
}

}  // namespace pictures
