#include "pictures/reception/picture_screen.h"

#include <vector>

#include "pc/console.h"
#include "pc/machine.h"

namespace reception {

bool OnCga() { return pictures::CurrentDisplayKind() == pictures::DisplayKind::Cga; }

void StatusText(int col, int row, std::string_view text) {
  if (!OnCga()) return;
  pc::CrtConsole& crt = pc::this_pc().crt();
  crt.gotoxy(col, row);
  crt.write(text);
}

void MovePictureUp(pictures::DisplayKind kind, unsigned from, unsigned bytes) {
  const pictures::ScreenGeometry& g = pictures::GeometryOf(kind);
  pc::Memory& memory = pc::this_pc().memory();
  std::vector<std::uint8_t> bank(bytes);
  for (unsigned b = 0; b < g.banks; ++b) {
    const std::uint32_t base = pc::linear(g.videoSegment, pictures::BankOffsets[b]);
    memory.read_block(base + from, bank.data(), bank.size());
    memory.write_block(base, bank.data(), bank.size());
  }
}

}  // namespace reception
