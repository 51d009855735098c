#include "pictures/formats/screen_image.h"

#include <algorithm>

namespace pictures {

ScreenImageReadResult ReadScreenImageFile(std::span<const uint8_t> data) {
  ScreenImageReadResult result;
  if (data.size() != kScreenImageSize) {
    result.status = FormatStatus::WrongSize;
    return result;
  }
  std::copy(data.begin(), data.end(), result.file.memory.begin());
  return result;
}

ScreenImageReadResult ReadOldPicture(std::span<const uint8_t> data) {
  ScreenImageReadResult result;
  const size_t kept = std::min(data.size(), kScreenImageSize);
  std::copy_n(data.begin(), kept, result.file.memory.begin());
  if (data.size() < kScreenImageSize) result.status = data.empty() ? FormatStatus::Empty : FormatStatus::Truncated;
  return result;
}

std::vector<uint8_t> WriteScreenImageFile(const ScreenImageFile& file) {
  return {file.memory.begin(), file.memory.end()};
}

uint8_t OldPictureMode(const ScreenImageFile& file) {
  return file.memory[kOldPictureModeOffset] == kOldPictureMode6Marker ? 6 : 5;
}

std::span<const uint8_t, kCgaLineBytes> ScanLine(const ScreenImageFile& file, size_t y) {
  return std::span<const uint8_t, kCgaLineBytes>(file.memory.data() + CgaLineOffset(y % kCgaLines), kCgaLineBytes);
}

void CopyScreenImageLines(const ScreenImageFile& file, std::span<uint8_t, kCgaPictureBytes> lines) {
  for (size_t y = 0; y < kCgaLines; ++y) {
    const auto line = ScanLine(file, y);
    std::copy(line.begin(), line.end(), lines.begin() + static_cast<ptrdiff_t>(y * kCgaLineBytes));
  }
}

std::vector<uint8_t> ScreenImageLines(const ScreenImageFile& file) {
  std::vector<uint8_t> lines(kCgaPictureBytes);
  CopyScreenImageLines(file, std::span<uint8_t, kCgaPictureBytes>(lines.data(), kCgaPictureBytes));
  return lines;
}

ScreenImageFile ScreenImageFromLines(std::span<const uint8_t> lines) {
  ScreenImageFile file;
  const size_t count = std::min(lines.size(), kCgaPictureBytes) / kCgaLineBytes;
  for (size_t y = 0; y < count; ++y)
    std::copy_n(lines.begin() + static_cast<ptrdiff_t>(y * kCgaLineBytes), kCgaLineBytes,
                file.memory.begin() + static_cast<ptrdiff_t>(CgaLineOffset(y)));
  return file;
}

ImageResult ScreenImage(const ScreenImageFile& file, uint8_t mode, CgaColours colours) {
  return CgaPictureImage(ScreenImageLines(file), mode, colours);
}

}  // namespace pictures
