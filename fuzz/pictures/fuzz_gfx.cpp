// GFX files: the header, the picture, and the run-length coding decoded whole,
// decoded in pieces and coded again.
#include <algorithm>

#include "fuzz/pictures/fuzz_checks.h"
#include "pictures/formats/gfx_file.h"
#include "pictures/formats/run_length.h"

using namespace pictures;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const GfxReadResult read = ReadGfxFile(input);
  if (read.status == FormatStatus::Ok) Require(SameBytes(WriteGfxFile(read.file), input));
  CheckImage(DecodeGfxImage(input));

  constexpr size_t kLimit = 1 << 20;
  bool truncated = false;
  const std::vector<uint8_t> whole = RunLengthDecodeAll(input, kLimit, &truncated);
  Require(whole.size() <= kLimit);

  const size_t piece = size ? 1 + data[0] % 17 : 1;
  RunLengthDecoder decoder;
  std::vector<uint8_t> pieces(whole.size() + 1);
  size_t produced = 0;
  for (size_t at = 0; at < size; at += piece) {
    const auto part = input.subspan(at, std::min(piece, size - at));
    produced += RunLengthDecode(decoder, part, std::span(pieces).subspan(produced)).produced;
  }
  pieces.resize(produced);
  if (whole.size() < kLimit) Require(pieces == whole);

  Require(RunLengthDecodeAll(RunLengthEncode(whole), kLimit) == whole);
  return 0;
}
