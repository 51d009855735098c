#include "tests/tnc/picture_decode.h"

namespace tnc::testing {

namespace {

int width_low_byte(std::uint8_t code) {
  switch (code) {
    case 0x08: return 0x58;
    case 0x10: return 0xE0;
    case 0x18: return 0x68;
    case 0x20: return 0xF0;
    case 0x34: return 0x84;
    default: return -1;
  }
}

std::uint8_t value(char c) { return static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - 0x30); }

bool is_marker(char c) { return c == 'p' || c == 'q' || c == 'r'; }

}  // namespace

std::vector<std::vector<bool>> FaxPicture::rows() const {
  std::vector<std::vector<bool>> out;
  for (const FaxLine& line : lines) {
    for (int dot = 0; dot < 6; ++dot) {
      std::vector<bool> row;
      for (std::uint8_t column : line.columns) row.push_back((column & (0x20 >> dot)) != 0);
      out.push_back(std::move(row));
    }
  }
  return out;
}

std::vector<FaxPicture> decode_fax(std::string_view s, int* bad_width_codes) {
  std::vector<FaxPicture> pictures;
  FaxPicture current;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '<') {
      pictures.push_back(std::move(current));
      current = {};
      ++i;
      continue;
    }
    if (c != 'K') {
      ++i;  // separators, and anything else a reader passes over
      continue;
    }
    if (i + 7 > s.size()) break;
    FaxLine line;
    for (int k = 0; k < 4; ++k) line.command[k] = value(s[i + 1 + k]);
    line.width_code = static_cast<std::uint8_t>(s[i + 5]);
    const int low = width_low_byte(line.width_code);
    if (low < 0) {
      if (bad_width_codes != nullptr) ++*bad_width_codes;
      i += 7;
      continue;
    }
    const std::size_t width = static_cast<std::size_t>(low) + 256u * value(s[i + 6]);
    if (i + 7 + width > s.size()) break;
    for (std::size_t k = 0; k < width; ++k) line.columns.push_back(value(s[i + 7 + k]));
    current.lines.push_back(std::move(line));
    i += 7 + width;
  }
  return pictures;
}

std::vector<SstvPicture> decode_sstv(std::string_view s, int levels) {
  std::vector<SstvPicture> pictures;
  SstvPicture current;
  bool inside = false;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    if (is_marker(s[i])) {
      while (i < s.size() && is_marker(s[i])) ++i;
      const std::size_t run = i - start;
      if (run < 9) {
        if (inside) current.line_end_runs.push_back(run);
        continue;
      }
      if (inside && !current.lines.empty()) {
        current.closing_run = run;
        current.kept_bytes += 9;
        pictures.push_back(std::move(current));
      }
      current = {};
      current.opening_run = run;
      current.kept_bytes = run;
      inside = true;
      continue;
    }
    while (i < s.size() && !is_marker(s[i])) ++i;
    if (!inside) continue;  // noise before the first frame marker
    std::vector<int> pixels;
    for (std::size_t k = start; k < i; ++k) {
      const std::uint8_t v = value(s[k]);
      if (levels == 8) {
        pixels.push_back((v >> 3) & 7);
        pixels.push_back(v & 7);
      } else {
        pixels.push_back((v >> 4) & 3);
        pixels.push_back((v >> 2) & 3);
        pixels.push_back(v & 3);
      }
    }
    current.lines.push_back(std::move(pixels));
    current.line_bytes.push_back(i - start);
    current.kept_bytes += i - start;
    if (!current.line_end_runs.empty()) current.kept_bytes += current.line_end_runs.back();
  }
  return pictures;
}

}  // namespace tnc::testing
