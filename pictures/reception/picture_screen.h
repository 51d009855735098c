#pragma once
// Status texts over a picture: on a CGA through the BIOS character output
// into the graphics screen, on the Hercules card not at all.
#include <string_view>

#include "pictures/display/display_kind.h"

namespace reception {

bool OnCga();
// Writes text at (col, row) of the whole screen on a CGA.
void StatusText(int col, int row, std::string_view text);
// The picture screen moves up by `lines` screen lines per bank: `bytes`
// bytes of each bank copied from offset `from` to offset 0.
void MovePictureUp(pictures::DisplayKind kind, unsigned from, unsigned bytes);

}  // namespace reception
