#include "tnc/callsign.h"

#include "tnc/ax25/frame.h"
#include "tnc/text.h"

namespace tnc {

// A call by AX.25's rules, kept as written but in upper case.
std::optional<std::string> normalise_call(std::string_view text) {
  if (!ax25::parse_call(text)) return std::nullopt;
  return to_upper(text);
}

std::string_view base_call(std::string_view call) { return call.substr(0, call.find('-')); }

std::optional<ConnectTarget> parse_connect_target(std::string_view args) {
  const auto words = split_words(args);
  if (words.empty()) return std::nullopt;
  ConnectTarget target;
  auto call = normalise_call(words[0]);
  if (!call) return std::nullopt;
  target.call = *call;
  if (words.size() == 1) return target;
  const std::string keyword = to_upper(words[1]);
  if (keyword != "V" && keyword != "VIA") return std::nullopt;
  if (words.size() == 2 || words.size() - 2 > ax25::kMaxDigipeaters) return std::nullopt;
  for (std::size_t i = 2; i < words.size(); ++i) {
    auto digi = normalise_call(words[i]);
    if (!digi) return std::nullopt;
    target.via.push_back(*digi);
  }
  return target;
}

std::string describe_path(const std::string& call, const std::vector<std::string>& via) {
  std::string text = call;
  for (std::size_t i = 0; i < via.size(); ++i) {
    text += i == 0 ? " via " : ",";
    text += via[i];
  }
  return text;
}

}  // namespace tnc
