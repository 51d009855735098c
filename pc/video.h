#pragma once
// The video BIOS (interrupt 10h), and the CRT status port. Text modes 2 and
// 3 (80 x 25 at B800h, 8 pages) on colour adapters, mode 7 (80 x 25 at
// B000h, one page) on the Hercules card; graphics modes, palettes and the
// adapter queries are the GraphicsAdapter's (pc/graphics/adapter.h).
#include <cstdint>
#include <memory>
#include <utility>

#include "pc/backends.h"
#include "pc/memory.h"
#include "pc/ports.h"

namespace pc {

class Speaker;
class GraphicsAdapter;

// The registers a BIOS query takes and gives back.
struct VideoRegs {
  std::uint8_t al = 0, bl = 0, bh = 0, cl = 0, ch = 0;
};

struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  bool hidden() const { return (start & 0x20) != 0; }
};

struct CursorPos {
  std::uint8_t row = 0;  // 0-based, as the BIOS counts
  std::uint8_t col = 0;
};

// The accessors of the data area every character written takes are inlined
// into the programs' loops, which grow too large for the compiler to take
// them in of its own accord.
class VideoBios final : public PortDevice {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr std::uint32_t kPageBytes = 4096;

  VideoBios(Memory& memory, PortBus& ports, Speaker& speaker, Adapter adapter);
  ~VideoBios() override;

  Adapter adapter() const { return adapter_; }
  bool monochrome() const { return adapter_ == Adapter::Hercules; }

  // Function 00h; false (and nothing changes) for a mode this adapter lacks.
  bool set_mode(std::uint8_t mode);
  [[gnu::always_inline]] std::uint8_t mode() { return data_area()[bda::kVideoMode]; }  // function 0Fh
  std::uint8_t columns();          // of the current mode
  [[gnu::always_inline]] std::uint8_t active_page() { return data_area()[bda::kActivePage]; }
  bool text_mode();
  // What the monitor shows is graphics: a graphics mode, or a Hercules card
  // switched to graphics through its ports (the BIOS mode stays 7).
  bool graphics_shown();
  GraphicsAdapter& graphics() { return *graphics_; }

  void set_background(std::uint8_t bl);  // 0Bh, BH = 0
  void set_palette(std::uint8_t bl);     // 0Bh, BH = 1
  // 10h/02h: 16 palette registers then the overscan, 6-bit EGA colours.
  void set_palette_registers(const std::uint8_t (&values)[17]);
  VideoRegs display_combination(VideoRegs regs);  // 1Ah, AL = 0
  VideoRegs ega_information(VideoRegs regs);      // 12h, BL = 10h

  void set_cursor_shape(std::uint8_t start, std::uint8_t end);  // 01h
  CursorShape cursor_shape();
  [[gnu::always_inline]] void set_cursor(std::uint8_t page, CursorPos pos) {  // 02h
    if (page > 7) return;
    std::uint8_t* at = data_area() + bda::kCursorPos + 2 * page;
    at[0] = pos.col;
    at[1] = pos.row;
  }
  [[gnu::always_inline]] CursorPos cursor(std::uint8_t page) {  // 03h
    const std::uint8_t* at = data_area() + bda::kCursorPos + 2 * (page & 7);
    return {at[1], at[0]};
  }
  void select_page(std::uint8_t page);                          // 05h

  // 06h / 07h: lines == 0 blanks the whole rectangle. Rows and columns 0-based.
  void scroll_up(int lines, std::uint8_t attr, int top, int left, int bottom, int right);
  void scroll_down(int lines, std::uint8_t attr, int top, int left, int bottom, int right);

  std::pair<std::uint8_t, std::uint8_t> read_cell(std::uint8_t page);       // 08h
  void write_cell(std::uint8_t ch, std::uint8_t attr, int count, std::uint8_t page);  // 09h
  void write_char(std::uint8_t ch, int count, std::uint8_t page);           // 0Ah
  void teletype(std::uint8_t ch, std::uint8_t colour);                      // 0Eh

  // Linear address of a text page in the current mode.
  [[gnu::always_inline]] std::uint32_t text_base(std::uint8_t page) {
    if (mode() == 7) return 0xB0000;
    return 0xB8000 + (page & 7u) * kPageBytes;
  }
  std::uint32_t text_base() { return text_base(active_page()); }

  // The status port (3DAh, and 3BAh): retrace bits flip on every read.
  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  void scroll(int lines, bool up, std::uint8_t attr, int top, int left, int bottom, int right);
  // The BIOS data area is plain memory, never a device's.
  std::uint8_t* data_area() { return mem_.raw(linear(bda::kSegment, 0)); }
  bool mode_supported(std::uint8_t mode) const;

  Memory& mem_;
  Speaker& speaker_;
  Adapter adapter_;
  std::unique_ptr<GraphicsAdapter> graphics_;
  std::uint8_t status_ = 0;
};

}  // namespace pc
