#pragma once
// The run-length coding of `GfxFile` picture data. A control byte c opens each
// block: bit 7 set, the next byte repeated c - 80h times; bit 7 clear, the next
// c bytes as they are. 00h and 80h carry nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pictures {

inline constexpr size_t kMaxRunLengthBlock = 127;
inline constexpr uint8_t kRunFlag = 0x80;

// Codes `data` from its first byte: a byte equal to its successor starts a run
// of all the equal bytes that follow (at most 127); any other starts a literal
// block that goes on while each byte differs from its successor (at most 127).
void RunLengthEncode(std::span<const uint8_t> data, std::vector<uint8_t>& out);
std::vector<uint8_t> RunLengthEncode(std::span<const uint8_t> data);

// The most bytes coding n bytes can give. A run never grows; each literal
// block adds its control byte, and a literal block ends at 127 bytes, before
// a run (the two hold three bytes at least) or at the end of the data.
constexpr size_t RunLengthEncodedBound(size_t n) { return n + n / kMaxRunLengthBlock + n / 3 + 1; }
// The same coding into a buffer of the caller's, which must hold
// RunLengthEncodedBound(data.size()) bytes; returns the bytes written.
size_t RunLengthEncodeInto(std::span<const uint8_t> data, std::span<uint8_t> out);

// Decoding state that carries over from one piece of coded data to the next,
// so a block split between two packets decodes as one.
struct RunLengthDecoder {
  uint8_t pending = 0;      // bytes of the current block still to come
  bool run = false;         // the current block is a run
  bool haveRunByte = false;
  uint8_t runByte = 0;
};

struct RunLengthStep {
  size_t consumed = 0;  // coded bytes taken
  size_t produced = 0;  // bytes written to out
};

// Decodes until the coded bytes are used up or out is full.
RunLengthStep RunLengthDecode(RunLengthDecoder& decoder, std::span<const uint8_t> coded, std::span<uint8_t> out);

// True when the coded data so far ended inside a block.
constexpr bool InsideBlock(const RunLengthDecoder& decoder) { return decoder.pending != 0; }

// Decodes all of `coded`, at most maxSize bytes; `truncated` (if given) tells
// whether the data ended inside a block.
std::vector<uint8_t> RunLengthDecodeAll(std::span<const uint8_t> coded, size_t maxSize, bool* truncated = nullptr);

}  // namespace pictures
