// The real ravlin in a pty on its built-in simulator, which sends PNG
// pictures of the test's own: a FAX picture arrives as a .FAX file whose
// strips are the picture, SSTV pictures at 8 and 4 levels as .MTV files of
// its grey levels, each with the PNG the host keeps beside it; a second run
// with the same series name leaves the first run's files alone; connected
// to the robot, a picture still arrives; one cut short by a stop from outside
// stays with the image of its part.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/display/png.h"
#include "pictures/formats/fax_file.h"
#include "pictures/formats/grey_level.h"
#include "tests/terminal/ravlin_in_pty.h"
#include "tests/pictures/reception/ravlin_reception.h"
#include "tests/harness/host_stop.h"
#include "tests/harness/program_in_pty.h"
#include "tnc/fax_stream.h"
#include "tnc/sstv_stream.h"

namespace reception_test {
namespace {

using namespace std::chrono_literals;
using terminal_test::ScratchDir;
namespace fs = std::filesystem;

TEST(ReceptionEndToEnd, AFaxPictureArrivesStripByStripAndASecondRunKeepsIt) {
  ScratchDir pictures;
  // 900 columns and two strips: checks of 30 x 3 dots, with a grey that
  // stays clear of the black/white threshold.
  const auto png = GreyPicture(900, 12, [](int x, int y) { return ((x / 30 + y / 3) % 2) ? 40 : 220; });
  WritePicture(png, pictures.path());
  ScratchDir station;

  {
    ravlin_test::RavlinInPty p(ReceivingOptions(pictures.path()), station.path(), 25);
    EXPECT_NE(StartFax(p).find("ABCDE000.FAX"), std::string::npos);
    ASSERT_TRUE(WaitForPicture(p, station.path() / "ABCDE000.FAX.png")) << "no picture arrived";
    LeaveReceptionAndQuit(p);
  }
  const std::vector<std::uint8_t> first = ReadBytes(station.path() / "ABCDE000.FAX");
  const pictures::ImageResult fax = pictures::DecodeFaxImage(first);
  ASSERT_EQ(fax.status, pictures::FormatStatus::Ok);
  ASSERT_EQ(fax.image.width, 900);
  ASSERT_EQ(fax.image.height, 12);
  const auto kept = host::display::read_png((station.path() / "ABCDE000.FAX.png").string());
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->width, 900);
  ASSERT_EQ(kept->height, 12);
  int wrong = 0;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 900; ++x) {
      const bool black = tnc::fax_dot_black(png.at(x, y).r);
      const std::size_t k = static_cast<std::size_t>(y * 900 + x);
      wrong += (fax.image.pixels[k] == 1) != black;
      wrong += (kept->at(x, y).r == 0) != black;
    }
  }
  EXPECT_EQ(wrong, 0);

  // The same series again: it goes on after the files of the first run.
  // At ESC the first run had opened ABCDE001.FAX for its next picture.
  std::map<std::string, std::vector<std::uint8_t>> before;
  for (const auto& entry : fs::directory_iterator(station.path())) before[entry.path().filename()] = ReadBytes(entry.path());
  ASSERT_TRUE(before.contains("ABCDE001.FAX"));
  {
    ravlin_test::RavlinInPty p(ReceivingOptions(pictures.path()), station.path(), 25);
    const std::string shown = StartFax(p);
    EXPECT_NE(shown.find("Starting Name:ABCDE002.FAX"), std::string::npos) << shown;
    // Reception under way: lines of the next picture in its file.
    ASSERT_TRUE(p.wait_until([&] { return terminal_test::HoldsAtLeast(station.path() / "ABCDE002.FAX", 1); }, 60s));
    LeaveReceptionAndQuit(p);
  }
  for (const auto& [name, bytes] : before) {
    if (name == "RAVLIN.CNF" || name == "RAVLIN.FUN") continue;  // the terminal's own files
    EXPECT_EQ(ReadBytes(station.path() / name), bytes) << name;
  }
  EXPECT_TRUE(fs::exists(station.path() / "ABCDE002.FAX"));
}

// The program stopped from outside in the middle of a FAX picture: the lines
// received stay in the spool file, and the host keeps the image of that part.
class ReceptionEndToEndStop : public ::testing::TestWithParam<terminal_test::HostStop> {};

TEST_P(ReceptionEndToEndStop, AFaxPictureCutShortIsKeptWithItsImage) {
  ScratchDir pictures;
  WritePicture(GreyPicture(900, 60, [](int x, int) { return x < 450 ? 20 : 230; }), pictures.path());
  ravlin_test::RavlinInPty p(ReceivingOptions(pictures.path()));
  StartFax(p);
  const fs::path spool = p.dir() / kFirstFax;
  constexpr std::uintmax_t kLineBytes = 9 + 900;  // the line's head and its dot columns
  ASSERT_TRUE(p.wait_until([&] { return terminal_test::HoldsAtLeast(spool, 2 * kLineBytes); }, 60s));
  terminal_test::StopFromOutside(p, GetParam());
  const int status = p.wait_exit(20s);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == GetParam().code) << status;

  const pictures::ImageResult fax = pictures::DecodeFaxImage(ReadBytes(spool));
  ASSERT_EQ(fax.status, pictures::FormatStatus::Ok);
  EXPECT_GE(fax.image.height, 12);
  EXPECT_LT(fax.image.height, 60);
  const auto kept = host::display::read_png((p.dir() / (std::string(kFirstFax) + ".png")).string());
  ASSERT_TRUE(kept) << "no image of the part received";
  EXPECT_EQ(kept->width, 900);
  EXPECT_EQ(kept->height, fax.image.height);
}

INSTANTIATE_TEST_SUITE_P(Ways, ReceptionEndToEndStop, ::testing::ValuesIn(terminal_test::kHostStops),
                         [](const auto& info) { return terminal_test::HostStopName(info.param); });

// Connected to the simulator's robot: the mode change drops the link, as
// the TNC reports, and the picture still arrives.
TEST(ReceptionEndToEnd, AFaxArrivesWhileConnectedToTheRobot) {
  ScratchDir pictures;
  WritePicture(GreyPicture(900, 6, [](int x, int) { return x < 450 ? 0 : 255; }), pictures.path());
  ScratchDir station;
  ravlin_test::RavlinInPty p(ReceivingOptions(pictures.path()), station.path(), 25);
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  p.type("\033OP");  // F1: command mode
  ASSERT_TRUE(p.wait_for("cmd:"));
  p.type("C ROBOT\r");
  ASSERT_TRUE(p.wait_for("*** CONNECTED to ROBOT"));
  EXPECT_NE(StartFax(p).find("ABCDE000.FAX"), std::string::npos);
  ASSERT_TRUE(WaitForPicture(p, station.path() / "ABCDE000.FAX.png", 30s)) << "no picture arrived";
  const pictures::ImageResult fax = pictures::DecodeFaxImage(ReadBytes(station.path() / "ABCDE000.FAX"));
  EXPECT_EQ(fax.status, pictures::FormatStatus::Ok);
  EXPECT_EQ(fax.image.height, 6);
  LeaveReceptionAndQuit(p);
}

void SstvAtLevels(char levels) {
  const int count = levels == '8' ? 8 : 4;
  ScratchDir pictures;
  // Vertical bands of every grey level, one level to a band of 20 pixels.
  const auto png = GreyPicture(160, 90, [count](int x, int) {
    const int level = (x / 20) % count;
    return static_cast<std::uint8_t>(255 - level * 255 / (count - 1));
  });
  WritePicture(png, pictures.path());
  ravlin_test::RavlinInPty p(ReceivingOptions(pictures.path()));
  ASSERT_NO_FATAL_FAILURE(StartSstv(p, levels));
  ASSERT_TRUE(WaitForPicture(p, p.dir() / "ABCDE000.MTV.png")) << "no picture arrived";
  const pictures::GreyLevels grey = count == 8 ? pictures::GreyLevels::Eight : pictures::GreyLevels::Four;
  const pictures::ImageResult mtv = pictures::DecodeMtvImage(ReadBytes(p.dir() / "ABCDE000.MTV"), grey);
  ASSERT_EQ(mtv.status, pictures::FormatStatus::Ok);
  ASSERT_EQ(mtv.image.height, 90);
  ASSERT_GE(mtv.image.width, 160);
  int wrong = 0;
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 160; ++x) {
      const int expected = tnc::grey_level(png.at(x, y).r, count);
      wrong += mtv.image.pixels[static_cast<std::size_t>(y * mtv.image.width + x)] != expected;
    }
  }
  EXPECT_EQ(wrong, 0);
  const auto kept = host::display::read_png((p.dir() / "ABCDE000.MTV.png").string());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->height, 90);
  LeaveReceptionAndQuit(p);
}

TEST(ReceptionEndToEnd, SstvAtEightLevelsArrivesWithItsGreyLevels) { SstvAtLevels('8'); }
TEST(ReceptionEndToEnd, SstvAtFourLevelsArrivesWithItsGreyLevels) { SstvAtLevels('4'); }

}  // namespace
}  // namespace reception_test
