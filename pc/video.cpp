#include "pc/video.h"

#include <algorithm>
#include <cstring>

#include "pc/graphics/adapter.h"
#include "pc/speaker.h"

namespace pc {

namespace {
constexpr std::uint16_t kBlankCell = 0x0720;
}

VideoBios::VideoBios(Memory& memory, PortBus& ports, Speaker& speaker, Adapter adapter)
    : mem_(memory), speaker_(speaker), adapter_(adapter),
      graphics_(std::make_unique<GraphicsAdapter>(adapter, memory, ports)) {
  ports.attach(0x3DA, 0x3DA, this);
  ports.attach(0x3BA, 0x3BA, this);
  // Equipment word, initial video: 10b colour 80 columns, 11b monochrome.
  std::uint16_t equip = mem_.peekw(bda::kSegment, bda::kEquipment) & ~0x30;
  equip |= monochrome() ? 0x30 : 0x20;
  mem_.pokew(bda::kSegment, bda::kEquipment, equip);
  set_mode(monochrome() ? 7 : 3);
}

VideoBios::~VideoBios() = default;

bool VideoBios::mode_supported(std::uint8_t mode) const {
  if (monochrome()) return mode == 7;
  return mode == 2 || mode == 3;
}

bool VideoBios::set_mode(std::uint8_t mode) {
  mode &= 0x7F;
  if (const GraphicsMode* g = graphics_->graphics_mode(mode)) {
    mem_.poke(bda::kSegment, bda::kVideoMode, mode);
    mem_.pokew(bda::kSegment, bda::kColumns, static_cast<std::uint16_t>(g->columns));
    mem_.pokew(bda::kSegment, bda::kPageSize, g->page_bytes);
    mem_.pokew(bda::kSegment, bda::kPageOffset, 0);
    mem_.pokew(bda::kSegment, bda::kCrtcBase, 0x3D4);
    mem_.poke(bda::kSegment, bda::kRows, static_cast<std::uint8_t>(g->height / g->char_height - 1));
    mem_.poke(bda::kSegment, bda::kActivePage, 0);
    for (int p = 0; p < 8; ++p) mem_.pokew(bda::kSegment, bda::kCursorPos + 2 * p, 0);
    graphics_->set_mode(mode);
    return true;
  }
  if (!mode_supported(mode)) return false;
  const bool mono = mode == 7;
  mem_.poke(bda::kSegment, bda::kVideoMode, mode);
  mem_.pokew(bda::kSegment, bda::kColumns, kColumns);
  mem_.pokew(bda::kSegment, bda::kPageSize, kPageBytes);
  mem_.pokew(bda::kSegment, bda::kPageOffset, 0);
  mem_.pokew(bda::kSegment, bda::kCrtcBase, mono ? 0x3B4 : 0x3D4);
  mem_.poke(bda::kSegment, bda::kRows, kRows - 1);
  mem_.poke(bda::kSegment, bda::kActivePage, 0);
  for (int p = 0; p < 8; ++p) mem_.pokew(bda::kSegment, bda::kCursorPos + 2 * p, 0);
  if (mono) {
    set_cursor_shape(11, 12);
  } else {
    set_cursor_shape(6, 7);
  }
  const std::uint32_t base = mono ? 0xB0000 : 0xB8000;
  const std::uint32_t bytes = mono ? kPageBytes : 0x8000;
  for (std::uint32_t i = 0; i < bytes; i += 2) {
    mem_.write8(base + i, kBlankCell & 0xFF);
    mem_.write8(base + i + 1, kBlankCell >> 8);
  }
  graphics_->set_mode(mode);
  return true;
}

std::uint8_t VideoBios::columns() { return mem_.peek(bda::kSegment, bda::kColumns); }

bool VideoBios::graphics_shown() { return graphics_->shown() == Shown::Graphics; }

void VideoBios::set_background(std::uint8_t bl) { graphics_->set_background(bl); }

void VideoBios::set_palette(std::uint8_t bl) { graphics_->set_palette(bl); }

void VideoBios::set_palette_registers(const std::uint8_t (&values)[17]) { graphics_->set_palette_registers(values); }

VideoRegs VideoBios::display_combination(VideoRegs regs) { return graphics_->display_combination(regs); }

VideoRegs VideoBios::ega_information(VideoRegs regs) { return graphics_->ega_information(regs); }


bool VideoBios::text_mode() {
  const std::uint8_t m = mode();
  return m <= 3 || m == 7;
}

void VideoBios::set_cursor_shape(std::uint8_t start, std::uint8_t end) {
  mem_.poke(bda::kSegment, bda::kCursorShape, end);
  mem_.poke(bda::kSegment, bda::kCursorShape + 1, start);
}

CursorShape VideoBios::cursor_shape() {
  return {mem_.peek(bda::kSegment, bda::kCursorShape + 1), mem_.peek(bda::kSegment, bda::kCursorShape)};
}

void VideoBios::select_page(std::uint8_t page) {
  if (mode() == 7 || page > 7) return;
  mem_.poke(bda::kSegment, bda::kActivePage, page);
  mem_.pokew(bda::kSegment, bda::kPageOffset, static_cast<std::uint16_t>(page * kPageBytes));
}

void VideoBios::scroll(int lines, bool up, std::uint8_t attr, int top, int left, int bottom, int right) {
  if (graphics_->current()) return graphics_->scroll(lines, up, attr, top, left, bottom, right);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  // Text memory is plain RAM: a row of the rectangle moves as one block.
  std::uint8_t* const base = mem_.raw(text_base());
  const auto width = static_cast<std::size_t>(right - left + 1) * 2;
  auto cell = [&](int r, int c) { return base + (r * kColumns + c) * 2; };
  auto copy_row = [&](int to, int from) { std::memmove(cell(to, left), cell(from, left), width); };
  auto blank_row = [&](int r) {
    std::uint8_t* p = cell(r, left);
    for (int c = left; c <= right; ++c, p += 2) {
      p[0] = ' ';
      p[1] = attr;
    }
  };
  if (up) {
    for (int r = top; r + lines <= bottom; ++r) copy_row(r, r + lines);
    for (int r = bottom - lines + 1; r <= bottom; ++r) blank_row(r);
  } else {
    for (int r = bottom; r - lines >= top; --r) copy_row(r, r - lines);
    for (int r = top; r < top + lines; ++r) blank_row(r);
  }
}

void VideoBios::scroll_up(int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  scroll(lines, true, attr, top, left, bottom, right);
}

void VideoBios::scroll_down(int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  scroll(lines, false, attr, top, left, bottom, right);
}

std::pair<std::uint8_t, std::uint8_t> VideoBios::read_cell(std::uint8_t page) {
  const CursorPos p = cursor(page);
  const std::uint32_t at = text_base(page) + static_cast<std::uint32_t>((p.row * kColumns + p.col) * 2);
  return {mem_.read8(at), mem_.read8(at + 1)};
}

void VideoBios::write_cell(std::uint8_t ch, std::uint8_t attr, int count, std::uint8_t page) {
  const CursorPos p = cursor(page);
  if (graphics_->current()) {
    for (int i = 0; i < count; ++i) graphics_->draw_char(ch, attr, p.row, p.col + i);
    return;
  }
  std::uint32_t at = text_base(page) + static_cast<std::uint32_t>((p.row * kColumns + p.col) * 2);
  const std::uint32_t end = text_base(page) + kRows * kColumns * 2;
  for (int i = 0; i < count && at < end; ++i, at += 2) {
    mem_.write8(at, ch);
    mem_.write8(at + 1, attr);
  }
}

void VideoBios::write_char(std::uint8_t ch, int count, std::uint8_t page) {
  const CursorPos p = cursor(page);
  std::uint32_t at = text_base(page) + static_cast<std::uint32_t>((p.row * kColumns + p.col) * 2);
  const std::uint32_t end = text_base(page) + kRows * kColumns * 2;
  for (int i = 0; i < count && at < end; ++i, at += 2) mem_.write8(at, ch);
}

void VideoBios::teletype(std::uint8_t ch, std::uint8_t colour) {
  const bool graphics = graphics_->current() != nullptr;
  const int cols = columns();
  const std::uint8_t page = active_page();
  CursorPos p = cursor(page);
  switch (ch) {
    case 7:
      speaker_.beep(896, 120);
      return;
    case 8:
      if (p.col > 0) --p.col;
      break;
    case 10:
      ++p.row;
      break;
    case 13:
      p.col = 0;
      break;
    default:
      if (graphics) {
        graphics_->draw_char(ch, colour, p.row, p.col);  // the colour counts here only
      } else {
        write_char(ch, 1, page);
      }
      if (++p.col >= cols) {
        p.col = 0;
        ++p.row;
      }
      break;
  }
  if (p.row >= kRows) {
    // The new line takes the attribute of the cell under the cursor, or
    // colour 0 in graphics.
    const std::uint32_t at = text_base(page) + static_cast<std::uint32_t>(((kRows - 1) * kColumns + p.col) * 2);
    scroll_up(1, graphics ? 0 : mem_.read8(at + 1), 0, 0, kRows - 1, cols - 1);
    p.row = kRows - 1;
  }
  set_cursor(page, p);
}

std::uint8_t VideoBios::in(std::uint16_t port) {
  (void)port;
  // Display enable and vertical retrace on the colour port, retrace in bit 7
  // on the monochrome one: a program polling either sees them change.
  status_ ^= 0x89;
  return static_cast<std::uint8_t>(status_ | 0x70);
}

void VideoBios::out(std::uint16_t, std::uint8_t) {}

}  // namespace pc
