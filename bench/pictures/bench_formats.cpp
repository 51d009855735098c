// Decoding speed of the picture files the viewer and the converter open.
// Target: 100 MB/s of file data or more.
#include <benchmark/benchmark.h>

#include <random>

#include "pictures/formats/fax_file.h"
#include "pictures/formats/gfx_file.h"
#include "pictures/formats/run_length.h"

namespace pictures {
namespace {

// A FAX file as large as the viewer reads (64001 bytes): lines of 900
// `DotColumn`s (909-byte bursts), the last one cut off by the end of the file.
std::vector<uint8_t> ViewerSizedFaxFile() {
  std::mt19937 random(1);
  FaxFile file;
  std::vector<uint8_t> dots(900);
  for (int k = 0; k < 71; ++k) {
    for (uint8_t& d : dots) d = static_cast<uint8_t>(random() & kDotColumnMask);
    file.lines.push_back(*MakeGraphicsLine(dots));
  }
  std::vector<uint8_t> bytes = WriteFaxFile(file);
  bytes.resize(64001);
  return bytes;
}

// A 640 x 350 picture of flat areas and noisy ones, so that the coding mixes
// runs and literal blocks.
std::vector<uint8_t> CodedGfxFile() {
  std::mt19937 random(2);
  std::vector<uint8_t> picture(320 * 350);
  for (size_t k = 0; k < picture.size(); ++k)
    picture[k] = (k / 320 / 25) % 2 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>((k / 320 / 50) * 0x11);
  return WriteGfxFile(MakeGfxFile(DefaultGfxHeader(kGfxMode640x350x16), picture));
}

void BM_DecodeFaxFile(benchmark::State& state) {
  const std::vector<uint8_t> file = ViewerSizedFaxFile();
  for (auto _ : state) {
    ImageResult result = DecodeFaxImage(file);
    benchmark::DoNotOptimize(result.image.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_DecodeFaxFile);

void BM_DecodeGfxFile(benchmark::State& state) {
  const std::vector<uint8_t> file = CodedGfxFile();
  state.counters["coded_bytes"] = static_cast<double>(file.size());
  for (auto _ : state) {
    ImageResult result = DecodeGfxImage(file);
    benchmark::DoNotOptimize(result.image.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_DecodeGfxFile);

void BM_RunLengthEncodePicture(benchmark::State& state) {
  const GfxReadResult read = ReadGfxFile(CodedGfxFile());
  const std::vector<uint8_t> picture = RunLengthDecodeAll(read.file.data, 320 * 350);
  for (auto _ : state) {
    std::vector<uint8_t> coded = RunLengthEncode(picture);
    benchmark::DoNotOptimize(coded.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * picture.size()));
}
BENCHMARK(BM_RunLengthEncodePicture);

}  // namespace
}  // namespace pictures
