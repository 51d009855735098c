#pragma once
// The names the menu takes: at most 20 characters typed, then given the
// extension GFX.
#include <cstddef>
#include <string>
#include <string_view>

namespace converter {

inline constexpr int kNameWidth = 20;
// Room for the typed name and the extension change (".GFX" at most).
inline constexpr std::size_t kNameBufferSize = kNameWidth + 4 + 1;

// Everything after the first "." becomes "GFX"; a name without one gets ".GFX".
std::string gfx_name(std::string_view name);

// The same in the caller's buffer of kNameBufferSize bytes, zero-terminated.
void change_extension_to_gfx(char (&name)[kNameBufferSize]);

}  // namespace converter
