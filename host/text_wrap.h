#pragma once
// Breaking the host's own texts (notices, --help) into rows that fit a
// terminal, so that a long one is read whole rather than cut at the edge.
#include <algorithm>
#include <string>
#include <vector>

namespace host {

// Rows of at most width characters (UTF-8 counted by character). A row ends
// at the last blank that fits (the blank is dropped); without one, after the
// last "|" of a list of choices; a word longer than a row is cut.
inline std::vector<std::string> wrap_text(const std::string& text, int width) {
  const auto is_lead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  std::vector<std::string> rows;
  std::string rest = text;
  while (std::count_if(rest.begin(), rest.end(), is_lead) > width) {
    std::size_t cut = 0;  // the first byte past width characters
    for (int n = 0; cut < rest.size(); ++cut) {
      if (is_lead(rest[cut]) && n++ == width) break;
    }
    const std::size_t space = rest.rfind(' ', cut);
    const std::size_t bar = cut > 1 ? rest.rfind('|', cut - 1) : std::string::npos;
    const std::size_t s = space != std::string::npos && space > 0 ? space : 0;
    const std::size_t b = bar != std::string::npos ? bar + 1 : 0;
    if (s == 0 && b == 0) {
      rows.push_back(rest.substr(0, cut));
      rest.erase(0, cut);
    } else if (s == 0) {
      rows.push_back(rest.substr(0, b));
      rest.erase(0, b);
    } else {
      rows.push_back(rest.substr(0, s));
      rest.erase(0, s + 1);
    }
  }
  rows.push_back(rest);
  return rows;
}

}  // namespace host
