#include "converter/file_io.h"

namespace converter {

bool write_all(pc::dos::Handle file, const void* data, std::size_t n) {
  const pc::dos::Result<std::size_t> wrote = pc::dos::write(file, data, n);
  return wrote.ok() && wrote.value == n;
}

}  // namespace converter
