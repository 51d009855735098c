// The real decoder in a pty shows an MTV file made from a known grey image;
// the PNG of its screen shows the decoder's dot pattern for every pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "host/display/png.h"
#include "pictures/formats/grey_level.h"
#include "tests/terminal/program_in_pty.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kWidth = 160;  // pixels of a line: 80 pixel bytes
constexpr int kLines = 150;

// Eight levels in bands that move from line to line.
int Level(int x, int y) { return (x / 20 + y / 30) % 8; }

// The decoder's own 4-dot patterns, bit 3 leftmost.
constexpr std::uint8_t kDots[8] = {0xF, 0xF, 0xD, 0xA, 0xC, 0x4, 0x2, 0x0};

// Whether the dot at (x, y) of the 640 x 200 screen is lit. Line 0 shows its
// pixel bytes from the first; every later line from the second, as the byte
// that ends a marker run is passed over.
bool Lit(int x, int y) {
  if (y >= kLines) return false;
  const int byte = x / 8 + (y > 0 ? 1 : 0);
  if (byte >= kWidth / 2) return false;
  const int pixel = 2 * byte + (x % 8) / 4;
  return (kDots[Level(pixel, y)] >> (3 - x % 4)) & 1;
}

std::vector<std::uint8_t> MtvOfTheImage() {
  pictures::GreyLevelPicture picture;
  for (int y = 0; y < kLines; ++y) {
    std::vector<std::uint8_t> line;
    for (int x = 0; x < kWidth; ++x) line.push_back(static_cast<std::uint8_t>(Level(x, y)));
    picture.lines.push_back(line);
  }
  return pictures::WriteMtvFile({pictures::WriteGreyLevelStream(picture, pictures::GreyLevels::Eight)});
}

// Differences between a snapshot and the expected dots ("" when none).
std::string Compare(const host::display::Image& image) {
  if (image.width != 640 || image.height != 200)
    return "size " + std::to_string(image.width) + " x " + std::to_string(image.height);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const pc::Rgb c = image.at(x, y);
      const bool lit = c.r > 0x80 && c.g > 0x80 && c.b > 0x80;
      const bool dark = c.r == 0 && c.g == 0 && c.b == 0;
      if ((Lit(x, y) && lit) || (!Lit(x, y) && dark)) continue;
      if (wrong++ == 0) first = "first at " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  return wrong ? std::to_string(wrong) + " dots differ, " + first : "";
}

TEST(DecoderEndToEnd, ShowsTheGreyLevelsAsItsDotPatterns) {
  terminal_test::ProgramInPty p(DECODER_PATH, {"--display=none", "--sound=none", "--snapshots=shots", "PIC.MTV"},
                                [](const fs::path& dir) {
                                  const std::vector<std::uint8_t> mtv = MtvOfTheImage();
                                  std::ofstream(dir / "PIC.MTV", std::ios::binary)
                                      .write(reinterpret_cast<const char*>(mtv.data()), static_cast<std::streamsize>(mtv.size()));
                                  fs::create_directory(dir / "shots");
                                });
  const fs::path shots = p.dir() / "shots";
  // A snapshot is taken between two accesses of the program: ask again until
  // one shows the whole picture.
  std::string difference = "no snapshot";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!difference.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(shots)) fs::remove(entry.path());
    p.type("\x1dp");
    p.drain(200ms);
    for (const auto& entry : fs::directory_iterator(shots)) {
      if (const std::optional<host::display::Image> image = host::display::read_png(entry.path())) difference = Compare(*image);
    }
  }
  EXPECT_EQ(difference, "");
  p.type(" ");
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DecoderEndToEnd, AMissingFileEndsAtOnceAndSaysSo) {
  terminal_test::ProgramInPty p(DECODER_PATH, {"--display=none", "--sound=none", "NONE.MTV"});
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The message stays on the terminal once the program has gone, as on DOS.
  EXPECT_TRUE(p.probe.screen_contains("Failure opening file")) << p.row(1);
  EXPECT_FALSE(p.probe.alt_screen());
}

}  // namespace
