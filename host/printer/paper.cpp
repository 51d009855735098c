#include "host/printer/paper.h"

#include <cstdio>

namespace host::printer {

namespace {
// Beyond this a page would be a poster, not a printer's paper.
constexpr double kSmallest = 2.0, kLargest = 24.0;
}  // namespace

std::string parse_paper(const std::string& value, Paper& out) {
  if (value == "letter") {
    out = {8.5, 11.0};
    return {};
  }
  if (value == "a4") {
    out = {8.27, 11.69};
    return {};
  }
  double w = 0, h = 0;
  int used = 0;
  if (std::sscanf(value.c_str(), "%lfx%lf%n", &w, &h, &used) == 2 && used == static_cast<int>(value.size()) &&
      w >= kSmallest && w <= kLargest && h >= kSmallest && h <= kLargest) {
    out = {w, h};
    return {};
  }
  return "expected WIDTHxHEIGHT in inches (2 to 24), letter or a4";
}

}  // namespace host::printer
