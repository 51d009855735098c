#pragma once
// Where pic2png's output goes: never over its input, and never half
// written. A PNG is written to a temporary file beside the target and
// renamed over it only when complete, so a failure leaves the target as it
// was and no reader ever sees part of a picture.
#include <functional>
#include <string>

namespace pic2png {

// Both name one existing file (the same device and inode), whatever links
// and spellings lead there.
bool SameFile(const std::string& a, const std::string& b);

// Calls write(temporary path) and, when it returns no error text, renames
// the temporary file over target (over the file a link at target leads to).
// Returns an error text naming target; empty when the file is in place.
std::string WriteReplacing(const std::string& target, const std::function<std::string(const std::string&)>& write);

}  // namespace pic2png
