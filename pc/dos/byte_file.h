#pragma once
// A file read a byte at a time, as the programs' "file of byte" reads it,
// through a block buffer so that each byte is not a DOS call of its own.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "pc/dos/kernel.h"

namespace pc::dos {

class ByteFile {
 public:
  // The handle stays the caller's to close.
  explicit ByteFile(Handle handle) : handle_(handle) {}

  // The next byte; none at the end of the file, and after a read error.
  std::optional<std::uint8_t> next();

 private:
  Handle handle_;
  std::uint8_t block_[512];
  std::size_t pos_ = 0, len_ = 0;
};

}  // namespace pc::dos
