// Files of exactly 16384 bytes are screen images: shown in 2 or 4 colours
// on a CGA with the colours under the arrow keys, line for line on the
// Hercules card.
#include <gtest/gtest.h>

#include <string>

#include "pc/graphics/adapter.h"
#include "tests/viewer/nevik_fixture.h"

namespace viewer_test {
namespace {

constexpr std::uint16_t kCgaSegment = 0xB800, kHerculesSegment = 0xB000;

std::string KnownImage() {
  std::string image(16384, '\0');
  for (std::size_t k = 0; k < image.size(); ++k) image[k] = static_cast<char>(k * 7 + k / 80 + 1);
  return image;
}

class ScreenImageTest : public NevikTest {
 protected:
  std::uint8_t ColourSelect() {
    return OnPc([] { return pc::this_pc().video().graphics().cga()->colour_select(); });
  }
  std::pair<int, int> Colours() {
    return OnPc([] { return std::pair<int, int>(viewer::Viewer().background, viewer::Viewer().palette); });
  }
};

TEST_F(ScreenImageTest, SixteenKilobytesAreAScreenImageEvenWhenTheyHoldFaxLines) {
  std::string fax = FaxBytes(Picture(900, 18, Pattern));
  fax.resize(16384, ':');
  Show("PIC.FAX", fax);
  EXPECT_EQ(Row(1).substr(0, 36), " 2 Color , 4 Color or ESC to exit : ");
  Type("2");
  EXPECT_EQ(VideoMode(), 6);
  for (std::uint16_t k = 0; k < 16383; ++k) ASSERT_EQ(Video(kCgaSegment, k), static_cast<std::uint8_t>(fax[k])) << k;
  EXPECT_EQ(Video(kCgaSegment, 16383), 0);  // the last byte is not copied
}

TEST_F(ScreenImageTest, OneByteMoreIsAFaxFile) {
  std::string fax = FaxBytes(Picture(900, 18, Pattern));
  fax.resize(16385, ':');
  Show("PIC.FAX", fax);
  EXPECT_EQ(View().stripCount, 18);
  EXPECT_EQ(VideoMode(), 6);
}

TEST_F(ScreenImageTest, FourColoursWithTheBackgroundAndPaletteUnderTheArrows) {
  Show("SCREEN.PIC", KnownImage());
  Type("x");  // not an answer
  Type("4");
  EXPECT_EQ(VideoMode(), 4);
  Key(kUp);
  EXPECT_EQ(Colours(), std::make_pair(1, 0));
  EXPECT_EQ(ColourSelect() & 0x0F, 1);
  Key(kDown);
  Key(kDown);
  EXPECT_EQ(Colours(), std::make_pair(15, 0));
  EXPECT_EQ(ColourSelect() & 0x0F, 15);
  Key(kLeft);
  EXPECT_EQ(Colours(), std::make_pair(15, 1));
  EXPECT_TRUE(ColourSelect() & 0x20);
  Key(kRight);
  EXPECT_EQ(Colours(), std::make_pair(15, 0));
  EXPECT_FALSE(ColourSelect() & 0x20);
  Key(kEscape);
  EXPECT_EQ(VideoMode(), 3);
  EXPECT_EQ(RowOf(" NEVIK "), 24);
}

TEST_F(ScreenImageTest, EscAtTheColourQuestionEndsTheProgram) {
  Show("SCREEN.PIC", KnownImage());
  pc().key(kEscape);
  EXPECT_EQ(pc().join(), 0);
}

TEST_F(ScreenImageTest, TheHerculesCardShowsEveryCgaLineAsItsOwnLine) {
  const std::string image = KnownImage();
  Show("SCREEN.PIC", image, pc::Adapter::Hercules);
  EXPECT_EQ(RowOf("Color"), 0);  // no question
  EXPECT_TRUE(OnPc([] { return pc::this_pc().video().graphics_shown(); }));
  for (int y = 0; y < 200; ++y) {
    const auto hercules = static_cast<std::uint16_t>((y % 4) * 0x2000 + (y / 4) * 90);
    for (int b = 0; b < 80; ++b) {
      ASSERT_EQ(Video(kHerculesSegment, static_cast<std::uint16_t>(hercules + b)),
                static_cast<std::uint8_t>(image[ScanLineOffset(y) + static_cast<std::size_t>(b)]))
          << "line " << y << " byte " << b;
    }
  }
  Key(kUp);  // no colours to change
  EXPECT_EQ(Colours(), std::make_pair(0, 0));
  Key(kEscape);
  EXPECT_FALSE(OnPc([] { return pc::this_pc().video().graphics_shown(); }));
  EXPECT_EQ(RowOf(" NEVIK "), 24);
}

}  // namespace
}  // namespace viewer_test
