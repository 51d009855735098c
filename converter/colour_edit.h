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


}  // namespace converter
