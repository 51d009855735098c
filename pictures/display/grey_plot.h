#pragma once
// SSTV pictures on the graphics screen: each grey-level pixel is a pattern of
// four dots, two pixels to a screen byte.
#include <cstdint>

#include "pictures/display/display_kind.h"
#include "pictures/formats/grey_level.h"

namespace pictures {

// Where the next pixel goes; the SSTV receiver sets row and col, plotting
// advances col (and, on a CGA, moves row back up as the picture scrolls).
struct GreyPlotState {
  DisplayKind kind = DisplayKind::Cga;
  uint16_t row = 0;
  uint16_t col = 0;
  uint16_t maxRow = 199;
  uint16_t maxCol = 159;
  uint16_t banks = 2;
  uint16_t bytesPerLine = 80;
  uint16_t videoSegment = 0xB800;
};

// The geometry of a display, at row 0, col 0.
GreyPlotState GreyPlotGeometry(DisplayKind kind);

// Plots the pixels of one `GreyLevelStream` pixel byte (as sent) at (row,
// col) and advances col. Pixels past maxCol are dropped. A row past maxRow
// is dropped on the Hercules card; on a CGA the picture first scrolls up two
// lines and the row is drawn at line 198.
void PlotGreyByte(GreyPlotState& state, uint8_t byte, GreyLevels levels);

}  // namespace pictures
