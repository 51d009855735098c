#pragma once
// The PNG of a real program's two-colour graphics screen, taken through the
// host key (Ctrl-] p) into the folder "shots" of its directory (the program
// runs with kSnapshotsOption), compared with the pixels a test expects lit.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/display/png.h"
#include "tests/harness/program_in_pty.h"

namespace terminal_test {

inline constexpr char kSnapshotsOption[] = "--snapshots=shots";

inline void PrepareSnapshots(const std::filesystem::path& dir) { std::filesystem::create_directory(dir / "shots"); }

using LitAt = std::function<bool(int x, int y)>;

// Differences between a snapshot and the expected pixels ("" when none): a
// lit pixel is light in every channel, any other is black.
inline std::string ImageDifference(const host::display::Image& image, int width, int height, const LitAt& lit) {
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

// A snapshot is taken between two accesses of the program, which may be
// drawing still: ask again until one shows what is expected; the last
// difference when none did in time.
inline std::string SnapshotDifference(ProgramInPty& p, int width, int height, const LitAt& lit) {
  using namespace std::chrono_literals;
  namespace fs = std::filesystem;
  const fs::path shots = p.dir() / "shots";
  std::optional<host::display::Image> image;
  // The snapshot once its file is whole.
  const auto taken = [&] {
    for (const auto& entry : fs::directory_iterator(shots)) {
      if ((image = host::display::read_png(entry.path()))) return true;
    }
    return false;
  };
  std::string difference = "no snapshot";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!difference.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(shots)) fs::remove(entry.path());
    p.type("\x1dp");
    if (p.wait_until(taken, 5s)) difference = ImageDifference(*image, width, height, lit);
  }
  return difference;
}

}  // namespace terminal_test
