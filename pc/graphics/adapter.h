#pragma once
// The graphics half of the display adapter and of its video BIOS: the CGA,
// Hercules and EGA hardware the adapter has, the BIOS graphics modes (4, 5
// and 6 on colour adapters, 0Dh and 10h on an EGA or VGA), palettes,
// graphics-mode text, the adapter queries, and what the monitor shows.
// VideoBios hands it every graphics mode and call.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/backends.h"
#include "pc/graphics/cga.h"
#include "pc/graphics/colours.h"
#include "pc/graphics/ega.h"
#include "pc/graphics/hercules.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "pc/video.h"

namespace pc {

struct GraphicsMode {
  std::uint8_t mode;
  int width;
  int height;
  int bits_per_pixel;  // 1, 2 or 4 (planar)
  int columns;         // text cells across
  int char_height;     // rows of a glyph: 8, or 14 in mode 10h
  std::uint16_t page_bytes;
};

enum class Shown { Text, Graphics, Blank };

// One picture as the monitor shows it.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row after row
  Rgb border;
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

class GraphicsAdapter {
 public:
  GraphicsAdapter(Adapter adapter, Memory& memory, PortBus& ports);

  Adapter adapter() const { return adapter_; }
  // The graphics mode of that number on this adapter, or nullptr.
  const GraphicsMode* graphics_mode(std::uint8_t mode) const;
  // The mode set last, when it is a graphics mode.
  const GraphicsMode* current() const { return current_; }

  // After the BIOS accepted a mode (text or graphics): the adapter's
  // registers as that mode wants them, graphics memory cleared.
  void set_mode(std::uint8_t mode);

  // Function 0Bh: BH = 0 background (320 modes) or foreground (640 mode),
  // with bit 4 the intensity; BH = 1 the palette of the 320 modes.
  void set_background(std::uint8_t bl);
  void set_palette(std::uint8_t bl);
  // Function 10h/02h: 16 palette registers and the overscan, 6-bit colours.
  void set_palette_registers(const std::uint8_t (&values)[EgaCard::kPaletteRegisters]);
  // Function 1Ah, AL = 0: AL comes back as 1Ah where the BIOS knows the call.
  VideoRegs display_combination(VideoRegs regs) const;
  // Function 12h, BL = 10h: BL comes back changed on an EGA or VGA.
  VideoRegs ega_information(VideoRegs regs) const;

  // Graphics-mode text, in character cells of the current mode: a glyph in
  // the colour (bit 7: exclusive-or with what is there), and scrolling that
  // fills with a colour.
  void draw_char(std::uint8_t ch, std::uint8_t colour, int row, int col);
  void scroll(int lines, bool up, std::uint8_t fill, int top, int left, int bottom, int right);

  int pixel(int x, int y);
  void put_pixel(int x, int y, int colour);

  Shown shown() const;
  // The graphics picture being shown (meaningful when shown() is Graphics).
  Frame scan_out();
  // The colours of text attributes 0-15 on this adapter.
  std::array<Rgb, 16> text_colours() const;

  CgaRegisters* cga() { return cga_.get(); }
  HerculesCard* hercules() { return hercules_.get(); }
  EgaCard* ega() { return ega_.get(); }

 private:
  Rgb cga_mode_colour(int index) const;
  Rgb palette_colour(int reg) const;

  Adapter adapter_;
  Memory& mem_;
  std::unique_ptr<CgaRegisters> cga_;
  std::unique_ptr<HerculesCard> hercules_;
  std::unique_ptr<EgaCard> ega_;
  const GraphicsMode* current_ = nullptr;
};

}  // namespace pc
