#include "winlib/key_poll.h"

#include "pc/machine.h"

namespace winlib {

std::uint16_t key_poll() {
  pc::Machine& m = pc::this_pc();
  if (!m.key_peek()) return 0;
  const pc::Key k = m.key_read();
  if (k.ascii != 0) return static_cast<std::uint16_t>(k.ascii << 8);
  return k.scan;
}

}  // namespace winlib
