#include "tnc/callsign.h"

#include "tnc/text.h"

namespace tnc {

namespace {
constexpr std::size_t kMaxDigipeaters = 8;

bool is_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
}  // namespace

std::optional<std::string> normalise_call(std::string_view text) {
  std::string call = to_upper(text);
  const std::size_t dash = call.find('-');
  const std::string_view base = std::string_view(call).substr(0, dash);
  if (base.empty() || base.size() > 6) return std::nullopt;
  for (char c : base) {
    if (!is_alnum(c)) return std::nullopt;
  }
  if (dash == std::string::npos) return call;
  const std::string_view ssid = std::string_view(call).substr(dash + 1);
  if (ssid.empty() || ssid.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : ssid) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 15) return std::nullopt;
  return call;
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
  if (words.size() == 2 || words.size() - 2 > kMaxDigipeaters) return std::nullopt;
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
