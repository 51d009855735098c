#include "tests/pictures/reception/ravlin_reception.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <algorithm>
#include <iterator>

#include "host/display/png.h"
#include "tests/tnc/radio/signals/recording.h"
#include "tests/tnc/radio/signals/sstv.h"
#include "tests/tnc/radio/signals/test_card.h"
#include "tests/tnc/radio/signals/weather_chart.h"
#include "tests/tnc/radio/signals/wefax.h"
#include "tests/terminal/ravlin_in_pty.h"
#include "tnc/radio/demodulator.h"
#include "tnc/radio/sstv_modes.h"

namespace reception_test {

namespace {

using namespace std::chrono_literals;
using terminal_test::ProgramInPty;
namespace fs = std::filesystem;

constexpr const char* kCtrlF7 = "\033[18;5~";
constexpr const char* kAltF7 = "\033[18;3~";
constexpr const char* kAltQ = "\033q";

// The host writes the PNG beside a picture file once the file is complete.
fs::path CompletePicture(const fs::path& station, const char* name) { return station / (std::string(name) + ".png"); }

}  // namespace

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

host::display::Image GreyPicture(int width, int height, const std::function<std::uint8_t(int x, int y)>& grey) {
  host::display::Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t g = grey(x, y);
      image.at(x, y) = pc::Rgb{g, g, g};
    }
  }
  return image;
}

void WritePicture(const host::display::Image& picture, const fs::path& folder) {
  ASSERT_EQ(host::display::write_png(picture, (folder / "picture.png").string()), "");
}

std::vector<std::string> ReceivingOptions(const fs::path& pictures) {
  return {"--display=none", "--sim-pictures=" + pictures.string()};
}

std::string StartFax(ProgramInPty& p) {
  EXPECT_TRUE(p.wait_for("ALT H for help"));
  p.type(kCtrlF7);
  EXPECT_TRUE(p.wait_for("KQZ 4410 TNC?"));
  p.type("y");
  EXPECT_TRUE(p.wait_for("Starting Name:"));
  p.type("ABCDE\r");
  EXPECT_TRUE(p.wait_for("Do you wish to enable printing upon entry?"));
  const std::string shown = p.row(14);
  p.type("n");
  return shown;
}

void StartSstv(ProgramInPty& p, char levels) {
  ASSERT_TRUE(p.wait_for("ALT H for help"));
  p.type(kAltF7);
  ASSERT_TRUE(p.wait_for("8 or 4 level sstv : "));
  p.type(std::string(1, levels));
  ASSERT_TRUE(p.wait_for("KQZ 4410 TNC?"));
  p.type("y");
  ASSERT_TRUE(p.wait_for("Starting Name:"));
  p.type("ABCDE\r");
}

bool WaitForPicture(ProgramInPty& p, const fs::path& png, std::chrono::seconds timeout) {
  // The file is there from its creation; it reads as a PNG once written.
  return p.wait_until([&] { return host::display::read_png(png.string()).has_value(); }, timeout);
}

void LeaveReceptionAndQuit(ProgramInPty& p) {
  p.type("\033");  // ESC alone
  ASSERT_TRUE(p.wait_for("ALT H for help", 20s));
  p.type(kAltQ);
  const int status = p.wait_exit(20s);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

void ReceiveFax(const host::display::Image& picture, const fs::path& station) {
  const terminal_test::ScratchDir pictures;
  WritePicture(picture, pictures.path());
  ravlin_test::RavlinInPty p(ReceivingOptions(pictures.path()), station, 25);
  ASSERT_NE(StartFax(p).find(kFirstFax), std::string::npos);
  ASSERT_TRUE(WaitForPicture(p, CompletePicture(station, kFirstFax))) << "no FAX picture arrived";
  LeaveReceptionAndQuit(p);
}

std::vector<std::string> RadioOptions(const fs::path& recording) {
  return {"--display=none", "--radio-audio=wav:" + recording.string()};
}

void ReceiveRadioFax(const fs::path& recording, const fs::path& station) {
  ravlin_test::RavlinInPty p(RadioOptions(recording), station, 25);
  ASSERT_NE(StartFax(p).find(kFirstFax), std::string::npos);
  ASSERT_TRUE(WaitForPicture(p, CompletePicture(station, kFirstFax))) << "no FAX picture arrived";
  LeaveReceptionAndQuit(p);
}

void ReceiveRadioSstv(const fs::path& recording, char levels, const fs::path& station) {
  ravlin_test::RavlinInPty p(RadioOptions(recording), station, 25);
  ASSERT_NO_FATAL_FAILURE(StartSstv(p, levels));
  ASSERT_TRUE(WaitForPicture(p, CompletePicture(station, kFirstMtv))) << "no SSTV picture arrived";
  LeaveReceptionAndQuit(p);
}

tnc::GreyImage WriteSstvRecording(const fs::path& path, std::string_view mode_name) {
  const auto modes = tnc::radio::sstv_modes();
  const auto mode = std::find_if(modes.begin(), modes.end(), [&](const auto& m) { return m.name == mode_name; });
  EXPECT_NE(mode, modes.end()) << mode_name;
  if (mode == modes.end()) return {};
  const tnc::GreyImage card = radio_signals::test_card(mode->width, mode->height, 6);
  const radio_signals::Recording recording{tnc::radio::kDemodRate,
                                           radio_signals::sstv_signal(*mode, radio_signals::colour_of(card), {})};
  EXPECT_EQ(radio_signals::write_recording(path.string(), recording, radio_signals::RecordingFormat::Flac), "");
  return card;
}

tnc::GreyImage WriteFaxRecording(const fs::path& path, int rows, int rate) {
  const tnc::GreyImage chart = radio_signals::weather_chart(1809, rows, 5);
  radio_signals::WefaxOptions options;
  options.start_seconds = 3;
  options.phasing_lines = 10;
  options.stop_seconds = 3;
  options.rate = rate;
  const radio_signals::Recording recording{rate, radio_signals::wefax_signal(chart, options)};
  EXPECT_EQ(radio_signals::write_recording(path.string(), recording, radio_signals::RecordingFormat::Flac), "");
  return chart;
}

void ReceiveSstv(const host::display::Image& picture, char levels, const fs::path& station) {
  const terminal_test::ScratchDir pictures;
  WritePicture(picture, pictures.path());
  ravlin_test::RavlinInPty p(ReceivingOptions(pictures.path()), station, 25);
  ASSERT_NO_FATAL_FAILURE(StartSstv(p, levels));
  ASSERT_TRUE(WaitForPicture(p, CompletePicture(station, kFirstMtv))) << "no SSTV picture arrived";
  LeaveReceptionAndQuit(p);
}

}  // namespace reception_test
