#include "pictures/display/grey_plot.h"

#include <array>
#include <span>

#include "pc/machine.h"
#include "pictures/formats/grey_patterns.h"

namespace pictures {
namespace {

// Each bank moves up by one of its lines: the screen by two.
void ScrollCgaUpTwoLines(pc::Memory& memory) {
  constexpr uint16_t kMoved = 8000;
  const ScreenGeometry& g = kCgaGeometry;
  std::array<uint8_t, kMoved> bank{};
  for (uint16_t b = 0; b < g.banks; ++b) {
    const uint32_t base = pc::linear(g.videoSegment, BankOffsets[b]);
    memory.read_block(base + g.bytesPerLine, bank.data(), bank.size());
    memory.write_block(base, bank.data(), bank.size());
  }
}

}  // namespace

GreyPlotState GreyPlotGeometry(DisplayKind kind) {
  const ScreenGeometry& g = GeometryOf(kind);
  GreyPlotState state;
  state.kind = kind;
  state.maxRow = static_cast<uint16_t>(g.lines - 1);
  state.maxCol = kind == DisplayKind::Hercules ? 174 : 159;
  state.banks = g.banks;
  state.bytesPerLine = g.bytesPerLine;
  state.videoSegment = g.videoSegment;
  return state;
}

void PlotGreyByte(GreyPlotState& state, uint8_t byte, GreyLevels levels) {
  pc::Memory& memory = pc::this_pc().memory();
  if (state.row > state.maxRow) {
    if (state.kind == DisplayKind::Hercules) return;
    ScrollCgaUpTwoLines(memory);
    state.row = 198;
  }
  if (state.banks == 0 || state.banks > BankOffsets.size()) return;
  const ScreenGeometry screen{state.videoSegment, state.banks, state.bytesPerLine, 0};
  const uint32_t start = pc::linear(state.videoSegment, LineOffset(screen, state.row));
  // Video memory of both displays is plain RAM; a line never crosses its end.
  if (start + state.bytesPerLine > pc::kMemorySize) return;
  PlotGreyByteInLine(std::span<uint8_t>(memory.raw(start), state.bytesPerLine), state.col, state.maxCol, byte, levels);
}

}  // namespace pictures
