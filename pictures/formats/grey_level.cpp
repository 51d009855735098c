#include "pictures/formats/grey_level.h"

#include <algorithm>

#include "pictures/formats/offset_encoding.h"

namespace pictures {

GreyPixels UnpackGreyByte(uint8_t byte, GreyLevels levels) {
  const uint8_t v = FromOffset(byte);
  if (levels == GreyLevels::Eight) return {{static_cast<uint8_t>((v & 0x38) >> 3), static_cast<uint8_t>(v & 0x07), 0}, 2};
  return {{static_cast<uint8_t>((v & 0x30) >> 4), static_cast<uint8_t>((v & 0x0C) >> 2), static_cast<uint8_t>(v & 0x03)},
          3};
}

uint8_t PackGreyByte(std::span<const uint8_t> pixels, GreyLevels levels) {
  const int count = PixelsPerByte(levels);
  const int bits = levels == GreyLevels::Eight ? 3 : 2;
  const uint8_t mask = BlackLevel(levels);
  uint8_t v = 0;
  for (int k = 0; k < count; ++k) {
    const uint8_t pixel = static_cast<size_t>(k) < pixels.size() ? pixels[static_cast<size_t>(k)] : 0;
    v = static_cast<uint8_t>((v << bits) | (pixel & mask));
  }
  return ToOffset(v);
}

GreyReadResult ReadGreyLevelStream(std::span<const uint8_t> stream, GreyLevels levels) {
  GreyReadResult result;
  size_t i = 0;
  while (i < stream.size() && IsLineEndMarker(stream[i])) ++i;
  if (i == stream.size()) {
    result.status = FormatStatus::Empty;
    return result;
  }
  auto& lines = result.picture.lines;
  lines.emplace_back();
  size_t run = 0;
  for (; i < stream.size(); ++i) {
    const uint8_t b = stream[i];
    if (IsLineEndMarker(b)) {
      if (++run >= kFrameMarkerRun) break;
      continue;
    }
    if (run >= kLineEndRun) lines.emplace_back();
    run = 0;
    const GreyPixels pixels = UnpackGreyByte(b, levels);
    lines.back().insert(lines.back().end(), pixels.value.begin(), pixels.value.begin() + pixels.count);
  }
  return result;
}

void AppendGreyLevelLine(std::span<const uint8_t> pixels, GreyLevels levels, std::vector<uint8_t>& out) {
  const size_t perByte = static_cast<size_t>(PixelsPerByte(levels));
  for (size_t k = 0; k < pixels.size(); k += perByte)
    out.push_back(PackGreyByte(pixels.subspan(k, std::min(perByte, pixels.size() - k)), levels));
}

std::vector<uint8_t> WriteGreyLevelStream(const GreyLevelPicture& picture, GreyLevels levels) {
  std::vector<uint8_t> out(kFrameMarkerRun, kLineEndMarker);
  for (size_t k = 0; k < picture.lines.size(); ++k) {
    if (k > 0) out.insert(out.end(), kLineEndRun, kLineEndMarker);
    AppendGreyLevelLine(picture.lines[k], levels, out);
  }
  out.insert(out.end(), kFrameMarkerRun, kLineEndMarker);
  return out;
}

std::vector<uint8_t> WriteMtvFile(const MtvFile& file) {
  std::vector<uint8_t> out;
  out.reserve(kMtvLeadMarkers + file.stream.size() + kMtvTrailMarkers);
  out.insert(out.end(), kMtvLeadMarkers, kLineEndMarker);
  out.insert(out.end(), file.stream.begin(), file.stream.end());
  out.insert(out.end(), kMtvTrailMarkers, kLineEndMarker);
  return out;
}

MtvReadResult ReadMtvFile(std::span<const uint8_t> data) {
  MtvReadResult result;
  auto allMarkers = [](std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t c) { return c == kLineEndMarker; });
  };
  if (data.size() < kMtvLeadMarkers + kMtvTrailMarkers || !allMarkers(data.first(kMtvLeadMarkers)) ||
      !allMarkers(data.last(kMtvTrailMarkers))) {
    result.status = FormatStatus::NoFrame;
    result.file.stream.assign(data.begin(), data.end());
    return result;
  }
  const auto stream = data.subspan(kMtvLeadMarkers, data.size() - kMtvLeadMarkers - kMtvTrailMarkers);
  result.file.stream.assign(stream.begin(), stream.end());
  return result;
}

std::vector<Rgb> GreyPalette(GreyLevels levels) {
  const int top = BlackLevel(levels);
  std::vector<Rgb> palette;
  for (int k = 0; k <= top; ++k) {
    const auto grey = static_cast<uint8_t>(255 - (255 * k + top / 2) / top);
    palette.push_back({grey, grey, grey});
  }
  return palette;
}

ImageResult GreyLevelImage(const GreyLevelPicture& picture, GreyLevels levels) {
  ImageResult result;
  size_t width = 0;
  for (const auto& line : picture.lines) width = std::max(width, line.size());
  if (width == 0) {
    result.status = FormatStatus::Empty;
    return result;
  }
  if (!AllocateImage(result.image, width, picture.lines.size(), BlackLevel(levels))) {
    result.status = FormatStatus::TooLarge;
    return result;
  }
  result.image.palette = GreyPalette(levels);
  for (size_t y = 0; y < picture.lines.size(); ++y)
    std::copy(picture.lines[y].begin(), picture.lines[y].end(),
              result.image.pixels.begin() + static_cast<ptrdiff_t>(y * width));
  return result;
}

ImageResult DecodeMtvImage(std::span<const uint8_t> data, GreyLevels levels) {
  const MtvReadResult file = ReadMtvFile(data);
  const GreyReadResult stream = ReadGreyLevelStream(file.file.stream, levels);
  ImageResult result = GreyLevelImage(stream.picture, levels);
  if (result.status == FormatStatus::Ok) result.status = file.status;
  return result;
}

}  // namespace pictures
