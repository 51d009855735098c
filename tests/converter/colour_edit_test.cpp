// palmor's option 4: a GFX file shown in its mode, its colour keys and F10.
#include "converter/colour_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/graphics/adapter.h"
#include "pictures/display/gfx_screen.h"
#include "pictures/formats/gfx_file.h"
#include "tests/converter/palmor_fixture.h"

namespace {

using converter_test::bytes;
using converter_test::PalmorFixture;

// Builds the bytes of a GFX file in memory: the default header of the mode, 18 bytes, followed by
// the picture in run-length form.
std::string GfxFile(std::uint8_t mode, const std::vector<std::uint8_t>& picture) {
  return bytes(pictures::WriteGfxFile(pictures::MakeGfxFile(pictures::DefaultGfxHeader(mode), picture)));
}

// Loads NAME.GFX (written with these bytes) with option 4.
void Load(PalmorFixture& p, const std::string& content) {
  // The file must be on the drive before option 4 asks for it. The name is typed in small letters
  // and without an extension, yet it opens PIC.GFX.
  p.dir().write("PIC.GFX", content);
  p.Type("4");
  p.Type("pic\r");
}

// The 18 header bytes are the mode at 0, the sixteen registers at 1 to 16 and the border at 17. In
// CGA modes bytes 1 and 2 hold the background and the palette.
std::vector<std::uint8_t> Header(const std::string& file) { return bytes(file.substr(0, 18)); }

struct Pixel {
  int x, y, colour;
};
void ExpectPixels(pc::GraphicsAdapter& g, std::initializer_list<Pixel> pixels) {
  for (const Pixel& p : pixels) EXPECT_EQ(g.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(ColourKeys, RegisterKeysWrapModulo64) {
  converter::HeaderBytes h = pictures::WriteGfxHeader(pictures::DefaultGfxHeader());
  EXPECT_TRUE(pictures::AdjustGfxRegister(h, 'A'));
  EXPECT_EQ(h[1], 1);
  // The register stands at 1 here, so the first step down gives 0 and the second wraps to 63.
  EXPECT_TRUE(pictures::AdjustGfxRegister(h, 'a'));
  EXPECT_TRUE(pictures::AdjustGfxRegister(h, 'a'));
  EXPECT_EQ(h[1], 63);
  // P is the sixteenth letter and so changes byte 16, which the default header sets to 15.
  EXPECT_TRUE(pictures::AdjustGfxRegister(h, 'P'));
  EXPECT_EQ(h[16], 16);
  h[17] = 63;
  EXPECT_TRUE(pictures::AdjustGfxRegister(h, 'Q'));
  EXPECT_EQ(h[17], 0);
  // The keys are the letters A to Q in either case. R is the first letter past them and @ the
  // character just before A; a key that is not taken gives false.
  for (char other : {'R', 'r', '1', '@', ' '}) EXPECT_FALSE(pictures::AdjustGfxRegister(h, other)) << other;
}

TEST(ColourEdit, Mode13DrawsThroughThePlanesAndTheBorderKeys) {
  PalmorFixture p;
  p.Start();
  // A row is 160 bytes of two pixels each, with the left pixel in the high half: 12h gives colours
  // 1 and 2, and A5h at offset 160 gives 10 and 5 at the start of row 1.
  std::vector<std::uint8_t> picture(160 * 200, 0x00);
  picture[0] = 0x12;
  picture[1] = 0x3F;
  picture[160] = 0xA5;  // row 1
  Load(p, GfxFile(0x0D, picture));
  pc::GraphicsAdapter& g = p.machine().video().graphics();
  ASSERT_EQ(p.machine().video().mode(), 0x0D);
  ExpectPixels(g, {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 15}, {4, 0, 0}, {0, 1, 10}, {1, 1, 5}});
  // The planes are left as the BIOS set them.
  EXPECT_EQ(g.ega()->sequencer(2), 0x0F);
  // A bit mask of FFh and a function select of 0 let a later write reach every bit of a plane
  // unchanged.
  EXPECT_EQ(g.ega()->graphics_register(8), 0xFF);
  EXPECT_EQ(g.ega()->graphics_register(3), 0x00);

  p.Type("Q");
  // Entry 16 of the palette is the border, which comes from header byte 17; it starts at 0.
  EXPECT_EQ(g.ega()->palette()[16], 1);
  p.Type("qq");
  EXPECT_EQ(g.ega()->palette()[16], 63);
  p.Type("A");
  EXPECT_EQ(g.ega()->palette()[0], 1);
  p.Key({0x1B, pc::scan::kEsc});
  EXPECT_EQ(p.machine().video().mode(), 3);
  p.ExpectText(12, 12, "1. Pic     filename : ");  // the menu is back
  EXPECT_EQ(p.Exit(), 0);
}

TEST(ColourEdit, Mode16HasRowsOf640Pixels) {
  PalmorFixture p;
  p.Start();
  // Here a row is 320 bytes, so byte 319 holds pixels 638 and 639, and 9Ch must show as 9 and 12.
  // A row length wrong by even one byte would move the 41h away from the start of row 1.
  std::vector<std::uint8_t> picture(320 * 350, 0x77);
  picture[319] = 0x9C;   // the last two pixels of row 0
  picture[320] = 0x41;   // row 1
  picture.back() = 0xE3;  // the bottom right
  Load(p, GfxFile(0x10, picture));
  pc::GraphicsAdapter& g = p.machine().video().graphics();
  ASSERT_EQ(p.machine().video().mode(), 0x10);
  ExpectPixels(g, {{637, 0, 7}, {638, 0, 9}, {639, 0, 12}, {0, 1, 4}, {1, 1, 1}, {639, 349, 3}});
  p.Type("\r");
  EXPECT_EQ(p.machine().video().mode(), 3);
  EXPECT_EQ(p.Exit(), 0);
}

TEST(ColourEdit, CgaModeBackgroundCyclesAndPaletteToggles) {
  PalmorFixture p({.adapter = pc::Adapter::Cga});
  p.Start();
  // 80 bytes a row for 200 rows make 16000. Row y lies at 80 * (y / 2), plus 2000h when y is odd,
  // so row 199 starts at 3EF0h and ends at 3F3Fh.
  std::vector<std::uint8_t> picture(16000, 0x1B);
  picture[80] = 0xC3;  // row 1: the odd bank
  Load(p, GfxFile(5, picture));
  pc::Machine& m = p.machine();
  ASSERT_EQ(m.video().mode(), 5);
  EXPECT_EQ(m.memory().peek(0xB800, 0x0000), 0x1B);
  EXPECT_EQ(m.memory().peek(0xB800, 0x2000), 0xC3);
  EXPECT_EQ(m.memory().peek(0xB800, 0x2001), 0x1B);
  EXPECT_EQ(m.memory().peek(0xB800, 0x3F3F), 0x1B);  // row 199, the last byte
  EXPECT_EQ(m.memory().peek(0xB800, 0x1F40), 0x00);  // outside the picture
  const pc::CgaRegisters& cga = *m.video().graphics().cga();
  EXPECT_EQ(cga.colour_select() & 0x20, 0x20);  // palette 1 from the header
  p.Type("A");
  EXPECT_EQ(cga.colour_select() & 0x0F, 1);
  // With the press before, that is sixteen steps up. The card takes only the low four bits, so the
  // background is back at 0.
  p.Type(std::string(15, 'A'));
  EXPECT_EQ(cga.colour_select() & 0x0F, 0);  // 16 & 0Fh
  p.Type("a");
  EXPECT_EQ(cga.colour_select() & 0x0F, 15);  // 63 & 0Fh
  p.Type("B");
  EXPECT_EQ(cga.colour_select() & 0x20, 0);
  p.Type("B");
  EXPECT_EQ(cga.colour_select() & 0x20, 0x20);
  p.Key(pc::scan::f(10));
  // Sixteen steps up and one down leave 15 in the header.
  EXPECT_EQ(Header(p.dir().read("PIC.GFX"))[1], 15);
  // B was pressed twice and the byte is 1 again: in a CGA mode this key toggles the palette, where
  // counting up would have reached 3.
  EXPECT_EQ(Header(p.dir().read("PIC.GFX"))[2], 1);
  p.Type("\x1b");
  EXPECT_EQ(p.Exit(), 0);
}

TEST(ColourEdit, F10RewritesOnlyTheHeader) {
  PalmorFixture p;
  p.Start();
  std::vector<std::uint8_t> picture(160 * 200);
  // The values change from byte to byte, so picture data that were shifted or encoded anew would
  // hardly compare equal by chance.
  for (std::size_t k = 0; k < picture.size(); ++k) picture[k] = static_cast<std::uint8_t>(k * 7 / 3);
  const std::string before = GfxFile(0x0D, picture);
  Load(p, before);
  p.Type("Cc c");  // register 2 up, down, down; the space only applies the colours again
  p.Type("QQ");
  p.Key(pc::scan::f(10));
  const std::string after = p.dir().read("PIC.GFX");
  // An equal length shows that the file was neither cut off after the header nor added to.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(18), before.substr(18));
  std::vector<std::uint8_t> expected = Header(before);
  // Register 2 starts at 2, so one step up and two down leave 1. The border goes from 0 to 2.
  expected[3] = 1;
  expected[17] = 2;
  EXPECT_EQ(Header(after), expected);
  // Other extended keys do nothing.
  p.Key(pc::scan::f(9));
  EXPECT_EQ(p.dir().read("PIC.GFX"), after);
  p.Type("\r");
  EXPECT_EQ(p.Exit(), 0);
}

TEST(ColourEdit, ALoadedHeaderIsTheOneTheNextConversionWrites) {
  PalmorFixture p;
  p.Start();
  Load(p, GfxFile(0x0D, std::vector<std::uint8_t>(10, 0x11)));
  // D twice takes register 3 from 3 to 5, and q takes the border from 0 to 63. Enter leaves
  // without F10, so these values live only in palmor's memory.
  p.Type("DDq\r");
  p.dir().write("OLD.PIC", std::string(16384, '\0'));
  p.Type("1");
  p.Type("OLD.PIC\r");
  // The registers are those of the edited header, with 5 in byte 4 and 63 in byte 17, but the mode
  // is not the loaded 0Dh: it is chosen anew for the converted picture, which has no marker at
  // 8000.
  std::vector<std::uint8_t> expected = {5, 0, 1, 2, 5, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 63};
  EXPECT_EQ(Header(p.dir().read("OLD.GFX")), expected);
  EXPECT_EQ(p.Exit(), 0);
}

TEST(ColourEdit, ShortDataLeaveTheRestCleared) {
  PalmorFixture p;
  p.Start();
  std::string file = GfxFile(0x0D, std::vector<std::uint8_t>(160 * 200, 0x44));
  file.resize(18 + 40);  // 20 runs of 127 bytes: rows 0-14 and 140 bytes of row 15
  Load(p, file);
  pc::GraphicsAdapter& g = p.machine().video().graphics();
  // 20 * 127 = 2540 bytes are 15 rows of 160 and 140 more. Two pixels a byte put the last drawn
  // one at x = 279 of row 15.
  ExpectPixels(g, {{0, 0, 4}, {279, 15, 4}, {280, 15, 0}, {0, 16, 0}, {319, 199, 0}});
  p.Type("\r");
  EXPECT_EQ(p.Exit(), 0);
}

TEST(ColourEdit, FilesItCannotShowAreReported) {
  struct Case {
    pc::Adapter adapter;
    std::string content;
    const char* report;
  };
  // The first three contents are no picture on any adapter: a file shorter than its header, an
  // unknown mode and a text mode. The last two are good files whose mode the adapter lacks.
  const Case cases[] = {
      {pc::Adapter::Vga, std::string("\x0D\x00\x01", 3), "Not a GFX picture."},
      {pc::Adapter::Vga, GfxFile(0x42, {1, 2, 3}), "Not a GFX picture."},
      {pc::Adapter::Vga, GfxFile(0x03, {1, 2, 3}), "Not a GFX picture."},
      {pc::Adapter::Cga, GfxFile(0x0D, {1, 2, 3}), "Mode not on this PC."},
      {pc::Adapter::Hercules, GfxFile(6, {1, 2, 3}), "Mode not on this PC."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    PalmorFixture p({.adapter = c.adapter});
    p.Start();
    // The starting mode is read from the machine, since a Hercules card does not start in the mode
    // of the others.
    const std::uint8_t mode = p.machine().video().mode();
    Load(p, c.content);
    EXPECT_EQ(p.machine().video().mode(), mode);
    p.ExpectText(13, 34, c.report);
    p.ExpectText(12, 12, "1. Pic     filename : ");
    EXPECT_EQ(p.Exit(), 0);
  }
}

TEST(ColourEdit, DataBeyondTheScreenIsNotShown) {
  PalmorFixture p({.adapter = pc::Adapter::Cga});
  p.Start();
  // 20000 bytes would be 250 rows. Row 200 would land at 1F40h and row 201 at 3F40h, in the 192
  // spare bytes after each bank, which must stay 0.
  Load(p, GfxFile(6, std::vector<std::uint8_t>(20000, 0xAA)));
  pc::Machine& m = p.machine();
  EXPECT_EQ(m.memory().peek(0xB800, 0x3F3F), 0xAA);
  for (std::uint16_t off : {0x1F40, 0x1FFF, 0x3F40, 0x3FFF}) EXPECT_EQ(m.memory().peek(0xB800, off), 0) << off;
  p.Type("\r");
  EXPECT_EQ(p.Exit(), 0);
}

}  // namespace
