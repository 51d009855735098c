#pragma once
// The station's settings: one 512-byte record, held in memory for the whole
// run and stored byte for byte as DORANEX.CFG in the start directory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xfer {

inline constexpr std::size_t kConfigBytes = 512;
inline constexpr char kConfigFileName[] = "DORANEX.CFG";
inline constexpr std::size_t kCallSignField = 7, kCallSignMax = 6;
inline constexpr std::size_t kDirectoryField = 65, kDirectoryMax = 50;

enum Directory { kOutboundFiles = 0, kInboundFiles = 1, kOutboundPictures = 2, kInboundPictures = 3 };
inline constexpr int kDirectoryCount = 4;

// What the remote station may do (user flags).
namespace user_flag {
inline constexpr std::uint8_t kFileUploads = 0x01;      // fetch files and the file listing
inline constexpr std::uint8_t kFileDownloads = 0x02;    // send files
inline constexpr std::uint8_t kPictureUploads = 0x04;   // fetch pictures and the picture listing
inline constexpr std::uint8_t kPictureDownloads = 0x08; // send pictures
}  // namespace user_flag

// The record's fields in file order. Text fields are zero-terminated within
// their field when written here, but a file may carry them unterminated:
// read them with the accessors below, never as C strings.
struct StationConfig {
  char call_sign[kCallSignField];  // offset 0
  std::uint16_t baud;              // 7
  std::uint8_t port;               // 9: 0-3 for COM1-COM4
  std::uint8_t data_bits;          // 10
  std::uint8_t parity;             // 11: 0 none, 1 even, 2 odd
  std::uint8_t rx_data;            // 12
  std::uint8_t tx_data;            // 13
  std::uint8_t reserved_14;
  std::uint8_t status;             // 15
  std::uint8_t direct;             // 16
  std::uint8_t reserved_17;
  char directories[kDirectoryCount][kDirectoryField];  // 18, 83, 148, 213
  std::uint8_t reserved_278[130];
  std::uint8_t user_flags;         // 408
  std::uint8_t reserved_409[103];
};

StationConfig default_config();
void encode_config(const StationConfig& config, std::uint8_t (&bytes)[kConfigBytes]);
// Fields the file cannot have (no such port or parity, a word length the
// UART lacks) are replaced by their defaults; true when one was.
bool decode_config(const std::uint8_t (&bytes)[kConfigBytes], StationConfig& config);

// A text field up to its terminator or its end, cut to max characters.
std::string field_text(const char* field, std::size_t field_size, std::size_t max);
// Stores text zero-terminated (cut to max), as strcpy would: the bytes after
// the terminator stay as they were.
void set_field_text(char* field, std::size_t field_size, std::size_t max, std::string_view text);

std::string call_sign(const StationConfig& config);
void set_call_sign(StationConfig& config, std::string_view call);
std::string directory(const StationConfig& config, Directory which);
void set_directory(StationConfig& config, Directory which, std::string_view path);

// The program's record.
StationConfig& config();

}  // namespace xfer
