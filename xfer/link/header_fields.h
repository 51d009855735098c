#pragma once
// Reading a received header: its fields, and the file names it carries,
// which only ever name a file inside this station's transfer directories.
#include <string>
#include <string_view>

namespace xfer {

struct HeaderFields {
  std::string sender;    // the sender's call as it stood
  std::string command;   // one or two letters
  std::string field[3];  // the command's fields
};

// The text after the leading hyphen, split at commas and carriage returns
// (empty pieces are passed over) into up to five fields.
HeaderFields split_header(std::string_view text);

// What follows the last ":", "\" or "/": the name without its directory.
std::string_view name_part(std::string_view name);

// A received name as this station uses it: the part after the last ":", "\"
// or "/", cut to 8.3 as DOS does. Empty when that is no name a file can
// have (nothing left, "." or "..", a device, a character DOS refuses).
std::string received_name(std::string_view name);

}  // namespace xfer
