// Whole picture reception runs of the terminal on a headless PC: the set-up
// dialog, what the TNC is sent, FAX bursts and SSTV streams drawn, printed
// and spooled, the keys of both receivers, and the PNG the host keeps of
// each finished picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/display/picture_png.h"
#include "host/display/png.h"
#include "pc/dos/dos.h"
#include "pc/keys.h"
#include "pictures/formats/fax_file.h"
#include "pictures/formats/grey_level.h"
#include "pictures/reception/reception_settings.h"
#include "tests/terminal/terminal_fixture.h"

namespace {

using pc::scan::typed;

constexpr std::uint16_t kCga = 0xB800;

// The host's side of the service: the PNG beside each finished picture.
class HostPictures final : public pc::PictureSink {
 public:
  bool picture_finished(pc::dos::FileSystem& fs, const std::string& path, const pc::FinishedPicture& p) override {
    finished.push_back(path);
    return host::display::write_picture_png(fs, path, p).empty();
  }
  std::vector<std::string> finished;
};

std::string FaxBurst(std::vector<std::uint8_t> columns) {
  const auto line = pictures::MakeGraphicsLine(columns);
  std::vector<std::uint8_t> out;
  if (line) pictures::AppendGraphicsLine(*line, out);
  return {out.begin(), out.end()};
}
// A line of 900 `DotColumn`s, all of one value (3Fh black, 0 white).
std::string FaxBurstOf(std::uint8_t value) { return FaxBurst(std::vector<std::uint8_t>(900, value)); }

class Reception : public ravlin_test::Terminal {
 protected:
  void SetUp() override {
    auto full = std::make_unique<headless::LimitedDrive>(spare.path());
    full->set_room(1000);
    AddDrive('D', std::move(full));
    auto no_room = std::make_unique<headless::LimitedDrive>(full_disk.path());
    no_room->set_room(0);
    AddDrive('E', std::move(no_room));
    Start();
    pc().machine().set_pictures(&pictures);
  }

  // The dialog up to the TNC's first "cmd:" wait.
  void SetUpFax(bool kqz, const std::string& name, char print = 'n') {
    line.clear_sent();
    Key(pc::scan::ctrl_f(7));
    Type(kqz ? "y" : "n");
    Type(name + "\r");
    Type(std::string(1, print));
  }
  void SetUpSstv(char levels, bool kqz, const std::string& name) {
    line.clear_sent();
    Key(pc::scan::alt_f(7));
    Type(std::string(1, levels));
    Type(kqz ? "y" : "n");
    Type(name + "\r");
  }
  // Answers every "cmd:" wait of the initialisation.
  void Prompts(int n) {
    for (int i = 0; i < n; ++i) Receive("cmd:");
  }
  void StartFax(const std::string& name = "ABCDE", char print = 'n') {
    SetUpFax(true, name, print);
    Prompts(2);
    ASSERT_EQ(line.sent(), "\x03\rPRINTGRAPHICS OFF\rmode fx\rk\r");
  }
  void StartSstv(char levels, const std::string& name = "ABCDE") {
    SetUpSstv(levels, true, name);
    Prompts(4);
  }
  void Esc() { Key(pc::key::kEsc); }
  std::uint8_t Cga(std::uint16_t offset) { return pc().machine().memory().peek(kCga, offset); }
  reception::ReceptionSettings Settings() {
    return OnPc([] { return reception::Reception(); });
  }

  HostPictures pictures;
  headless::TempTree spare;  // drive D:, with room for 1000 bytes
  headless::TempTree full_disk;  // drive E:, with no room left
};

TEST_F(Reception, FaxWithAnotherTncSendsItsCommandAndNoPrinterSetting) {
  SetUpFax(false, "", '\r');
  Prompts(1);
  EXPECT_EQ(line.sent(), "\x03\rFAX\r");
  Esc();
  EXPECT_EQ(line.sent(), "\x03\rFAX\r\x03");
}

TEST_F(Reception, NWhileWaitingForThePromptEndsTheRunOnAnotherTnc) {
  SetUpFax(false, "", '\r');
  Type(" ");  // a key during the wait asks whether to go on
  Type("N");
  EXPECT_EQ(line.sent(), "\x03\r\x03");
  EXPECT_NE(RowOf("ALT H for help"), 0) << "no reception";
}

TEST_F(Reception, NWhileWaitingForThePromptStillReceivesOnTheKqz4410) {
  SetUpFax(true, "", '\r');
  Type(" ");
  Type("N");
  EXPECT_EQ(line.sent(), "\x03\rPRINTGRAPHICS OFF\r\rk\r") << "no mode command";
  Receive(FaxBurstOf(0x3F));
  EXPECT_EQ(Cga(0), 0x00) << "reception runs";
  Esc();
}

TEST_F(Reception, SstvWithAnotherTncIsRefusedWithNothingSent) {
  SetUpSstv('\r', false, "");
  EXPECT_NE(RowOf("Only FAXmode is supported on anything other than a KQZ 4410."), 0);
  EXPECT_NE(RowOf("Hit any key to continue."), 0);
  Key(typed(' '));
  EXPECT_EQ(line.sent(), "");
  EXPECT_EQ(RowOf("Only FAXmode"), 0);
}

TEST_F(Reception, EnterAtTheLevelsKeepsTheLevelCount) {
  const struct {
    char key;
    const char* command;
  } runs[] = {{'\r', "8le n\r"}, {'8', "8le y\r"}, {'\r', "8le y\r"}, {'4', "8le n\r"}};
  for (const auto& run : runs) {
    StartSstv(run.key, "");
    EXPECT_EQ(line.sent(), std::string("\x03\rPRINTGRAPHICS OFF\rTVX Y\r") + run.command + "mode tv\rk\r") << run.key;
    Esc();
  }
}

TEST_F(Reception, AnEmptyStartingNameSpoolsNothing) {
  StartFax("");
  const auto s = Settings();
  EXPECT_FALSE(s.SpoolOn);
  Esc();
  EXPECT_FALSE(tree.exists("RADIO/000.FAX"));
  EXPECT_EQ(OnPc([] { return reception::Reception().SpoolFileName.str(); }), "NONE");
}

TEST_F(Reception, SpoolNamesHaveThreeDigitsAtLeast) {
  const auto name = [this](const char* series, std::uint16_t number, const char* mode) {
    return OnPc([&] {
      auto& r = reception::Reception();
      reception::SelectPictureMode(mode);
      r.SeriesName.assign(series);
      r.SeriesNumber = number;
      reception::BuildSpoolName();
      return r.SpoolFileName.str();
    });
  };
  EXPECT_EQ(name("ABCDE", 12, "MTV"), "ABCDE012.MTV");
  EXPECT_EQ(name("WX", 7, "FAX"), "WX007.FAX");
  EXPECT_EQ(name("ABCDE", 1234, "FAX"), "ABCDE1234.FAX");
}

TEST_F(Reception, TheSeriesStartsAtTheFirstFreeNumberAndTheSetUpShowsIt) {
  tree.write("RADIO/ABCDE000.FAX", "first run");
  tree.write("RADIO/ABCDE001.FAX", "first run too");
  Key(pc::scan::ctrl_f(7));
  Type("y");
  Type("ABCDE\r");
  EXPECT_NE(Row(14).find("Starting Name:ABCDE002.FAX"), std::string::npos) << Row(14);
  Type("n");
  Prompts(2);
  EXPECT_EQ(Settings().SpoolFileName.str(), "ABCDE002.FAX");
  EXPECT_EQ(tree.read("RADIO/ABCDE000.FAX"), "first run");
  EXPECT_EQ(tree.read("RADIO/ABCDE001.FAX"), "first run too");
  EXPECT_TRUE(tree.exists("RADIO/ABCDE002.FAX"));
  Esc();
}

TEST_F(Reception, FaxLinesAreDrawnSpooledAndThePictureEndsAtAFormFeedBurst) {
  StartFax();
  const std::string black = FaxBurstOf(0x3F), white = FaxBurstOf(0x00);
  Receive(black);
  Receive(white);
  EXPECT_EQ(Cga(0), 0x00) << "strip 0 is black";
  EXPECT_EQ(Cga(240 + 0x2000), 0xFF) << "strip 1 is white";
  EXPECT_EQ(Cga(74), 0x00) << "75 screen bytes of a 900-column line";
  Receive("<");
  EXPECT_EQ(tree.read("RADIO/ABCDE000.FAX"), black + white);
  EXPECT_TRUE(tree.exists("RADIO/ABCDE001.FAX")) << "the next file is opened at once";
  EXPECT_EQ(Cga(0), 0x00) << "the screen is cleared for the next picture";
  ASSERT_EQ(pictures.finished.size(), 1u);
  EXPECT_EQ(pictures.finished[0], "RADIO/ABCDE000.FAX");
  const auto png = host::display::read_png(tree.at("RADIO/ABCDE000.FAX.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 900);
  EXPECT_EQ(png->height, 12);
  EXPECT_EQ(png->at(0, 0), (pc::Rgb{0, 0, 0}));
  EXPECT_EQ(png->at(899, 11), (pc::Rgb{255, 255, 255}));
  Esc();
  // No DOS listing shows the PNG.
  const std::string listed = OnPc([] {
    std::string names;
    pc::dos::FindData found;
    for (auto e = pc::dos::find_first("ABCDE000.*", 0, found); e == pc::dos::Error::None; e = pc::dos::find_next(found))
      names += std::string(found.name) + " ";
    return names;
  });
  EXPECT_EQ(listed, "ABCDE000.FAX ");
}

TEST_F(Reception, AFormFeedInsideABurstIsAnOrdinaryByteAndAShortBurstIsNoLine) {
  StartFax();
  std::vector<std::uint8_t> columns(900, 0);
  columns[5] = 0x0C;  // sent as "<"
  const std::string burst = FaxBurst(columns);
  ASSERT_EQ(burst[9 + 5], '<');
  Receive("cmd");  // the TNC's echo of something typed, say
  Receive(burst);
  EXPECT_EQ(Cga(1), 0xFF) << "the line was drawn in strip 0";
  Receive(FaxBurstOf(0x3F));
  EXPECT_EQ(Cga(240), 0x00) << "and the next in strip 1";
  Receive("<");
  EXPECT_EQ(tree.read("RADIO/ABCDE000.FAX"), burst + FaxBurstOf(0x3F));
  Esc();
}

TEST_F(Reception, SClosesThePictureAndOpensTheNextFile) {
  StartFax();
  Receive(FaxBurstOf(0x3F));
  Type("S");
  EXPECT_EQ(tree.read("RADIO/ABCDE000.FAX"), FaxBurstOf(0x3F));
  EXPECT_TRUE(tree.exists("RADIO/ABCDE001.FAX"));
  EXPECT_EQ(Settings().SeriesNumber, 1);
  Esc();
}

TEST_F(Reception, ASeriesNameWithWildcardsIsNotSearchedAndSpoolsNothing) {
  tree.write("RADIO/AB000.FAX", "kept");
  StartFax("A*");
  EXPECT_FALSE(Settings().SpoolOn);
  EXPECT_EQ(tree.read("RADIO/AB000.FAX"), "kept");
  Esc();
}

TEST_F(Reception, OStartsSpoolingAtTheFirstFreeKqzFileAndOnlyWhenItIsOff) {
  tree.write("RADIO/KQZ000.FAX", "kept");
  StartFax("");
  Type("O");
  EXPECT_EQ(Settings().SpoolFileName.str(), "KQZ001.FAX");
  EXPECT_TRUE(tree.exists("RADIO/KQZ001.FAX"));
  EXPECT_EQ(tree.read("RADIO/KQZ000.FAX"), "kept");
  Type("O");  // spooling is on: nothing changes
  EXPECT_EQ(Settings().SpoolFileName.str(), "KQZ001.FAX");
  Type("S");
  EXPECT_TRUE(tree.exists("RADIO/KQZ002.FAX"));
  Esc();
}

TEST_F(Reception, EscClosesTheSpoolFileCountsItAndOpensNoOther) {
  StartFax();
  Receive(FaxBurstOf(0x3F));
  line.clear_sent();
  Esc();
  EXPECT_EQ(tree.read("RADIO/ABCDE000.FAX"), FaxBurstOf(0x3F));
  EXPECT_FALSE(tree.exists("RADIO/ABCDE001.FAX"));
  EXPECT_EQ(Settings().SeriesNumber, 1);
  EXPECT_EQ(line.sent(), "\x03") << "the TNC back to command mode";
  EXPECT_NE(RowOf("ALT H for help"), 0) << "the terminal screen is back";
  EXPECT_TRUE(tree.exists("RADIO/ABCDE000.FAX.png"));
}

// ESC while a burst is being collected: the rest of it, already received,
// is picture data, and none of it reaches the terminal once it is back.
TEST_F(Reception, EscDuringABurstLeavesNoneOfItForTheTerminal) {
  StartFax();
  const std::string burst = FaxBurstOf(0x3F);
  line.clear_sent();
  // Both on the timeline, so the key comes while the burst is being collected
  // whichever thread runs first.
  const pc::Micros start = pc().clock().now();
  pc().clock().schedule(start + 500'000, [this, burst] { line.push(burst); });
  pc().key_at(start + 1'000'000, pc::key::kEsc);
  ASSERT_TRUE(pc().run_for(3'000'000));
  EXPECT_EQ(line.sent(), "\x03") << "the TNC back to command mode";
  ASSERT_NE(RowOf("ALT H for help"), 0) << "the terminal screen is back";
  EXPECT_EQ(pc().screen().find(burst.substr(burst.size() - 20)), std::string::npos) << pc().screen();
}

TEST_F(Reception, ADiskFullWhileSpoolingEndsSpoolingAndReceptionGoesOn) {
  StartFax("D:AB");
  Receive(FaxBurstOf(0x3F));
  EXPECT_TRUE(Settings().SpoolOn);
  Receive(FaxBurstOf(0x00));
  EXPECT_FALSE(Settings().SpoolOn);
  Receive(FaxBurstOf(0x3F));
  EXPECT_EQ(Cga(240 * 2), 0x00) << "the third line is still drawn";
  Receive("<");
  EXPECT_EQ(spare.read("AB000.FAX").substr(0, 909), FaxBurstOf(0x3F));
  EXPECT_FALSE(spare.exists("AB001.FAX"));
  // The part the disk took is a picture cut short, whose image no longer
  // fits either: no half PNG is left.
  EXPECT_EQ(pictures.finished, std::vector<std::string>{"AB000.FAX"});
  EXPECT_FALSE(spare.exists("AB000.FAX.png"));
  Esc();
}

TEST_F(Reception, The33rdLineOnACgaScrollsThePictureUpOneStrip) {
  StartFax();
  // Line i is black when i is odd: strip s shows line s until the screen is full.
  for (int i = 0; i < 33; ++i) Receive(FaxBurstOf(i % 2 ? 0x3F : 0x00));
  // After the scroll strip 0 holds line 1 (black) and strip 31 line 32 (white).
  EXPECT_EQ(Cga(0), 0x00);
  EXPECT_EQ(Cga(240 * 30), 0x00) << "line 31";
  EXPECT_EQ(Cga(240 * 31), 0xFF) << "line 32";
  Esc();
}

TEST_F(Reception, PrintingSendsEachLineAndAFormFeedAtThePictureEnd) {
  printer.set_ready(true);
  StartFax("", 'y');
  const std::string burst = FaxBurst(std::vector<std::uint8_t>(900, 0x21));
  Receive(burst);
  Receive("<");
  const std::string printed = printer.printed();
  ASSERT_EQ(printed.size(), 1u + 4 + 2 + 900 + 2 + 1);
  EXPECT_EQ(printed[0], '\x1B');
  EXPECT_EQ(static_cast<std::uint8_t>(printed[5]), 0x84) << "the low count byte for 900";
  EXPECT_EQ(printed[7], '\x21');
  EXPECT_EQ(printed.substr(printed.size() - 3), "\r\n\x0C");
  Esc();
}

TEST_F(Reception, APrinterThatGoesOffLineSwitchesPrintingOffUntilP) {
  printer.set_ready(true);
  StartFax("", 'y');
  EXPECT_TRUE(Settings().PrintOn);
  printer.set_ready(false);
  Receive(FaxBurstOf(0x00));
  EXPECT_FALSE(Settings().PrintOn);
  EXPECT_EQ(printer.printed(), "");
  printer.set_ready(true);
  Receive(FaxBurstOf(0x00));
  EXPECT_EQ(printer.printed(), "") << "printing stays off";
  Type("P");
  EXPECT_TRUE(Settings().PrintOn);
  Receive(FaxBurstOf(0x00));
  EXPECT_EQ(printer.printed().size(), 1u + 4 + 2 + 900 + 2);
  Esc();
}

TEST_F(Reception, AskedToPrintWithThePrinterOffLineItWaitsForAKey) {
  SetUpFax(true, "", 'y');
  EXPECT_NE(RowOf("Make sure printer is ready then hit any key"), 0);
  printer.set_ready(true);
  Key(pc::scan::typed(' '));
  Prompts(2);
  EXPECT_TRUE(Settings().PrintOn);
  Esc();
}

// An SSTV picture as the TNC sends it: frame marker, lines, frame marker.
std::string SstvPicture(int lines, pictures::GreyLevels levels, std::uint8_t value) {
  pictures::GreyLevelPicture picture;
  for (int i = 0; i < lines; ++i) picture.lines.emplace_back(160, value);
  const auto bytes = pictures::WriteGreyLevelStream(picture, levels);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(Reception, ACompleteSstvPictureIsSpooledInItsFrameOfMarkers) {
  tree.write("RADIO/ABCDE000.MTV", "earlier");
  StartSstv('8');
  const std::string picture = SstvPicture(90, pictures::GreyLevels::Eight, 7);
  Receive(picture);
  const std::string file = tree.read("RADIO/ABCDE001.MTV");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.substr(0, 100), std::string(100, 'r'));
  EXPECT_EQ(file.substr(file.size() - 25), std::string(25, 'r'));
  // The picture's bytes up to the ninth marker of the closing frame marker.
  const std::size_t closing = picture.find_last_not_of('r') + 1;
  EXPECT_EQ(file.substr(100, file.size() - 125), picture.substr(0, closing + 9));
  EXPECT_EQ(tree.read("RADIO/ABCDE000.MTV"), "earlier");
  EXPECT_EQ(Settings().SeriesNumber, 2);
  EXPECT_TRUE(tree.exists("RADIO/ABCDE001.MTV.png"));
  Esc();
  EXPECT_FALSE(tree.exists("RADIO/ABCDE002.MTV"));
}

TEST_F(Reception, AnSstvPictureCutShortByAFullDiskIsKept) {
  StartSstv('8', "D:AB");
  Receive(SstvPicture(90, pictures::GreyLevels::Eight, 7));
  EXPECT_FALSE(Settings().SpoolOn);
  const std::string file = spare.read("AB000.MTV");
  EXPECT_EQ(file.size(), 1000u);
  EXPECT_EQ(file.substr(0, 100), std::string(100, 'r'));
  EXPECT_EQ(pictures.finished, std::vector<std::string>{"AB000.MTV"});
  EXPECT_FALSE(spare.exists("AB000.MTV.png")) << "no room for its image: no half PNG";
  Esc();
}

TEST_F(Reception, ADiskThatTakesNothingKeepsNoEmptySpoolFile) {
  StartFax("E:AB");
  EXPECT_TRUE(full_disk.exists("AB000.FAX")) << "made empty at the set-up";
  Receive(FaxBurstOf(0x3F));
  EXPECT_FALSE(Settings().SpoolOn);
  EXPECT_FALSE(full_disk.exists("AB000.FAX"));
  Esc();
  StartSstv('8', "E:AB");
  Receive(SstvPicture(90, pictures::GreyLevels::Eight, 7));
  EXPECT_FALSE(Settings().SpoolOn);
  EXPECT_FALSE(full_disk.exists("AB000.MTV"));
  Esc();
  EXPECT_TRUE(pictures.finished.empty());
}

TEST_F(Reception, WithoutSpoolingAnSstvPictureIsOnlyShown) {
  StartSstv('4', "");
  const std::string picture = SstvPicture(90, pictures::GreyLevels::Four, 0);
  const std::size_t closing = picture.find_last_not_of('r') + 1;
  Receive(picture.substr(0, closing));
  EXPECT_EQ(Cga(0), 0xFF) << "white";
  EXPECT_EQ(Cga(0x2000 + 80 * 44), 0xFF) << "line 89";
  EXPECT_EQ(Cga(80 * 45), 0x00) << "nothing below";
  Receive(picture.substr(closing));
  EXPECT_EQ(Settings().SeriesNumber, 0);
  Esc();
  EXPECT_TRUE(pictures.finished.empty());
}

TEST_F(Reception, LAtRow5GoesToTheTncAndRestartsThePicture) {
  StartSstv('8', "");
  std::string stream = std::string(16, 'r');
  for (int i = 0; i < 6; ++i) stream += std::string(80, '0') + "rr";
  Receive(stream);
  line.clear_sent();
  Type("L");
  EXPECT_EQ(line.sent(), "L");
  Esc();
}

}  // namespace
