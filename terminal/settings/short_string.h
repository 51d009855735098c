#pragma once
// A Pascal string in a record: a length byte and room for N characters.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace settings {

// A length-prefixed string of up to N characters, as the record stores it.
// The characters past the length are kept as they were read.
template <std::size_t N>
struct ShortString {
  std::uint8_t length = 0;
  char chars[N] = {};

  // A length byte past N (a damaged file) reads as N.
  std::string_view view() const { return {chars, length < N ? length : N}; }
  void assign(std::string_view text) {
    length = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
    for (std::size_t i = 0; i < length; ++i) chars[i] = text[i];
  }
};

}  // namespace settings
