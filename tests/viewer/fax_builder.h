#pragma once
// FAX files and printer streams built by the tests from the format's own
// definition: a `GraphicsLine` is "K", four command bytes, the raw
// `WidthCode`, the high count byte and W `DotColumn`s, every byte but the
// code offset by 30h; the printer gets 1Bh, the commands, the count's low
// and high bytes, the columns (exclusive-ored with 3Fh when reversed) and CR
// LF for each line, and one line feed at the end.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace viewer_test {

using Columns = std::vector<std::uint8_t>;  // values 0-3Fh, bit 5 the top dot

inline const std::map<std::uint8_t, std::uint8_t> kCodeOfLowByte{
    {0x58, 0x08}, {0xE0, 0x10}, {0x68, 0x18}, {0xF0, 0x20}, {0x84, 0x34}};

struct FaxLine {
  Columns columns;
  std::array<std::uint8_t, 4> command{0x33, 0x12, 0x1B, 0x4C};
  std::string lead = "=:";
};

inline std::string LineBytes(const FaxLine& line) {
  std::string out = line.lead + "K";
  for (std::uint8_t c : line.command) out += static_cast<char>(c + 0x30);
  out += static_cast<char>(kCodeOfLowByte.at(static_cast<std::uint8_t>(line.columns.size() & 0xFF)));
  out += static_cast<char>((line.columns.size() >> 8) + 0x30);
  for (std::uint8_t v : line.columns) out += static_cast<char>(v + 0x30);
  return out;
}

inline std::string FaxBytes(const std::vector<FaxLine>& lines) {
  std::string out;
  for (const FaxLine& line : lines) out += LineBytes(line);
  return out;
}

// A picture of `strips` lines, `width` columns each, column x of strip s
// being dots(x, s).
inline std::vector<FaxLine> Picture(int width, int strips, const std::function<std::uint8_t(int, int)>& dots) {
  std::vector<FaxLine> lines(static_cast<std::size_t>(strips));
  for (int s = 0; s < strips; ++s) {
    for (int x = 0; x < width; ++x) lines[static_cast<std::size_t>(s)].columns.push_back(dots(x, s) & 0x3F);
  }
  return lines;
}

// A recognisable pattern: no two neighbouring columns or strips alike.
inline std::uint8_t Pattern(int x, int s) { return static_cast<std::uint8_t>((x * 7 + s * 13 + x / 5) & 0x3F); }

inline std::string PrintedLine(const FaxLine& line, bool reversed) {
  std::string out = "\x1B";
  for (std::uint8_t c : line.command) out += static_cast<char>(c);
  out += static_cast<char>(line.columns.size() & 0xFF);
  out += static_cast<char>(line.columns.size() >> 8);
  for (std::uint8_t v : line.columns) out += static_cast<char>(reversed ? v ^ 0x3F : v);
  return out + "\r\n";
}

inline std::string PrintedFile(const std::vector<FaxLine>& lines, bool reversed) {
  std::string out;
  for (const FaxLine& line : lines) out += PrintedLine(line, reversed);
  return out + "\n";
}

// A CGA memory image: scan line y at 80 x (y / 2), odd lines from 8192.
inline std::size_t ScanLineOffset(int y) { return static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80); }

// The screen-image printer stream: a quarter turn clockwise, column c of
// bytes as one printer line of 800 bit-image bytes.
inline std::string PrintedScreenImage(const std::string& image, bool reversed) {
  std::string out;
  for (int c = 0; c < 80; ++c) {
    out += "\x1B" "3\x18\r";
    out += "\x1BL\x20\x03";
    for (int n = 49; n >= 0; --n) {
      for (int line : {4 * n + 3, 4 * n + 2, 4 * n + 1, 4 * n}) {
        auto b = static_cast<std::uint8_t>(image[ScanLineOffset(line) + static_cast<std::size_t>(c)]);
        if (!reversed) b = static_cast<std::uint8_t>(~b);
        if (b == 0x1A) b = 0x18;
        out += std::string(4, static_cast<char>(b));
      }
    }
    out += "\n";
  }
  return out + "\r\n";
}

}  // namespace viewer_test
