// Screen images: the viewer's and the converter's reading, the picture, printing.
#include "fuzz/pictures/fuzz_checks.h"
#include "pictures/formats/printer_streams.h"
#include "pictures/formats/screen_image.h"

using namespace pictures;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const ScreenImageReadResult exact = ReadScreenImageFile(input);
  Require((exact.status == FormatStatus::Ok) == (size == kScreenImageSize));
  const ScreenImageReadResult old = ReadOldPicture(input);
  const ScreenImageFile& file = old.file;
  const CgaColours colours{static_cast<uint8_t>(size ? data[0] : 0), static_cast<uint8_t>(size > 1 ? data[1] : 0)};
  const uint8_t mode = size > 2 ? static_cast<uint8_t>(4 + data[2] % 3) : OldPictureMode(file);
  CheckImage(ScreenImage(file, mode, colours));
  Require(ScreenImageLines(ScreenImageFromLines(ScreenImageLines(file))) == ScreenImageLines(file));
  Require(ScreenImagePrintStream(file, PrintPolarity::Normal).size() == kScreenImagePrintSize);
  return 0;
}
