#pragma once
// DOS writes that count as done only when every byte went out.
#include <cstddef>

#include "pc/dos/dos.h"

namespace converter {

bool write_all(pc::dos::Handle file, const void* data, std::size_t n);

}  // namespace converter
