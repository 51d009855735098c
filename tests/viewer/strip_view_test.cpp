// FAX pictures shown as strips: the start of the view by width, what the
// keys do to it, and what the graphics screen shows on a CGA and a Hercules card.
#include <gtest/gtest.h>

#include <vector>

#include "tests/viewer/nevik_fixture.h"
#include "tests/viewer/screen_check.h"

namespace viewer_test {
namespace {

class StripViewTest : public NevikTest {
 protected:
  void Expect(std::uint16_t hOffset, std::uint16_t topStrip) {
    const viewer::StripView view = View();
    EXPECT_EQ(view.hOffset, hOffset);
    EXPECT_EQ(view.topStrip, topStrip);
  }
  std::string Difference(const std::vector<FaxLine>& lines, const Screen& screen = kCga) {
    return ScreenDifference(pc().machine(), lines, View(), screen);
  }
};

TEST_F(StripViewTest, Width900StartsCompressedAndReversedAndMovesRightInExpandedViewOnly) {
  const auto lines = Picture(900, 10, Pattern);
  ShowFax(lines);
  viewer::StripView view = View();
  EXPECT_EQ(view.width, 900);
  EXPECT_TRUE(view.compress);
  EXPECT_TRUE(view.reverse);
  EXPECT_EQ(view.maxHOffset, 33);
  EXPECT_EQ(viewer::ShownPart(view).groupCount, 75);  // perRow 900 div 12
  EXPECT_EQ(VideoMode(), 6);
  EXPECT_EQ(Difference(lines), "");

  Key(kRight);  // 75 - 79 is not above 0
  Expect(0, 0);

  Key(kAltC);
  view = View();
  EXPECT_FALSE(view.compress);
  EXPECT_EQ(viewer::ShownPart(view).groupCount, 80);
  for (const std::uint16_t step : {10, 20, 30, 33, 33}) {
    Key(kRight);
    Expect(step, 0);
  }
  EXPECT_EQ(viewer::ShownPart(View()).groupCount, 79);  // groups 33 to 111: perRow 112
  EXPECT_EQ(Difference(lines), "");

  Key(kAltC);  // compressed again, from the left edge
  Expect(0, 0);
  EXPECT_EQ(Difference(lines), "");
}

TEST_F(StripViewTest, Width480IsNormalAndDoesNotMoveRight) {
  const auto lines = Picture(480, 12, Pattern);
  ShowFax(lines);
  const viewer::StripView view = View();
  EXPECT_FALSE(view.compress);
  EXPECT_FALSE(view.reverse);
  EXPECT_EQ(view.maxHOffset, 0);
  EXPECT_EQ(viewer::ShownPart(view).groupCount, 60);
  Key(kRight);
  Expect(0, 0);
  EXPECT_EQ(Difference(lines), "");
}

TEST_F(StripViewTest, LeftFromFiveGoesToTheLeftEdge) {
  ShowFax(Picture(752, 4, Pattern));  // maxHOffset 752 div 8 - 79 = 15
  Key(kRight);
  Key(kRight);
  Expect(15, 0);
  for (const std::uint16_t step : {5, 0, 0}) {
    Key(kLeft);
    Expect(step, 0);
  }
}

TEST_F(StripViewTest, ThirtyThreeStripsFillACgaScreenAndDoNotScroll) {
  const auto lines = Picture(480, 33, Pattern);
  ShowFax(lines);
  Key(kDown);
  Key(kPgDn);
  Expect(0, 0);
  EXPECT_EQ(Difference(lines), "");
}

TEST_F(StripViewTest, FortyStripsPageDownToTheLastThirtyThree) {
  const auto lines = Picture(480, 40, Pattern);
  ShowFax(lines);
  Key(kPgDn);
  Expect(0, 7);
  EXPECT_EQ(Difference(lines), "");  // strips 7 to 39
  Key(kDown);
  Expect(0, 7);
  Key(kUp);
  Expect(0, 6);
  EXPECT_EQ(Difference(lines), "");
  Key(kDown);
  Expect(0, 7);
  Key(kPgUp);
  Expect(0, 0);
  Key(kUp);
  Expect(0, 0);
}

TEST_F(StripViewTest, HerculesHoldsFiftyThreeStrips) {
  const auto lines = Picture(900, 60, Pattern);
  ShowFax(lines, pc::Adapter::Hercules);
  EXPECT_EQ(View().stripsOnScreen, 53);
  EXPECT_EQ(Difference(lines, kHercules), "");
  Key(kAltC);
  Key(kPgDn);
  Expect(0, 7);
  EXPECT_EQ(Difference(lines, kHercules), "");
  Key(kEscape);
  EXPECT_EQ(RowOf(" NEVIK "), 24);
  EXPECT_FALSE(OnPc([] { return pc::this_pc().video().graphics_shown(); }));
}

TEST_F(StripViewTest, AltRReversesThePicture) {
  const auto lines = Picture(480, 5, Pattern);
  ShowFax(lines);
  Key(kAltR);
  EXPECT_TRUE(View().reverse);
  EXPECT_EQ(Difference(lines), "");
  Key(kAltR);
  EXPECT_FALSE(View().reverse);
  EXPECT_EQ(Difference(lines), "");
}

TEST_F(StripViewTest, AFileEndingInsideItsLastLineShowsThatLineAsFarAsItGoes) {
  auto lines = Picture(480, 3, Pattern);
  std::string bytes = FaxBytes(lines);
  bytes.resize(bytes.size() - 380);
  lines.back().columns.resize(100);
  Show("CUT.FAX", bytes);
  const viewer::StripView view = View();
  EXPECT_EQ(view.stripCount, 3);
  EXPECT_EQ(OnPc([] { return viewer::Viewer().decoded; }), 2 * 480 + 100);
  EXPECT_EQ(Difference(lines), "");
}

TEST_F(StripViewTest, EscGoesBackToTheTextModeAndThePicker) {
  ShowFax(Picture(480, 5, Pattern));
  Key(kEscape);
  EXPECT_EQ(VideoMode(), 3);
  EXPECT_EQ(RowOf(" NEVIK "), 24);
  Key(kEnter);  // the same file again, from its top
  EXPECT_EQ(View().stripCount, 5);
  EXPECT_EQ(VideoMode(), 6);
}

}  // namespace
}  // namespace viewer_test
