#include "terminal/autobin/request.h"

#include <charconv>

namespace autobin {

namespace {

// The text up to the separator, which is taken from rest with it; nothing
// when the separator is not there.
std::optional<RequestField> TakeUpTo(std::string_view& rest, char separator) {
  const auto at = rest.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  RequestField field(rest.substr(0, at));
  rest.remove_prefix(at + 1);
  return field;
}

// A whole decimal number (an optional sign, then digits only) that fits T.
template <class T>
std::optional<T> WholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;  // one sign only
  }
  T value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

DecodedRequest DecodeRequest(std::string_view line) {
  std::string_view rest = line.substr(line.size() < 3 ? line.size() : 3);
  Request r;
  const auto name = TakeUpTo(rest, '\\');
  // Only a plain name of the current directory is taken.
  if (!name || name->contains(":") || name->contains("/")) return {std::nullopt, "~~/Could not decode file name."};
  r.name = *name;
  const auto size = TakeUpTo(rest, '\\');
  if (!size) return {std::nullopt, "~~/Cound not decode file size."};
  r.sizeText = *size;
  const auto blocks = TakeUpTo(rest, '/');
  if (!blocks) return {std::nullopt, "~~/Cound not decode block count."};
  r.blocksText = *blocks;
  return {r, {}};
}

std::int32_t RequestedSize(const Request& r) { return WholeNumber<std::int32_t>(r.sizeText).value_or(0); }

std::optional<std::int16_t> RequestedBlocks(const Request& r) { return WholeNumber<std::int16_t>(r.blocksText); }

}  // namespace autobin
