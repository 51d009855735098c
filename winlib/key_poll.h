#pragma once
// The keyboard without waiting.
#include <cstdint>

namespace winlib {

// 0 when no key is waiting; an ordinary key as its character code * 256
// (Enter 0D00h, Esc 1B00h, Backspace 0800h); an extended key as its scan code
// alone (Home 71, Left 75, Right 77, End 79, Ins 82, Del 83, Ctrl+End 117).
std::uint16_t key_poll();

// key_poll codes of the extended keys the library itself acts on.
namespace key {
inline constexpr std::uint16_t kEnter = 0x0D00, kEsc = 0x1B00, kBackspace = 0x0800;
inline constexpr std::uint16_t kHome = 71, kLeft = 75, kRight = 77, kEnd = 79;
inline constexpr std::uint16_t kIns = 82, kDel = 83, kCtrlEnd = 117;
}  // namespace key

}  // namespace winlib
