#include "pictures/formats/picture_file.h"

#include "pictures/formats/fax_file.h"
#include "pictures/formats/gfx_file.h"
#include "pictures/formats/screen_image.h"

namespace pictures {

ImageResult DecodePictureFile(PictureFileFormat format, std::span<const uint8_t> bytes, const DecodeOptions& options) {
  switch (format) {
    case PictureFileFormat::Fax:
      return DecodeFaxImage(bytes);
    case PictureFileFormat::Mtv:
      return DecodeMtvImage(bytes, options.levels);
    case PictureFileFormat::Gfx:
      return DecodeGfxImage(bytes);
    case PictureFileFormat::Screen:
      break;
  }
  if (bytes.size() != kScreenImageSize && bytes.size() != kOldPictureReadSize) return {{}, FormatStatus::WrongSize};
  const ScreenImageFile file = ReadOldPicture(bytes).file;
  return ScreenImage(file, options.screenMode.value_or(OldPictureMode(file)), options.colours);
}

}  // namespace pictures
