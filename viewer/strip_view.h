#pragma once
// A FAX picture on the graphics screen as strips the operator moves about,
// compresses or expands and reverses: the state of the view, what each key
// does to it, and the drawing.
#include <cstdint>
#include <span>

#include "pictures/display/display_kind.h"
#include "pictures/display/strip.h"

namespace viewer {

struct StripView {
  std::uint16_t width = 0;       // `DotColumn`s per strip
  std::uint16_t stripCount = 0;
  std::uint16_t stripsOnScreen = 33;
  std::uint16_t topStrip = 0;    // first strip shown
  std::uint16_t hOffset = 0;     // first group shown (one screen byte)
  std::uint16_t maxHOffset = 0;
  bool compress = false;         // 12-to-8 groups, else 8-to-8
  bool reverse = false;          // pixels lit where dots are printed
};

// 33 strips fill a CGA screen, 53 the Hercules card's.
std::uint16_t StripsOnScreen(pictures::DisplayKind kind);

// A freshly decoded picture from its top: wide ones (a FAX page) start
// compressed and reversed.
StripView StartStripView(std::uint16_t width, std::uint16_t stripCount, pictures::DisplayKind kind);

// Alt+C, Alt+R and the arrow and page keys (their scan codes); true when
// the picture is to be drawn again. Other keys change nothing.
bool ApplyStripKey(StripView& view, std::uint8_t scan);

// What ShowStrips draws: groups firstGroup .. firstGroup + groupCount - 1 of
// strips topStrip .. topStrip + stripsShown - 1.
struct StripWindow {
  std::uint16_t firstGroup = 0;
  std::uint16_t groupCount = 0;
  std::uint16_t stripsShown = 0;
  pictures::StripPattern pattern = pictures::StripPattern::EightToEight;
};
StripWindow ShownPart(const StripView& view);

// Strip `strip` of the decoded values, laid out `width` apart; shorter (or
// empty) where the decoded data ends.
std::span<const std::uint8_t> StripData(std::span<const std::uint8_t> decoded, std::uint16_t width, std::uint32_t strip);

// Graphics on (which clears the screen), then the shown part of the picture.
void ShowStrips(const StripView& view, std::span<const std::uint8_t> decoded);

}  // namespace viewer
