// The real palmor in a pty. Converted screen images: pic2png of each GFX
// file, with the colours its header names, shows the pixels pic2png shows of
// the screen image itself. Edited colours: the screen is what pic2png makes
// of the saved file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/pic2png/pic2png.h"
#include "host/display/png.h"
#include "pictures/formats/gfx_file.h"
#include "tests/harness/program_in_pty.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every byte value in every position, and lines that differ.
std::string ScreenImage(bool mode6_marker) {
  std::string image(16384, '\0');
  for (std::size_t k = 0; k < image.size(); ++k) image[k] = static_cast<char>(k * 37 + k / 80);
  image[8000] = mode6_marker ? 'c' : 'x';
  return image;
}

// pic2png of a file with these options, read back.
std::optional<host::display::Image> Pic2png(const fs::path& file, std::vector<std::string> options = {}) {
  const std::string out = (file.parent_path() / "out.png").string();
  std::vector<std::string> args{"pic2png", file.string()};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(out);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream stdout_text, stderr_text;
  const int code = pic2png::Run(static_cast<int>(argv.size()), argv.data(), stdout_text, stderr_text);
  EXPECT_EQ(code, 0) << stderr_text.str();
  return host::display::read_png(out);
}

TEST(PalmorEndToEnd, ConvertedPicturesShowTheScreenImages) {
  terminal_test::ProgramInPty p(PALMOR_PATH, {"--display=none", "--sound=none"}, [](const fs::path& dir) {
    Write(dir / "MODE5.PIC", ScreenImage(false));
    Write(dir / "MODE6.PIC", ScreenImage(true));
  });
  ASSERT_TRUE(p.wait_for(" PALMOR ")) << p.row(10);
  p.type("1mode5.pic\r");
  p.type("1mode6.pic\r");
  p.type("x");
  const int status = p.wait_exit();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  for (const char* name : {"MODE5", "MODE6"}) {
    SCOPED_TRACE(name);
    const fs::path gfx_path = p.dir() / (std::string(name) + ".GFX");
    const std::string gfx = Read(gfx_path);
    ASSERT_GE(gfx.size(), 18u);
    const int mode = gfx[0];
    EXPECT_EQ(mode, name[4] - '0');
    // The header's CGA colours: background in byte 1, palette in byte 2.
    const std::optional<host::display::Image> from_gfx = Pic2png(gfx_path);
    const std::optional<host::display::Image> from_image =
        Pic2png(p.dir() / (std::string(name) + ".PIC"), {"--mode=" + std::to_string(mode), "--background=" + std::to_string(gfx[1] & 0x0F),
                                                          "--palette=" + std::to_string(gfx[2] & 0x01)});
    ASSERT_TRUE(from_gfx && from_image);
    EXPECT_EQ(from_gfx->width, mode == 6 ? 640 : 320);
    EXPECT_TRUE(*from_gfx == *from_image);
  }
}

// Option 4 shows a 16-colour picture; after register keys and F10 the screen
// is what pic2png makes of the saved file.
TEST(PalmorEndToEnd, EditedColoursShowAsTheSavedHeaderSays) {
  for (const std::uint8_t mode : {pictures::kGfxMode320x200x16, pictures::kGfxMode640x350x16}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const pictures::GfxLayout layout = *pictures::GfxLayoutFor(mode);
    std::vector<std::uint8_t> picture(layout.bytesPerRow * static_cast<std::size_t>(layout.height));
    for (std::size_t k = 0; k < picture.size(); ++k) picture[k] = static_cast<std::uint8_t>(k / 7 + k / layout.bytesPerRow);
    pictures::GfxHeader header = pictures::DefaultGfxHeader(mode);
    for (std::size_t r = 0; r < 16; ++r) header.paletteRegisters[r] = static_cast<std::uint8_t>(63 - 4 * r);
    const std::vector<std::uint8_t> bytes = pictures::WriteGfxFile(pictures::MakeGfxFile(header, picture));
    const std::string file(bytes.begin(), bytes.end());

    terminal_test::ProgramInPty p(PALMOR_PATH, {"--display=none", "--sound=none", "--snapshots=shots"}, [&](const fs::path& dir) {
      Write(dir / "PIC.GFX", file);
      fs::create_directory(dir / "shots");
    });
    const fs::path gfx_path = p.dir() / "PIC.GFX";
    ASSERT_TRUE(p.wait_for(" PALMOR "));
    p.type("4pic\r");
    p.type("CCc");        // register 2 up twice, down once
    p.type("\x1d" "0");  // F10
    ASSERT_TRUE(p.wait_until([&] {
      const std::string saved = Read(gfx_path);  // written while this looks
      return saved.size() > 3 && static_cast<std::uint8_t>(saved[3]) == 63 - 8 + 1;
    }));
    p.type("\x1dp");
    std::optional<host::display::Image> shown;
    ASSERT_TRUE(p.wait_until([&] {
      for (const auto& entry : fs::directory_iterator(p.dir() / "shots")) shown = host::display::read_png(entry.path());
      return shown.has_value();
    }));
    const std::optional<host::display::Image> saved = Pic2png(gfx_path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(shown->width, layout.width);
    EXPECT_TRUE(*shown == *saved);
    p.type("\rx");
    const int status = p.wait_exit();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(Read(gfx_path).substr(18), file.substr(18));
  }
}

}  // namespace
