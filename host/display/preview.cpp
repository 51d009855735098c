#include "host/display/preview.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/display/sixel.h"
#include "host/utf8.h"

namespace host::display {

namespace {

// The average colour of the source pixels under one cell of a grid.
pc::Rgb average(const Image& img, int gx, int gy, int gw, int gh) {
  const int x0 = gx * img.width / gw, x1 = std::max(x0 + 1, (gx + 1) * img.width / gw);
  const int y0 = gy * img.height / gh, y1 = std::max(y0 + 1, (gy + 1) * img.height / gh);
  unsigned r = 0, g = 0, b = 0, n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const pc::Rgb& p = img.at(x, y);
      r += p.r;
      g += p.g;
      b += p.b;
      ++n;
    }
  }
  return {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n)};
}

int luminance(const pc::Rgb& c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

// The nearest entry of the xterm 6 x 6 x 6 colour cube or its grey ramp.
int xterm_index(const pc::Rgb& c) {
  auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
  const int r = level(c.r), g = level(c.g), b = level(c.b);
  auto cube = [](int l) { return l ? 55 + 40 * l : 0; };
  const int cube_error = std::abs(cube(r) - c.r) + std::abs(cube(g) - c.g) + std::abs(cube(b) - c.b);
  const int grey = (c.r + c.g + c.b) / 3;
  const int step = std::clamp((grey - 3) / 10, 0, 23);
  const int gv = 8 + 10 * step;
  const int grey_error = std::abs(gv - c.r) + std::abs(gv - c.g) + std::abs(gv - c.b);
  return grey_error < cube_error ? 232 + step : 16 + 36 * r + 6 * g + b;
}

}  // namespace

ColourDepth colour_depth_from_environment() {
  const char* ct = std::getenv("COLORTERM");
  if (ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0)) return ColourDepth::TrueColour;
  return ColourDepth::Palette256;
}

std::vector<TerminalPreview::Cell> TerminalPreview::cells(const Image& img, int cols, int rows, int& used_cols,
                                                          int& used_rows) const {
  // Grid pixels are square: a cell is about twice as tall as it is wide.
  const int per_col = style_ == PreviewStyle::Blocks ? 1 : 2;
  const int per_row = style_ == PreviewStyle::Blocks ? 2 : 4;
  int gw = cols * per_col;
  int gh = gw * 3 / 4;
  if (gh > rows * per_row) {
    gh = rows * per_row;
    gw = gh * 4 / 3;
  }
  gw = std::max(gw, per_col);
  gh = std::max(gh, per_row);
  used_cols = (gw + per_col - 1) / per_col;
  used_rows = (gh + per_row - 1) / per_row;
  std::vector<Cell> out(static_cast<std::size_t>(used_cols * used_rows));
  for (int r = 0; r < used_rows; ++r) {
    for (int c = 0; c < used_cols; ++c) {
      Cell& cell = out[static_cast<std::size_t>(r * used_cols + c)];
      if (style_ == PreviewStyle::Blocks) {
        cell.glyph = U'\u2580';  // upper half block: the top pixel in front
        cell.fg = average(img, c, 2 * r, gw, gh);
        cell.bg = 2 * r + 1 < gh ? average(img, c, 2 * r + 1, gw, gh) : pc::Rgb{};
        continue;
      }
      static constexpr int kDotBits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
      int bits = 0;
      unsigned sr = 0, sg = 0, sb = 0, lit = 0;
      for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const int gx = 2 * c + dx, gy = 4 * r + dy;
          if (gx >= gw || gy >= gh) continue;
          const pc::Rgb p = average(img, gx, gy, gw, gh);
          if (luminance(p) < 128) continue;  // a dot shows what is more than half bright
          bits |= kDotBits[dy][dx];
          sr += p.r;
          sg += p.g;
          sb += p.b;
          ++lit;
        }
      }
      cell.glyph = static_cast<char32_t>(0x2800 + bits);
      if (lit) cell.fg = {static_cast<std::uint8_t>(sr / lit), static_cast<std::uint8_t>(sg / lit), static_cast<std::uint8_t>(sb / lit)};
    }
  }
  return out;
}

void TerminalPreview::colour(std::string& out, const pc::Rgb& c, bool foreground) const {
  char buf[48];
  if (depth_ == ColourDepth::TrueColour) {
    std::snprintf(buf, sizeof buf, "\x1b[%d;2;%d;%d;%dm", foreground ? 38 : 48, c.r, c.g, c.b);
  } else {
    std::snprintf(buf, sizeof buf, "\x1b[%d;5;%dm", foreground ? 38 : 48, xterm_index(c));
  }
  out += buf;
}

std::string TerminalPreview::update_sixel(const Image& image, int cols, int rows, int cell_width, int cell_height) {
  std::string out;
  if (cols != cols_ || rows != rows_) {
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    sent_image_ = {};
    cols_ = cols;
    rows_ = rows;
  }
  if (image == sent_image_) return out;
  // The last row stays free, so the picture never scrolls the terminal.
  int w = cols * (cell_width > 0 ? cell_width : 8);
  int h = w * 3 / 4;
  const int max_h = std::max(1, rows - 1) * (cell_height > 0 ? cell_height : 16);
  if (h > max_h) {
    h = max_h;
    w = h * 4 / 3;
  }
  const std::string picture = sixel_image(image, w, h);
  if (picture.empty()) return out;
  out += "\x1b[H";
  out += picture;
  sent_image_ = image;
  return out;
}

std::string TerminalPreview::update(const Image& image, int cols, int rows, int cell_width, int cell_height) {
  if (image.empty() || cols < 1 || rows < 1) return {};
  if (style_ == PreviewStyle::Sixel) return update_sixel(image, cols, rows, cell_width, cell_height);
  std::string out;
  int used_cols = 0, used_rows = 0;
  std::vector<Cell> now = cells(image, cols, rows, used_cols, used_rows);
  const int left = (cols - used_cols) / 2;
  if (cols != cols_ || rows != rows_ || sent_.size() != now.size()) {
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    sent_.assign(now.size(), Cell{});
    cols_ = cols;
    rows_ = rows;
  }
  int at_row = -1, at_col = -1;
  const Cell* pen = nullptr;
  for (int r = 0; r < used_rows; ++r) {
    for (int c = 0; c < used_cols; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * used_cols + c);
      if (now[i] == sent_[i]) continue;
      if (r != at_row || c != at_col) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", r + 1, left + c + 1);
        out += buf;
      }
      if (!pen || !(pen->fg == now[i].fg)) colour(out, now[i].fg, true);
      if (!pen || !(pen->bg == now[i].bg)) colour(out, now[i].bg, false);
      pen = &now[i];
      append_utf8(out, now[i].glyph);
      at_row = r;
      at_col = c + 1;
    }
  }
  if (pen) out += "\x1b[0m";
  sent_ = std::move(now);
  return out;
}

std::string TerminalPreview::leave() {
  sent_.clear();
  sent_image_ = {};
  cols_ = rows_ = 0;
  return "\x1b[0m\x1b[2J\x1b[H\x1b[?25h";
}

}  // namespace host::display
