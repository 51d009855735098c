// The decoder's reading of any file: it ends, reports a line it may have
// reached and writes only into the picture's lines of video memory.
#include <cstddef>
#include <cstdint>

#include "decoder/picture_walk.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

class Bytes final : public decoder::ByteSource {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  int next() override { return pos_ < size_ ? data_[pos_++] : decoder::kEndOfData; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

class CheckedScreen final : public decoder::ScreenSink {
 public:
  void put(std::uint16_t offset, std::uint8_t) override {
    const int bank = offset / decoder::kOddBankOffset;
    const int in_bank = offset % decoder::kOddBankOffset;
    Require(bank <= 1);
    const int row = 2 * (in_bank / decoder::kBytesPerLine) + bank;
    Require(row < decoder::kMaxRows);
    Require(row >= last_row_);
    last_row_ = row;
  }

 private:
  int last_row_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  CheckedScreen screen;
  const std::int16_t row = decoder::draw_picture(in, screen);
  Require(row >= 0 && row <= decoder::kMaxRows);
  return 0;
}
