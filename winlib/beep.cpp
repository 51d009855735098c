#include "winlib/beep.h"

#include "pc/machine.h"

namespace winlib {

void beep() { pc::this_pc().speaker().beep(kBeepHz, kBeepMs); }

}  // namespace winlib
