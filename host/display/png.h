#pragma once
// PNG files of screen images (libpng).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/display/image.h"

namespace host::display {

// Returns an error text, empty when the file was written.
std::string write_png(const Image& image, const std::string& path);
// The PNG file's bytes; none when the image is empty or cannot be encoded.
std::optional<std::vector<std::uint8_t>> encode_png(const Image& image);
std::optional<Image> read_png(const std::string& path);

}  // namespace host::display
