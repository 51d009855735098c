#pragma once
// `ScreenImageFile`: a 16384-byte copy of CGA video memory in the layout of
// BIOS modes 4, 5 and 6, made by a picture-capture program. The converter's
// "old pic format" is the same file, read as up to 16385 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pictures/formats/cga_picture.h"
#include "pictures/formats/indexed_image.h"

namespace pictures {

inline constexpr size_t kScreenImageSize = 16384;
inline constexpr size_t kOldPictureReadSize = 16385;
inline constexpr size_t kOldPictureModeOffset = 8000;  // outside the picture
inline constexpr uint8_t kOldPictureMode6Marker = 'c';

struct ScreenImageFile {
  std::array<uint8_t, kScreenImageSize> memory{};
};

struct ScreenImageReadResult {
  ScreenImageFile file;
  FormatStatus status = FormatStatus::Ok;
};

// The viewer's test: exactly 16384 bytes, otherwise WrongSize (and an empty image).
ScreenImageReadResult ReadScreenImageFile(std::span<const uint8_t> data);

// The converter's reading: the first 16385 bytes at most; a shorter file leaves
// the rest zero and reports Truncated. The 16385th byte lies outside video memory.
ScreenImageReadResult ReadOldPicture(std::span<const uint8_t> data);

std::vector<uint8_t> WriteScreenImageFile(const ScreenImageFile& file);

// BIOS mode of an old picture: 6 when offset 8000 holds "c", otherwise 5.
uint8_t OldPictureMode(const ScreenImageFile& file);

// Scan line y (0-199), 80 bytes.
std::span<const uint8_t, kCgaLineBytes> ScanLine(const ScreenImageFile& file, size_t y);

// The 200 scan lines in picture order (16000 bytes), and back; bytes outside
// the picture are zero in the file made from lines.
std::vector<uint8_t> ScreenImageLines(const ScreenImageFile& file);
void CopyScreenImageLines(const ScreenImageFile& file, std::span<uint8_t, kCgaPictureBytes> lines);
ScreenImageFile ScreenImageFromLines(std::span<const uint8_t> lines);

// The picture in mode 4, 5 or 6 with the given colours.
ImageResult ScreenImage(const ScreenImageFile& file, uint8_t mode, CgaColours colours);

}  // namespace pictures
