#pragma once
// The paper in the page renderer: its size, and the margins a tractor-fed
// dot-matrix printer keeps on it.
#include <string>

namespace host::printer {

struct Paper {
  double width_inches = 8.5;
  double height_inches = 11.0;
  bool operator==(const Paper&) const = default;
};

// "WIDTHxHEIGHT" in inches ("8.5x11", "14.875x11"), "letter" or "a4"; an
// error text when the value is none of these.
std::string parse_paper(const std::string& value, Paper& out);

}  // namespace host::printer
