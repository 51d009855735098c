#pragma once
// Numbers as the screens show them: decimal, right-aligned in a field that
// grows when the number is wider.
#include <cstddef>
#include <string>

namespace screen {

inline std::string RightAligned(long long value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace screen
