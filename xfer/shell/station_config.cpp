#include "xfer/shell/station_config.h"

#include <algorithm>
#include <cstring>

namespace xfer {

namespace {

thread_local StationConfig record = default_config();

// Copies a block of the record in file order, one direction or the other.
template <typename Bytes, typename Field>
void copy_field(Bytes* bytes, std::size_t& at, Field* field, std::size_t n, bool to_bytes) {
  if (to_bytes) {
    std::memcpy(bytes + at, field, n);
  } else {
    std::memcpy(field, bytes + at, n);
  }
  at += n;
}

// The layout, shared by both directions so that they cannot drift apart.
template <typename Bytes, typename Config>
void walk_record(Bytes* bytes, Config& c, bool to_bytes) {
  std::size_t at = 0;
  copy_field(bytes, at, c.call_sign, sizeof c.call_sign, to_bytes);
  if (to_bytes) {
    bytes[at] = static_cast<std::uint8_t>(c.baud);
    bytes[at + 1] = static_cast<std::uint8_t>(c.baud >> 8);
  } else {
    c.baud = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
  }
  at += 2;
  for (std::uint8_t* b : {&c.port, &c.data_bits, &c.parity, &c.rx_data, &c.tx_data, &c.reserved_14, &c.status,
                          &c.direct, &c.reserved_17}) {
    copy_field(bytes, at, b, 1, to_bytes);
  }
  copy_field(bytes, at, c.directories, sizeof c.directories, to_bytes);
  copy_field(bytes, at, c.reserved_278, sizeof c.reserved_278, to_bytes);
  copy_field(bytes, at, &c.user_flags, 1, to_bytes);
  copy_field(bytes, at, c.reserved_409, sizeof c.reserved_409, to_bytes);
}

}  // namespace

StationConfig default_config() {
  StationConfig c{};
  std::memcpy(c.call_sign, "ZZ9ZZZ", 7);
  c.baud = 4800;
  c.port = 0;
  c.data_bits = 8;
  c.parity = 0;
  c.rx_data = 0x07;
  c.tx_data = 0x0F;
  c.reserved_14 = 0x07;
  c.status = 0x0F;
  c.direct = 0x07;
  return c;
}

void encode_config(const StationConfig& config, std::uint8_t (&bytes)[kConfigBytes]) {
  StationConfig copy = config;
  walk_record(bytes, copy, true);
}

bool decode_config(const std::uint8_t (&bytes)[kConfigBytes], StationConfig& config) {
  std::uint8_t in[kConfigBytes];
  std::memcpy(in, bytes, kConfigBytes);
  walk_record(in, config, false);
  const StationConfig defaults = default_config();
  bool repaired = false;
  if (config.port > 3) {
    config.port = defaults.port;
    repaired = true;
  }
  if (config.parity > 2) {
    config.parity = defaults.parity;
    repaired = true;
  }
  if (config.data_bits < 5 || config.data_bits > 8) {
    config.data_bits = defaults.data_bits;
    repaired = true;
  }
  return repaired;
}

std::string field_text(const char* field, std::size_t field_size, std::size_t max) {
  const std::size_t n = std::min(strnlen(field, field_size), max);
  return std::string(field, n);
}

void set_field_text(char* field, std::size_t field_size, std::size_t max, std::string_view text) {
  const std::size_t n = std::min({text.size(), max, field_size - 1});
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

std::string call_sign(const StationConfig& config) {
  return field_text(config.call_sign, kCallSignField, kCallSignMax);
}

void set_call_sign(StationConfig& config, std::string_view call) {
  set_field_text(config.call_sign, kCallSignField, kCallSignMax, call);
}

std::string directory(const StationConfig& config, Directory which) {
  return field_text(config.directories[which], kDirectoryField, kDirectoryMax);
}

void set_directory(StationConfig& config, Directory which, std::string_view path) {
  set_field_text(config.directories[which], kDirectoryField, kDirectoryMax, path);
}

StationConfig& config() { return record; }

}  // namespace xfer
