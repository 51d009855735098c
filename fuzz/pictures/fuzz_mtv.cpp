// SSTV streams and MTV files: the frame, the lines, the picture, dot patterns.
#include "fuzz/pictures/fuzz_checks.h"
#include "pictures/formats/grey_level.h"
#include "pictures/formats/grey_patterns.h"

using namespace pictures;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const MtvReadResult read = ReadMtvFile(input);
  if (read.status == FormatStatus::Ok) Require(SameBytes(WriteMtvFile(read.file), input));
  for (GreyLevels levels : {GreyLevels::Eight, GreyLevels::Four}) {
    const GreyReadResult stream = ReadGreyLevelStream(input, levels);
    for (const auto& line : stream.picture.lines)
      for (uint8_t pixel : line) Require(pixel <= BlackLevel(levels));
    CheckImage(DecodeMtvImage(input, levels));
    std::vector<uint8_t> screenLine(80);
    uint16_t col = 0;
    for (uint8_t byte : input) {
      if (IsLineEndMarker(byte)) col = static_cast<uint16_t>(byte & 1);  // odd starts too
      PlotGreyByteInLine(screenLine, col, 0xFFFF, byte, levels);
    }
  }
  return 0;
}
