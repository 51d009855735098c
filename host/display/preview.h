#pragma once
// A preview of the graphics screen for a text terminal, so a picture can be
// watched over SSH: half-block cells (two pixels a cell, in colour) or
// braille cells (eight dots a cell, one colour each). Only the cells that
// changed since the last update are sent.
#include <cstdint>
#include <string>
#include <vector>

#include "host/display/image.h"

namespace host::display {

enum class PreviewStyle { Blocks, Braille };
enum class ColourDepth { TrueColour, Palette256 };

class TerminalPreview {
 public:
  TerminalPreview(PreviewStyle style, ColourDepth depth) : style_(style), depth_(depth) {}

  // The bytes that turn what was sent before into this picture, fitted with
  // the monitor's aspect ratio into a terminal of cols x rows.
  std::string update(const Image& image, int cols, int rows);
  // The bytes that hand the terminal back: attributes reset, screen cleared,
  // cursor shown. The next update repaints everything.
  std::string leave();

 private:
  struct Cell {
    char32_t glyph = 0;
    pc::Rgb fg, bg;
    bool operator==(const Cell&) const = default;
  };
  std::vector<Cell> cells(const Image& image, int cols, int rows, int& used_cols, int& used_rows) const;
  void colour(std::string& out, const pc::Rgb& c, bool foreground) const;

  PreviewStyle style_;
  ColourDepth depth_;
  int cols_ = 0;
  int rows_ = 0;
  std::vector<Cell> sent_;
};

// The colour depth a terminal announces in its environment.
ColourDepth colour_depth_from_environment();

}  // namespace host::display
