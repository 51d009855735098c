#pragma once
// A preview of the graphics screen for a text terminal, so a picture can be
// watched over SSH: half-block cells (two pixels a cell, in colour), braille
// cells (eight dots a cell, one colour each), or sixel graphics where the
// terminal has them. Of cells, only those that changed since the last update
// are sent; a sixel picture is sent again when it changed.
#include <cstdint>
#include <string>
#include <vector>

#include "host/display/image.h"

namespace host::display {

enum class PreviewStyle { Blocks, Braille, Sixel };
enum class ColourDepth { TrueColour, Palette256 };

class TerminalPreview {
 public:
  TerminalPreview(PreviewStyle style, ColourDepth depth) : style_(style), depth_(depth) {}

  // The bytes that turn what was sent before into this picture, fitted with
  // the monitor's aspect ratio into a terminal of cols x rows (cells of
  // cell_width x cell_height pixels, for sixel; 0 when the terminal does not
  // say, taken as 8 x 16).
  std::string update(const Image& image, int cols, int rows, int cell_width = 0, int cell_height = 0);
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
  std::string update_sixel(const Image& image, int cols, int rows, int cell_width, int cell_height);

  PreviewStyle style_;
  ColourDepth depth_;
  int cols_ = 0;
  int rows_ = 0;
  std::vector<Cell> sent_;
  Image sent_image_;  // sixel: the picture on the terminal
};

// The colour depth a terminal announces in its environment.
ColourDepth colour_depth_from_environment();

}  // namespace host::display
