#include "pictures/reception/fax_line.h"

namespace reception {

void FaxLine::Add(std::uint8_t b) {
  if (lineLength < kFaxLineBufferSize) {
    FaxLineBuffer[lineLength++] = b;
  } else {
    ++dropped;
  }
}

pictures::StripPattern FaxPattern(pictures::DisplayKind kind) {
  return kind == pictures::DisplayKind::Hercules ? pictures::StripPattern::TenToEight
                                                 : pictures::StripPattern::TwelveToEight;
}

std::uint16_t FaxGroups(std::uint16_t lineLength, pictures::DisplayKind kind) {
  if (lineLength < kFaxLineHeader) return 0;
  return static_cast<std::uint16_t>((lineLength - kFaxLineHeader) / pictures::GroupSize(FaxPattern(kind)));
}

FaxScroll FaxScrollOf(pictures::DisplayKind kind) {
  if (kind == pictures::DisplayKind::Hercules) return {53, 52, 270, 7290};
  return {31, 31, 240, 7440};
}

}  // namespace reception
