#pragma once
// The run-time error stop for a failed DOS call on a settings file.
#include "pc/dos/dos.h"

namespace settings {

// fallback (100 read, 101 write) stands for errors that have no number of
// their own; the report names the caller's place.
[[noreturn]] inline void StopOnIoError(pc::dos::Error e, int fallback, const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) {
  pc::dos::runtime_error(pc::dos::runtime_number(e, fallback), file, line);
}

}  // namespace settings
