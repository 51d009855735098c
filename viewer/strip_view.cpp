#include "viewer/strip_view.h"

#include <algorithm>

#include "pc/keys.h"
#include "pictures/display/graphics_mode.h"

namespace viewer {

namespace {

constexpr std::uint8_t kAltC = 0x2E, kAltR = 0x13;
constexpr int kGroupsOnScreen = 80;
constexpr int kStep = 10;

int GroupSizeOf(const StripView& view) { return view.compress ? 12 : 8; }

bool CanGoDown(const StripView& view) {
  return view.stripCount > view.stripsOnScreen && view.stripCount - view.stripsOnScreen > view.topStrip;
}

// Right moves ten groups while there is more to see at the right; the
// comparisons are signed, as a narrow compressed picture gives a negative limit.
void MoveRight(StripView& view) {
  const int hOffset = view.hOffset;
  if (view.width / 8 - kGroupsOnScreen > hOffset) view.hOffset = static_cast<std::uint16_t>(hOffset + kStep);
  view.hOffset = std::min(view.hOffset, view.maxHOffset);
}

}  // namespace

std::uint16_t StripsOnScreen(pictures::DisplayKind kind) { return kind == pictures::DisplayKind::Hercules ? 53 : 33; }

StripView StartStripView(std::uint16_t width, std::uint16_t stripCount, pictures::DisplayKind kind) {
  StripView view;
  view.width = width;
  view.stripCount = stripCount;
  view.stripsOnScreen = StripsOnScreen(kind);
  view.compress = view.reverse = width > 800;
  view.maxHOffset = width < 640 ? 0 : static_cast<std::uint16_t>(width / 8 - (kGroupsOnScreen - 1));
  return view;
}

bool ApplyStripKey(StripView& view, std::uint8_t scan) {
  switch (scan) {
    case kAltC:
      view.compress = !view.compress;
      if (view.compress) view.hOffset = 0;
      return true;
    case kAltR:
      view.reverse = !view.reverse;
      return true;
    case pc::scan::kRight:
      if (view.width <= 640 || view.width / GroupSizeOf(view) - (kGroupsOnScreen - 1) <= view.hOffset) return false;
      MoveRight(view);
      return true;
    case pc::scan::kLeft:
      if (view.hOffset == 0) return false;
      view.hOffset = static_cast<std::uint16_t>(std::max(view.hOffset - kStep, 0));
      return true;
    case pc::scan::kDown:
      if (!CanGoDown(view)) return false;
      ++view.topStrip;
      return true;
    case pc::scan::kPgDn:
      if (!CanGoDown(view)) return false;
      view.topStrip = static_cast<std::uint16_t>(view.stripCount - view.stripsOnScreen);
      return true;
    case pc::scan::kUp:
      if (view.topStrip == 0) return false;
      --view.topStrip;
      return true;
    case pc::scan::kPgUp:
      if (view.topStrip == 0) return false;
      view.topStrip = 0;
      return true;
    default:
      return false;
  }
}

StripWindow ShownPart(const StripView& view) {
  StripWindow shown;
  shown.pattern = view.compress ? pictures::StripPattern::TwelveToEight : pictures::StripPattern::EightToEight;
  const int perRow = view.width / GroupSizeOf(view);
  const int lastGroup = std::min(view.hOffset + kGroupsOnScreen - 1, perRow - 1);
  shown.firstGroup = view.hOffset;
  shown.groupCount = static_cast<std::uint16_t>(std::max(lastGroup - view.hOffset + 1, 0));
  shown.stripsShown = std::min(view.stripCount, view.stripsOnScreen);
  return shown;
}

std::span<const std::uint8_t> StripData(std::span<const std::uint8_t> decoded, std::uint16_t width, std::uint32_t strip) {
  const std::size_t first = std::size_t{strip} * width;
  if (first >= decoded.size()) return {};
  return decoded.subspan(first, std::min<std::size_t>(width, decoded.size() - first));
}

void ShowStrips(const StripView& view, std::span<const std::uint8_t> decoded) {
  pictures::GraphicsOn();
  const StripWindow shown = ShownPart(view);
  if (shown.groupCount == 0) return;
  for (std::uint16_t s = 0; s < shown.stripsShown; ++s) {
    const std::span<const std::uint8_t> data = StripData(decoded, view.width, std::uint32_t{view.topStrip} + s);
    pictures::DrawStrip(s, data, shown.firstGroup, shown.groupCount, shown.pattern, view.reverse);
  }
}

}  // namespace viewer
