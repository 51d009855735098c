#pragma once
// The TNC sends every picture value v as the printable character v + 30h;
// readers subtract 30h in 8-bit arithmetic.
#include <cstdint>

namespace pictures {

inline constexpr uint8_t kValueOffset = 0x30;

constexpr uint8_t FromOffset(uint8_t character) {
  return static_cast<uint8_t>(character - kValueOffset);
}
constexpr uint8_t ToOffset(uint8_t value) { return static_cast<uint8_t>(value + kValueOffset); }

}  // namespace pictures
