// The single-key readers of the menus and Y/N questions. Each waits in the
// keyboard read, so a menu on screen costs nothing while the operator thinks.
#include "pc/console.h"
#include "pc/machine.h"
#include "terminal/screen/line_input.h"

namespace screen {

MenuKey ReadMenuKey() {
  auto& crt = pc::this_pc().crt();
  MenuKey key;
  key.ch = crt.readkey();
  if (key.ch == 0) key.scan = static_cast<std::uint8_t>(crt.readkey());
  return key;
}

char ReadChoice(std::string_view choices) {
  for (;;) {
    const MenuKey key = ReadMenuKey();
    if (!key.extended() && choices.find(key.ch) != std::string_view::npos) return key.ch;
  }
}

char ReadYesNo() { return ReadChoice("YyNn"); }

std::uint8_t ReadCommandKey(std::initializer_list<std::uint8_t> scans) {
  for (;;) {
    const MenuKey key = ReadMenuKey();
    if (!key.extended()) continue;
    for (std::uint8_t scan : scans) {
      if (key.scan == scan) return scan;
    }
  }
}

}  // namespace screen
