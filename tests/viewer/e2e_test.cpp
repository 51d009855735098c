// The real nevik in a pty with a folder holding a .FAX file made by the
// tests from a known image (ravlin does not receive pictures yet): listed,
// shown (the PNG of the shown screen is the picture as pic2png reads the
// file, or the strips the definitions give), printed to --lpt1=file: with
// the bytes of the graphics-line printer stream.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/display/picture_png.h"
#include "host/display/png.h"
#include "pictures/formats/picture_file.h"
#include "tests/terminal/program_in_pty.h"
#include "tests/viewer/fax_builder.h"
#include "tests/viewer/screen_check.h"

namespace viewer_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kF5[] = "\x1d" "5";
constexpr char kSnapshot[] = "\x1d" "p";

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using LitAt = std::function<bool(int x, int y)>;

// Differences between a snapshot and the expected pixels ("" when none).
std::string Compare(const host::display::Image& image, int width, int height, const LitAt& lit) {
  if (image.width != width || image.height != height)
    return "size " + std::to_string(image.width) + " x " + std::to_string(image.height);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const pc::Rgb c = image.at(x, y);
      const bool white = c.r > 0x80 && c.g > 0x80 && c.b > 0x80;
      const bool black = c.r == 0 && c.g == 0 && c.b == 0;
      if (lit(x, y) ? white : black) continue;
      if (wrong++ == 0) first = "first at " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  return wrong ? std::to_string(wrong) + " pixels differ, " + first : "";
}

// A snapshot is taken between two accesses of the program: ask again until
// one shows what is expected.
std::string SnapshotDifference(terminal_test::ProgramInPty& p, int width, int height, const LitAt& lit) {
  const fs::path shots = p.dir() / "shots";
  std::string difference = "no snapshot";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!difference.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(shots)) fs::remove(entry.path());
    p.type(kSnapshot);
    p.drain(200ms);
    for (const auto& entry : fs::directory_iterator(shots)) {
      if (const std::optional<host::display::Image> image = host::display::read_png(entry.path()))
        difference = Compare(*image, width, height, lit);
    }
  }
  return difference;
}

std::vector<std::string> Options(const std::string& adapter, const fs::path& printed) {
  return {"--display=none", "--sound=none", "--adapter=" + adapter, "--snapshots=shots", "--lpt1=file:" + printed.string()};
}

void Prepare(const fs::path& dir, const std::string& fax) {
  Write(dir / "PICTURE.FAX", fax);
  fs::create_directory(dir / "shots");
}

// Past the help screen to the listing, where the file is the first name.
void ShowTheFile(terminal_test::ProgramInPty& p) {
  ASSERT_TRUE(p.wait_for("Press any key to begin"));
  p.type(" ");
  ASSERT_TRUE(p.wait_for(" NEVIK "));
  EXPECT_NE(p.row(3).find("PICTURE.FAX"), std::string::npos) << p.row(3);
  p.type("\r");
}

// Esc back to the listing, Esc again to end.
void Leave(terminal_test::ProgramInPty& p) {
  p.type("\x1b");
  ASSERT_TRUE(p.wait_for(" NEVIK "));
  p.type("\x1b");
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(NevikEndToEnd, ShowsAFaxFileOnACgaAsItsPictureAndPrintsIt) {
  const auto lines = Picture(480, 20, Pattern);
  const std::string fax = FaxBytes(lines) + "=:";
  const terminal_test::ScratchDir out;
  const fs::path printed = out.path() / "printer.out";
  terminal_test::ProgramInPty p(NEVIK_PATH, Options("cga", printed), [&](const fs::path& dir) { Prepare(dir, fax); });
  ShowTheFile(p);

  // The picture as pic2png reads the file: paper lit, printed dots dark, in
  // the screen's top left corner; the rest of the screen dark.
  const std::vector<std::uint8_t> bytes(fax.begin(), fax.end());
  const pictures::ImageResult picture = pictures::DecodePictureFile(pictures::PictureFileFormat::Fax, bytes, {});
  ASSERT_EQ(picture.status, pictures::FormatStatus::Ok);
  const host::display::Image expected = host::display::picture_image(picture.image);
  ASSERT_EQ(expected.width, 480);
  ASSERT_EQ(expected.height, 120);
  EXPECT_EQ(SnapshotDifference(p, 640, 200, [&](int x, int y) {
              return x < expected.width && y < expected.height && expected.at(x, y).r > 0x80;
            }),
            "");

  const std::string stream = PrintedFile(lines, false);
  p.type(kF5);
  EXPECT_TRUE(p.wait_until([&] { return Read(printed).size() >= stream.size(); }, 20s));
  EXPECT_EQ(Read(printed), stream);
  Leave(p);
}

TEST(NevikEndToEnd, ShowsAWideFaxFileCompressedAndReversedOnAHerculesCard) {
  const auto lines = Picture(900, 60, Pattern);
  const terminal_test::ScratchDir out;
  terminal_test::ProgramInPty p(NEVIK_PATH, Options("hercules", out.path() / "printer.out"),
                                [&](const fs::path& dir) { Prepare(dir, FaxBytes(lines)); });
  ShowTheFile(p);
  viewer::StripView view;
  view.width = 900;
  view.stripCount = 60;
  view.stripsOnScreen = 53;
  view.maxHOffset = 33;
  view.compress = view.reverse = true;
  EXPECT_EQ(SnapshotDifference(p, 720, 348, [&](int x, int y) {
              return (ExpectedByte(lines, view, kHercules, y, x / 8) >> (7 - x % 8)) & 1;
            }),
            "");
  Leave(p);
}

}  // namespace
}  // namespace viewer_test
