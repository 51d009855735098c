#pragma once
// Images of the suite's picture files: a decoded picture in RGB, and the PNG
// the host keeps of each picture a program has finished receiving.
#include <cstdint>
#include <string>

#include "host/display/image.h"
#include "pc/backends.h"
#include "pictures/formats/indexed_image.h"

namespace host::display {

Image picture_image(const pictures::IndexedImage& picture);

// The PNG of the finished picture file at path in fs, decoded as pic2png
// does, written beside it as path + ".png" (a name that never fits 8.3, so
// no DOS listing shows it). Returns an error text, empty when written.
std::string write_picture_png(pc::dos::FileSystem& fs, const std::string& path, const pc::FinishedPicture& picture);

}  // namespace host::display
