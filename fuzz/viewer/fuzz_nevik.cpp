// The viewer's decoding of any file into strips, and every view the keys
// can reach: the decoding stays inside the file's bytes and each shown
// strip inside the decoded values.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/keys.h"
#include "viewer/graphics_decoding.h"
#include "viewer/strip_view.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr std::uint8_t kKeys[] = {0x2E, 0x13, pc::scan::kRight, pc::scan::kLeft, pc::scan::kDown,
                                  pc::scan::kPgDn, pc::scan::kUp, pc::scan::kPgUp, 0x3F, 0x00};

void CheckShown(const viewer::StripView& view, std::span<const std::uint8_t> decoded) {
  const viewer::StripWindow shown = viewer::ShownPart(view);
  Require(shown.groupCount <= 80);
  Require(shown.stripsShown <= view.stripsOnScreen);
  Require(view.hOffset <= view.maxHOffset);
  Require(view.stripCount <= view.stripsOnScreen || view.topStrip <= view.stripCount - view.stripsOnScreen);
  for (std::uint16_t s = 0; s < shown.stripsShown; ++s) {
    const std::span<const std::uint8_t> strip = viewer::StripData(decoded, view.width, std::uint32_t{view.topStrip} + s);
    Require(strip.size() <= view.width);
    Require(strip.empty() || (strip.data() >= decoded.data() && strip.data() + strip.size() <= decoded.data() + decoded.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The buffer holds exactly what was read, so that a read past it is caught.
  std::vector<std::uint8_t> buffer(data, data + std::min<std::size_t>(size, viewer::kViewerBufferSize));
  const viewer::DecodeResult result = viewer::DecodeGraphicsFile(buffer);
  Require(result.decoded <= buffer.size());
  Require(result.stoppedAt <= buffer.size());
  if (result.stripCount == 0) Require(result.decoded == 0);
  const std::span<const std::uint8_t> decoded(buffer.data(), result.decoded);
  for (const auto kind : {pictures::DisplayKind::Cga, pictures::DisplayKind::Hercules}) {
    viewer::StripView view = viewer::StartStripView(result.width, result.stripCount, kind);
    CheckShown(view, decoded);
    for (std::size_t k = 0; k < std::min<std::size_t>(size, 256); ++k) {
      viewer::ApplyStripKey(view, kKeys[data[k] % std::size(kKeys)]);
      CheckShown(view, decoded);
    }
  }
  return 0;
}
