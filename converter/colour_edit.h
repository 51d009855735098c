#pragma once
// Option 4: a GFX file on the screen of its mode, with keys that change its
// colour registers and F10 that saves them into the file's header.
#include <cstdint>

#include "converter/converter_state.h"

namespace converter {

// Shows the file and runs the colour keys until Esc or Enter, then gives the
// text screen back. A file that does not open is passed over in silence; one
// that is no GFX picture, or whose mode this PC cannot show, leaves a report
// and is not taken.
void EditGfxColours(const char* name);

// "A" to "Q" raise header byte 1 to 17 (palette registers 0-15, then the
// border) by one, "a" to "q" lower it, modulo 64. False for any other key.
bool adjust_register(HeaderBytes& header, char key);

// Sets the adapter from the header: in the 16-colour modes the 16 palette
// registers and the border; in the CGA modes byte 1 as background and
// border and byte 2 as palette.
void apply_colours(const HeaderBytes& header);

}  // namespace converter
