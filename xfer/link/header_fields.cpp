#include "xfer/link/header_fields.h"

#include <optional>

#include "pc/dos/names.h"

namespace xfer {

HeaderFields split_header(std::string_view text) {
  HeaderFields h;
  std::string* slots[] = {&h.sender, &h.command, &h.field[0], &h.field[1], &h.field[2]};
  std::size_t next = 0, at = 0;
  while (next < std::size(slots) && at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(",\r", at), text.size());
    if (end > at) *slots[next++] = std::string(text.substr(at, end - at));
    at = end + 1;
  }
  return h;
}

std::string_view name_part(std::string_view name) {
  const std::size_t cut = name.find_last_of(":\\/");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::string received_name(std::string_view name) {
  const std::optional<std::string> dos = pc::dos::dos_component(name_part(name));
  if (!dos || pc::dos::device_name(*dos)) return {};
  return *dos;
}

}  // namespace xfer
