#include "converter/file_names.h"

#include <cstring>

namespace converter {

std::string gfx_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::string(name) + ".GFX";
  return std::string(name.substr(0, dot + 1)) + "GFX";
}

void change_extension_to_gfx(char (&name)[kNameBufferSize]) {
  const std::string changed = gfx_name(std::string_view(name, strnlen(name, kNameBufferSize)));
  const std::size_t n = changed.size() < kNameBufferSize ? changed.size() : kNameBufferSize - 1;
  std::memcpy(name, changed.data(), n);
  name[n] = '\0';
}

}  // namespace converter
