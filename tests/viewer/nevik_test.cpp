// The viewer from its help screen through the picker to its farewell, and
// files that hold no picture or a damaged one: a message, and it goes on.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/viewer/nevik_fixture.h"

namespace viewer_test {
namespace {

using pc::scan::typed;

constexpr std::uint8_t kNormal = 0x07, kBar = 0xF0;

TEST_F(NevikTest, HelpScreenThenThePicker) {
  Start();
  EXPECT_EQ(Row(1).substr(0, 59), "NEVIK - is a program written to display pictures files that");
  EXPECT_EQ(Row(2).substr(0, 58), "        have been received using the KQZ-4410 Multi-Mode  ");
  EXPECT_EQ(Row(5).substr(0, 54), "        Only a CGA or compatible monitor is supported.");
  EXPECT_EQ(Row(10).substr(0, 48), "Commands available while viewing a picture are :");
  EXPECT_EQ(Row(17).substr(0, 69), "      ESC      - leave picture display going back to file selection. ");
  EXPECT_EQ(Row(20).substr(0, 23), "Press any key to begin ");
  Key(kF5);  // any key, an extended one too
  EXPECT_EQ(Row(24).substr(37, 7), " NEVIK ");
  EXPECT_EQ(Row(25).substr(2, 77), " Highlight Picture Filename using arrows, ALT D change Dir else ESC to exit. ");
  EXPECT_EQ(Row(1).substr(0, 30), "     Current Drive\\Path  : C:\\");
}

TEST_F(NevikTest, TheBarMovesOverTheSortedNamesAndEnterShowsTheFile) {
  for (const char* name : {"E.FAX", "B.FAX", "A.FAX", "D.FAX", "C.FAX", "F.FAX", "G.TXT"})
    tree.write(name, "not a picture");
  tree.write("C.FAX", FaxBytes(Picture(480, 3, Pattern)));
  StartPicker();
  EXPECT_EQ(Row(3).substr(0, 80).find("A.FAX"), 1u);
  EXPECT_EQ(Row(4).substr(1, 5), "F.FAX");
  for (int col = 1; col <= 14; ++col) EXPECT_EQ(pc().attr(3, col), kBar) << col;
  EXPECT_EQ(pc().attr(3, 15), kNormal);
  Key(kRight);
  Key(kRight);
  EXPECT_EQ(pc().attr(3, 1), kNormal);
  EXPECT_EQ(pc().attr(3, 33), kBar);
  Key(kDown);  // no seventh name under the third: the bar stays
  EXPECT_EQ(pc().attr(3, 33), kBar);
  Key(kEnter);
  EXPECT_EQ(OnPc([] { return viewer::Viewer().fileName; }), "C.FAX");
  EXPECT_EQ(View().stripCount, 3);
}

TEST_F(NevikTest, AltDChangesTheDirectoryAndTheEndGoesBackToTheStart) {
  tree.make_dir("SUB");
  for (const char* name : {"A.FAX", "B.FAX", "C.FAX"}) tree.write(name, "x");
  tree.write("SUB/ONLY.FAX", "x");
  StartPicker();
  Key(kRight);
  Key(kRight);
  Key(kAltD);
  EXPECT_NE(RowOf("Change Current Drive/Directory"), 0);
  Type("\r");
  Type("SUB\r");
  EXPECT_EQ(Row(24).substr(37, 7), " SOLTA ");
  EXPECT_EQ(Row(25).substr(2, 10), " Highlight");
  EXPECT_EQ(Row(3).substr(1, 8), "ONLY.FAX");
  EXPECT_EQ(pc().attr(3, 1), kBar);  // on the last name of the shorter listing
  Key(kEscape);
  EXPECT_NE(RowOf("Tnx fer using NEVIK."), 0);
  EXPECT_EQ(pc().join(), 0);
  EXPECT_EQ(pc().machine().dos().current_dir(0).value, "");
}

TEST_F(NevikTest, EscInThePickerEndsTheProgram) {
  StartPicker();
  Key(kEscape);
  EXPECT_NE(RowOf("Tnx fer using NEVIK."), 0);
  EXPECT_EQ(pc().join(), 0);
}

// Files that hold nothing to show leave a line for the picker.
struct NothingToShow {
  const char* what;
  std::string bytes;
  std::string report;
};

TEST_F(NevikTest, FilesWithNothingToShowReportWhyInThePicker) {
  std::string badCode = FaxBytes(Picture(480, 2, Pattern));
  badCode[2 + 5] = 0x11;
  const NothingToShow cases[] = {
      {"bad width code", badCode, "Error decoding type"},
      {"short text", "Hello, world.\r\n", "No picture in PIC.FAX"},
      {"separators only", std::string(500, ':'), "No picture in PIC.FAX"},
  };
  for (const NothingToShow& c : cases) {
    SCOPED_TRACE(c.what);
    Show("PIC.FAX", c.bytes);
    EXPECT_EQ(Row(24).substr(1, c.report.size()), c.report);
    EXPECT_EQ(Row(24).substr(37, 7), " NEVIK ");
    Key(kEscape);
    EXPECT_EQ(pc().join(), 0);
  }
}

TEST_F(NevikTest, AFileThatNoLongerOpensReportsItAndThePickerComesBack) {
  tree.write("GONE.FAX", FaxBytes(Picture(480, 2, Pattern)));
  StartPicker();
  std::remove(tree.at("GONE.FAX").c_str());
  Key(kEnter);
  EXPECT_EQ(Row(24).substr(1, 16), "Cannot open GONE");
}

TEST_F(NevikTest, BytesWhereALineShouldStartAskWhetherToContinue) {
  const auto lines = Picture(88, 2, Pattern);
  Show("PIC.FAX", FaxBytes(lines) + std::string(200, 'A'));
  const int n = 2 * 97 + 200;
  const std::string report = "BOBIN - " + std::to_string(n) + "SyncErr - " + std::to_string(n - 50) + "   ot - 176";
  const int row = RowOf(" Display picture : PIC.FAX");
  ASSERT_NE(row, 0) << pc().screen();
  EXPECT_EQ(Row(row + 2).substr(0, report.size()), report);
  EXPECT_EQ(Row(row + 3).substr(0, 17), "Continue (Y/N) - ");
  Type("x");
  EXPECT_EQ(Row(row + 3).substr(0, 17), "Continue (Y/N) - ");
  Type("y");
  EXPECT_EQ(View().stripCount, 2);  // what was decoded is shown
  EXPECT_EQ(VideoMode(), 6);
}

// Random bytes: whatever the viewer makes of them, it comes back to the
// picker and nothing is read or drawn outside its buffers.
TEST_F(NevikTest, RandomBytesNeverStopTheViewer) {
  std::mt19937 random(20);
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    std::string bytes(static_cast<std::size_t>(100 + 3000 * run), '\0');
    for (char& c : bytes) c = static_cast<char>(random() % (run % 2 ? 256 : 64) + (run % 2 ? 0 : 0x30));
    bytes.insert(0, "=:K0000");
    Show("RANDOM.FAX", bytes);
    if (RowOf("Continue (Y/N) - ")) Type("n");
    if (OnPc([] { return pc::this_pc().video().graphics_shown(); })) {
      Key(kPgDn);
      Key(kAltC);
      Key(kRight);
      Key(kEscape);
    }
    EXPECT_EQ(Row(24).substr(37, 7), " NEVIK ");
    Key(kEscape);
    EXPECT_EQ(pc().join(), 0);
  }
}

}  // namespace
}  // namespace viewer_test
