#include "pc/dos/names.h"

#include <array>

namespace pc::dos {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // Bytes above 7Fh are left out: their host spelling would be a guess.
  constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
  return kPunctuation.find(c) != std::string_view::npos;
}

bool all_name_chars(std::string_view s) {
  for (char c : s) {
    if (!name_char(c)) return false;
  }
  return true;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

struct Split {
  std::string_view name, ext;
  bool dot = false;
};

std::optional<Split> split_once(std::string_view s) {
  const auto dot = s.find('.');
  if (dot == std::string_view::npos) return Split{s, {}, false};
  if (s.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
  return Split{s.substr(0, dot), s.substr(dot + 1), true};
}

}  // namespace

std::optional<std::string> dos_component(std::string_view typed) {
  const auto parts = split_once(typed);
  if (!parts || parts->name.empty()) return std::nullopt;
  if (!all_name_chars(parts->name) || !all_name_chars(parts->ext)) return std::nullopt;
  std::string out = upper(parts->name.substr(0, 8));
  if (!parts->ext.empty()) {
    out += '.';
    out += upper(parts->ext.substr(0, 3));
  }
  return out;
}

std::optional<std::string> dos_name_of_host(std::string_view host) {
  const auto parts = split_once(host);
  if (!parts || parts->name.empty() || parts->name.size() > 8 || parts->ext.size() > 3) return std::nullopt;
  if (parts->dot && parts->ext.empty()) return std::nullopt;
  if (!all_name_chars(parts->name) || !all_name_chars(parts->ext)) return std::nullopt;
  return upper(host);
}

std::string directory_form(std::string_view dos_name) {
  std::string form(11, ' ');
  if (dos_name == "." || dos_name == "..") {
    form.replace(0, dos_name.size(), dos_name);
    return form;
  }
  const auto dot = dos_name.find('.');
  const std::string_view name = dos_name.substr(0, dot);
  form.replace(0, std::min<std::size_t>(name.size(), 8), name.substr(0, 8));
  if (dot != std::string_view::npos) {
    const std::string_view ext = dos_name.substr(dot + 1);
    form.replace(8, std::min<std::size_t>(ext.size(), 3), ext.substr(0, 3));
  }
  return form;
}

std::optional<std::string> mask_form(std::string_view mask) {
  std::string form(11, ' ');
  auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      const char c = part[i];
      if (c == '*') {
        for (std::size_t j = i; j < width; ++j) form[at + j] = '?';
        return true;
      }
      if (c != '?' && !name_char(c)) return false;
      form[at + i] = upper(c);
    }
    return true;
  };
  const auto dot = mask.rfind('.');
  const std::string_view name = dot == std::string_view::npos ? mask : mask.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : mask.substr(dot + 1);
  if (name.find('.') != std::string_view::npos) return std::nullopt;
  if (!fill(name, 0, 8) || !fill(ext, 8, 3)) return std::nullopt;
  return form;
}

bool mask_matches(const std::string& mask, std::string_view dos_name) {
  const std::string form = directory_form(dos_name);
  for (std::size_t i = 0; i < 11; ++i) {
    if (mask[i] != '?' && mask[i] != form[i]) return false;
  }
  return true;
}

std::optional<std::string> device_name(std::string_view component) {
  if (!component.empty() && component.back() == ':') component.remove_suffix(1);
  const std::string base = upper(component.substr(0, component.find('.')));
  static constexpr std::array<std::string_view, 12> kDevices = {
      "LPT1", "LPT2", "LPT3", "PRN", "NUL", "CON", "AUX", "COM1", "COM2", "COM3", "COM4", "CLOCK$"};
  for (std::string_view d : kDevices) {
    if (base == d) return std::string(d);
  }
  return std::nullopt;
}

}  // namespace pc::dos
