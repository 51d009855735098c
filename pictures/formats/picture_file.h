#pragma once
// Any picture file of the suite decoded to its pixels, by format: what the
// picture tools show and what the host keeps as an image of a received one.
#include <cstdint>
#include <optional>
#include <span>

#include "pictures/formats/colours.h"
#include "pictures/formats/grey_level.h"
#include "pictures/formats/indexed_image.h"

namespace pictures {

enum class PictureFileFormat : uint8_t { Fax, Mtv, Screen, Gfx };

struct DecodeOptions {
  GreyLevels levels = GreyLevels::Eight;  // MTV files do not record them
  std::optional<uint8_t> screenMode;      // 4, 5 or 6; else from the file's marker
  CgaColours colours;                     // of a screen image
};

// The picture of a file's bytes, with the reader's verdict.
ImageResult DecodePictureFile(PictureFileFormat format, std::span<const uint8_t> bytes, const DecodeOptions& options);

}  // namespace pictures
