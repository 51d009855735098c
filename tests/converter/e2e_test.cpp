// The real palmor in a pty converts screen images; pic2png of each GFX file,
// with the colours its header names, shows the pixels pic2png shows of the
// screen image itself.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/pic2png/pic2png.h"
#include "host/display/png.h"
#include "tests/support/drives.h"
#include "tests/terminal/program_in_pty.h"

namespace {

using namespace std::chrono_literals;

// Every byte value in every position, and lines that differ.
std::string ScreenImage(bool mode6_marker) {
  std::string image(16384, '\0');
  for (std::size_t k = 0; k < image.size(); ++k) image[k] = static_cast<char>(k * 37 + k / 80);
  image[8000] = mode6_marker ? 'c' : 'x';
  return image;
}

// pic2png of the file with these options, read back.
std::optional<host::display::Image> Pic2png(const headless::TempTree& dir, std::vector<std::string> args) {
  const std::string out = dir.at("out.png");
  args.insert(args.begin(), "pic2png");
  args.push_back(out);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream stdout_text, stderr_text;
  const int code = pic2png::Run(static_cast<int>(argv.size()), argv.data(), stdout_text, stderr_text);
  EXPECT_EQ(code, 0) << stderr_text.str();
  return host::display::read_png(out);
}

TEST(PalmorEndToEnd, ConvertedPicturesShowTheScreenImages) {
  headless::TempTree dir;
  dir.write("MODE5.PIC", ScreenImage(false));
  dir.write("MODE6.PIC", ScreenImage(true));
  terminal_test::ProgramInPty p(PALMOR_PATH, {"--display=none", "--sound=none"}, dir.path());
  ASSERT_TRUE(p.wait_for(" PALMOR ")) << p.probe.row_text(9);
  p.type("1mode5.pic\r");
  p.type("1mode6.pic\r");
  p.type("x");
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  for (const char* name : {"MODE5", "MODE6"}) {
    SCOPED_TRACE(name);
    const std::string gfx = dir.read(std::string(name) + ".GFX");
    ASSERT_GE(gfx.size(), 18u);
    const int mode = gfx[0];
    EXPECT_EQ(mode, name[4] - '0');
    // The header's CGA colours: background in byte 1, palette in byte 2.
    const std::optional<host::display::Image> from_gfx = Pic2png(dir, {dir.at(std::string(name) + ".GFX")});
    const std::optional<host::display::Image> from_image =
        Pic2png(dir, {dir.at(std::string(name) + ".PIC"), "--mode=" + std::to_string(mode),
                      "--background=" + std::to_string(gfx[1] & 0x0F), "--palette=" + std::to_string(gfx[2] & 0x01)});
    ASSERT_TRUE(from_gfx && from_image);
    EXPECT_EQ(from_gfx->width, mode == 6 ? 640 : 320);
    EXPECT_TRUE(*from_gfx == *from_image);
  }
}

}  // namespace
