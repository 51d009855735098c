#include "pictures/formats/run_length.h"

#include <algorithm>
#include <cstring>

namespace pictures {

size_t RunLengthEncodeInto(std::span<const uint8_t> data, std::span<uint8_t> out) {
  const size_t n = data.size();
  size_t i = 0, o = 0;
  while (i < n) {
    if (i + 1 < n && data[i] == data[i + 1]) {
      size_t length = 2;
      while (length < kMaxRunLengthBlock && i + length < n && data[i + length] == data[i]) ++length;
      out[o++] = static_cast<uint8_t>(kRunFlag | length);
      out[o++] = data[i];
      i += length;
      continue;
    }
    const size_t start = i++;
    while (i - start < kMaxRunLengthBlock && i < n && (i + 1 == n || data[i] != data[i + 1])) ++i;
    out[o++] = static_cast<uint8_t>(i - start);
    std::memcpy(out.data() + o, data.data() + start, i - start);
    o += i - start;
  }
  return o;
}

void RunLengthEncode(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
  const size_t before = out.size();
  out.resize(before + RunLengthEncodedBound(data.size()));
  out.resize(before + RunLengthEncodeInto(data, std::span<uint8_t>(out).subspan(before)));
}

std::vector<uint8_t> RunLengthEncode(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  RunLengthEncode(data, out);
  return out;
}

RunLengthStep RunLengthDecode(RunLengthDecoder& decoder, std::span<const uint8_t> coded, std::span<uint8_t> out) {
  size_t in = 0, written = 0;
  while (written < out.size()) {
    if (decoder.pending == 0) {
      if (in == coded.size()) break;
      const uint8_t control = coded[in++];
      decoder.run = (control & kRunFlag) != 0;
      decoder.pending = static_cast<uint8_t>(control & ~kRunFlag);
      decoder.haveRunByte = false;
      continue;
    }
    if (decoder.run) {
      if (!decoder.haveRunByte) {
        if (in == coded.size()) break;
        decoder.runByte = coded[in++];
        decoder.haveRunByte = true;
      }
      const size_t count = std::min<size_t>(decoder.pending, out.size() - written);
      std::memset(out.data() + written, decoder.runByte, count);
      written += count;
      decoder.pending = static_cast<uint8_t>(decoder.pending - count);
      continue;
    }
    const size_t count = std::min({size_t{decoder.pending}, coded.size() - in, out.size() - written});
    if (count == 0) break;
    std::memcpy(out.data() + written, coded.data() + in, count);
    in += count;
    written += count;
    decoder.pending = static_cast<uint8_t>(decoder.pending - count);
  }
  return {in, written};
}

std::vector<uint8_t> RunLengthDecodeAll(std::span<const uint8_t> coded, size_t maxSize, bool* truncated) {
  // A coded byte gives at most 127 decoded ones.
  const size_t bound = coded.size() > maxSize / kMaxRunLengthBlock ? maxSize : coded.size() * kMaxRunLengthBlock;
  std::vector<uint8_t> out(bound);
  RunLengthDecoder decoder;
  const RunLengthStep step = RunLengthDecode(decoder, coded, out);
  out.resize(step.produced);
  if (truncated) *truncated = InsideBlock(decoder) && step.produced < maxSize;
  return out;
}

}  // namespace pictures
