#pragma once
// A short 2000 Hz tone on the PC speaker.

namespace winlib {

inline constexpr unsigned kBeepHz = 2000;
// The tone once lasted a counted loop; here it is a fixed time on the
// speaker's own clock, so the program goes on at once.
inline constexpr unsigned kBeepMs = 40;

void beep();

}  // namespace winlib
