#pragma once
// The current screen of a PC as an RGB image: the graphics picture the
// adapter shows, or the text screen drawn with the adapter's font (8 x 16 on
// a VGA, 8 x 14 on an EGA, 8 x 8 on a CGA, 9 x 14 on a Hercules card).
// Call it on the machine's thread.
#include "host/display/image.h"
#include "pc/machine.h"

namespace host::display {

Image render_screen(pc::Machine& machine);
Image render_text(pc::Machine& machine);

}  // namespace host::display
