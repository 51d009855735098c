// palmor's menu and its conversion of old pictures (option 1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/formats/run_length.h"
#include "tests/converter/palmor_fixture.h"

namespace {

using converter_test::bytes;
using converter_test::PalmorFixture;

// Both CGA banks of 8192 bytes, of which the picture uses 8000 each.
constexpr std::size_t kScreenImage = 16384;

// Inheriting the fixture lets the test bodies call Start and Type directly, with a new PC and
// directory for each test. Tests that need other options or several PCs make a PalmorFixture
// themselves.
class Palmor : public ::testing::Test, public PalmorFixture {};

// The picture bytes of a converted file, decoded.
std::vector<std::uint8_t> Decoded(const std::string& gfx) {
  // An ASSERT would not compile here, as it can only return from a void function.
  EXPECT_GE(gfx.size(), 18u);
  return pictures::RunLengthDecodeAll(bytes(gfx.substr(18)), 32000);
}

TEST_F(Palmor, MenuScreen) {
  Start();
  ExpectText(1, 1, " 1. will convert from old pic format to new gfx format.");
  ExpectText(4, 1, "        16 color registers values (or color pallett CGA) and");
  ExpectText(7, 1, "        F10 will save the changed colors to file.");
  // The cast matters: where char is signed, C9h would be negative and never equal.
  EXPECT_EQ(static_cast<std::uint8_t>(pc().ch(10, 10)), 0xC9);  // double-line frame
  EXPECT_EQ(static_cast<std::uint8_t>(pc().ch(20, 60)), 0xBC);
  ExpectText(10, 31, " PALMOR ");
  ExpectText(12, 12, "1. Pic     filename : ");
  ExpectText(15, 12, "4. Load & change    : ");
  ExpectText(17, 12, "x. Exit program.");
  ExpectText(19, 12, "Choice : ");
  // The cursor counts from 0 and the text from 1, so this is row 19, column 21, the cell right
  // after "Choice : ".
  EXPECT_EQ(pc().cursor().row, 18);
  EXPECT_EQ(pc().cursor().col, 20);
  EXPECT_EQ(Exit(), 0);
}

TEST_F(Palmor, ExitThanksAndGivesAllMemoryBack) {
  Start();
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(pc().row(1).substr(0, 25), "Thanks for using palmor. ");
  EXPECT_EQ(pc().cursor().row, 0);
  // The cursor stands right behind the full stop, with no new line; the 25th character compared
  // above is a blank cell.
  EXPECT_EQ(pc().cursor().col, 24);
  EXPECT_EQ(machine().heap().total_free(), machine().heap().budget());
}

TEST_F(Palmor, EscLeavesTooAndOtherKeysDoNothing) {
  Start();
  Type("7z");
  Key(pc::scan::f(1));
  EXPECT_FALSE(pc().finished());
  // This key ends palmor, so the test joins it and does not use Key, which expects palmor to wait
  // again.
  pc().key({0x1B, pc::scan::kEsc});
  EXPECT_EQ(pc().join(), 0);
}

TEST(PalmorMemory, TooSmallAHeapEndsAtOnce) {
  PalmorFixture p({.heap_bytes = 64 * 1024});
  // Start is not used, as it expects palmor to reach its menu, and here it ends with code 1 before
  // that.
  p.pc().start([] { return converter::palmor_main(); });
  EXPECT_EQ(p.pc().join(), 1);
  EXPECT_EQ(p.pc().row(1).substr(0, 41), "Out of memory allocating picture buffers.");
}

// Option 1 on a file of these bytes under that name; what was written.
std::string Convert(PalmorFixture& p, const std::string& typed, const std::string& file, const std::string& content) {
  // The result is read from OLDPIC.GFX whatever was typed, so callers that convert another name
  // must read its file themselves. palmor must be waiting at its menu.
  p.dir().write(file, content);
  p.Type("1");
  p.Type(typed + "\r");
  return p.dir().read("OLDPIC.GFX");
}

TEST(PalmorConvert, WritesTheNameWithGfx) {
  for (const char* typed : {"OLDPIC.PIC", "oldpic"}) {
    SCOPED_TRACE(typed);
    PalmorFixture p;
    p.Start();
    // The file is in capitals in both cases, so the small letters typed must still find it.
    const std::string gfx = Convert(p, typed, typed[0] == 'O' ? "OLDPIC.PIC" : "OLDPIC", std::string(kScreenImage, '\0'));
    // 16000 zero bytes: 125 runs of 127 and one of 125.
    ASSERT_EQ(gfx.size(), 18u + 252u);
    const std::vector<std::uint8_t> header(gfx.begin(), gfx.begin() + 18);
    EXPECT_EQ(header, (std::vector<std::uint8_t>{5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}));
    // A run is a count with its top bit set, then the value: FFh is 80h + 127, and FDh at the end
    // is 80h + 125. The strings need their lengths because they contain a zero byte.
    for (std::size_t k = 18; k < 18 + 250; k += 2) ASSERT_EQ(gfx.substr(k, 2), std::string("\xFF\0", 2)) << k;
    EXPECT_EQ(gfx.substr(268), std::string("\xFD\0", 2));
    // The field keeps the name, with its new extension; taken as it is, it
    // would be converted over itself.
    p.Type("1");
    p.ExpectText(12, 34, "OLDPIC.GFX ");
    p.Type("\r");
    p.ExpectText(13, 34, "Would overwrite itself.");
    EXPECT_EQ(p.dir().read("OLDPIC.GFX"), gfx);
    EXPECT_EQ(p.Exit(), 0);
  }
}

TEST_F(Palmor, TheMarkerAt8000ChoosesMode6AndIsNoPartOfThePicture) {
  Start();
  std::string image(kScreenImage, '\x55');
  const std::string plain = Convert(*this, "OLDPIC.PIC", "OLDPIC.PIC", image);
  // Offset 8000 is the first byte after the 100 even lines of 80, in the gap before the odd bank
  // at 8192.
  image[8000] = 'c';
  const std::string marked = Convert(*this, "OLDPIC.PIC", "OLDPIC.PIC", image);
  EXPECT_EQ(plain[0], 5);
  EXPECT_EQ(marked[0], 6);
  EXPECT_EQ(marked.substr(1), plain.substr(1));
  EXPECT_EQ(Exit(), 0);
}

TEST_F(Palmor, ScanLinesComeOutInPictureOrder) {
  Start();
  // Even line 2k at 80k, odd line 2k + 1 at 8192 + 80k; line y holds y + 1.
  std::string image(kScreenImage + 1, '\xEE');  // the 16385th byte is read and not used
  // The values 1 to 200 fit in a byte and never equal the EEh (238) of the filler, so a gap byte
  // that got into the picture would show.
  for (int y = 0; y < 200; ++y) {
    const std::size_t at = (y % 2 ? 8192 : 0) + static_cast<std::size_t>(y / 2) * 80;
    image.replace(at, 80, 80, static_cast<char>(y + 1));
  }
  const std::vector<std::uint8_t> picture = Decoded(Convert(*this, "OLDPIC.PIC", "OLDPIC.PIC", image));
  ASSERT_EQ(picture.size(), 16000u);
  for (std::size_t k = 0; k < picture.size(); ++k) ASSERT_EQ(picture[k], k / 80 + 1) << k;
  EXPECT_EQ(Exit(), 0);
}

TEST_F(Palmor, AShortOldPictureIsConvertedAsIfTheRestWereZero) {
  Start();
  // A picture full of FFh goes first, so that bytes left over from it would show up in the short
  // one.
  Convert(*this, "FULL.PIC", "FULL.PIC", std::string(kScreenImage, '\xFF'));
  dir().write("SHORT.PIC", std::string(100, '\x11'));
  Type("1");
  Type("SHORT.PIC\r");
  const std::vector<std::uint8_t> picture = Decoded(dir().read("SHORT.GFX"));
  ASSERT_EQ(picture.size(), 16000u);
  for (std::size_t k = 0; k < picture.size(); ++k) {
    // Bytes 0-79 are line 0, 80-99 the start of line 2.
    const bool from_file = k < 80 || (k >= 160 && k < 180);
    ASSERT_EQ(picture[k], from_file ? 0x11 : 0x00) << k;
  }
  EXPECT_EQ(Exit(), 0);
}

TEST_F(Palmor, AFileThatDoesNotOpenIsPassedOver) {
  Start();
  Type("1");
  Type("NONE.PIC\r");
  // No file is made, and the blank report row shows that palmor says nothing about it.
  EXPECT_FALSE(dir().exists("NONE.GFX"));
  ExpectText(13, 34, std::string(25, ' '));
  ExpectText(19, 12, "Choice : ");
  EXPECT_EQ(Exit(), 0);
}

TEST_F(Palmor, AGfxFileIsNotConvertedOverItself) {
  Start();
  dir().write("OLD.GFX", "keep me");
  Type("1");
  // The name made from OLD.GFX is OLD.GFX itself, so writing the result would destroy the source.
  Type("OLD.GFX\r");
  EXPECT_EQ(dir().read("OLD.GFX"), "keep me");
  ExpectText(13, 34, "Would overwrite itself.");
  Type("7");  // the report goes with the next choice
  ExpectText(13, 34, std::string(23, ' '));
  EXPECT_EQ(Exit(), 0);
}

TEST_F(Palmor, OptionFourWithAnEmptyNameReturnsToTheMenu) {
  Start();
  Type("4");
  Type("\r");  // ".GFX" does not open
  EXPECT_EQ(machine().video().mode(), 3);
  // Neither the name field nor the report row may keep any text after the failed load.
  ExpectText(15, 34, std::string(25, ' '));
  ExpectText(13, 34, std::string(25, ' '));
  ExpectText(12, 12, "1. Pic     filename : ");
  EXPECT_EQ(Exit(), 0);
}

}  // namespace
