#pragma once
// PNG files of screen images (libpng).
#include <optional>
#include <string>

#include "host/display/image.h"

namespace host::display {

// Returns an error text, empty when the file was written.
std::string write_png(const Image& image, const std::string& path);
std::optional<Image> read_png(const std::string& path);

}  // namespace host::display
