#pragma once
// pic2png: writes a FAX file, an SSTV (MTV) file, a screen image or a GFX
// file as a PNG of its pixels, one PNG pixel per picture pixel.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pictures/formats/picture_file.h"

namespace pic2png {

using Format = pictures::PictureFileFormat;

// "fax", "mtv", "screen", "gfx".
std::optional<Format> FormatFromName(std::string_view name);
// By the file's extension, in any case: .FAX, .MTV, .GFX, and .PIC or .SCR
// for a screen image.
std::optional<Format> FormatFromPath(std::string_view path);

struct Options {
  std::string input;
  std::string output;  // the input with ".png" for its extension when not given
  std::optional<Format> format;
  pictures::DecodeOptions decode;
};

// The whole tool: 0 when the PNG was written, 1 for a file that cannot be
// read, decoded or written, 2 for bad usage. Errors are one line on err.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace pic2png
