#include "pc/dos/byte_file.h"

#include "pc/dos/dos.h"

namespace pc::dos {

std::optional<std::uint8_t> ByteFile::next() {
  if (pos_ == len_) {
    const Result<std::size_t> got = read(handle_, block_, sizeof block_);
    if (!got.ok() || got.value == 0) return std::nullopt;
    len_ = got.value;
    pos_ = 0;
  }
  return block_[pos_++];
}

}  // namespace pc::dos
