#include "pictures/formats/gfx_file.h"

#include <algorithm>

#include "pictures/formats/cga_picture.h"
#include "pictures/formats/run_length.h"

namespace pictures {

GfxHeader DefaultGfxHeader(uint8_t mode) {
  GfxHeader header;
  header.mode = mode;
  for (size_t k = 0; k < header.paletteRegisters.size(); ++k) header.paletteRegisters[k] = static_cast<uint8_t>(k);
  return header;
}

CgaColours GfxCgaColours(const GfxHeader& header) {
  return {static_cast<uint8_t>(header.paletteRegisters[0] & 0x0F), static_cast<uint8_t>(header.paletteRegisters[1] & 0x01)};
}

std::array<uint8_t, kGfxHeaderSize> WriteGfxHeader(const GfxHeader& header) {
  std::array<uint8_t, kGfxHeaderSize> bytes{};
  bytes[0] = header.mode;
  std::copy(header.paletteRegisters.begin(), header.paletteRegisters.end(), bytes.begin() + 1);
  bytes[kGfxHeaderSize - 1] = header.border;
  return bytes;
}

std::optional<GfxHeader> ReadGfxHeader(std::span<const uint8_t> data) {
  if (data.size() < kGfxHeaderSize) return std::nullopt;
  GfxHeader header;
  header.mode = data[0];
  std::copy_n(data.begin() + 1, header.paletteRegisters.size(), header.paletteRegisters.begin());
  header.border = data[kGfxHeaderSize - 1];
  return header;
}

GfxReadResult ReadGfxFile(std::span<const uint8_t> bytes) {
  GfxReadResult result;
  const std::optional<GfxHeader> header = ReadGfxHeader(bytes);
  if (!header) {
    result.status = bytes.empty() ? FormatStatus::Empty : FormatStatus::Truncated;
    return result;
  }
  result.file.header = *header;
  result.file.data.assign(bytes.begin() + kGfxHeaderSize, bytes.end());
  return result;
}

std::vector<uint8_t> WriteGfxFile(const GfxFile& file) {
  const auto header = WriteGfxHeader(file.header);
  std::vector<uint8_t> out(kGfxHeaderSize + file.data.size());
  std::copy(header.begin(), header.end(), out.begin());
  std::copy(file.data.begin(), file.data.end(), out.begin() + kGfxHeaderSize);
  return out;
}

GfxFile MakeGfxFile(const GfxHeader& header, std::span<const uint8_t> picture) {
  return {header, RunLengthEncode(picture)};
}

std::optional<GfxLayout> GfxLayoutFor(uint8_t mode) {
  switch (mode) {
    case 4:
    case 5: return GfxLayout{320, 200, kCgaLineBytes};
    case 6: return GfxLayout{640, 200, kCgaLineBytes};
    case kGfxMode320x200x16: return GfxLayout{320, 200, 160};
    case kGfxMode640x350x16: return GfxLayout{640, 350, 320};
    default: return std::nullopt;
  }
}

ImageResult GfxImage(const GfxFile& file) {
  ImageResult result;
  const uint8_t mode = file.header.mode;
  const std::optional<GfxLayout> layout = GfxLayoutFor(mode);
  if (!layout) {
    result.status = FormatStatus::BadMode;
    return result;
  }
  std::vector<uint8_t> screen(layout->bytesPerRow * static_cast<size_t>(layout->height), 0);
  RunLengthDecoder decoder;
  const RunLengthStep step = RunLengthDecode(decoder, file.data, screen);
  if (IsCgaGraphicsMode(mode)) {
    result = CgaPictureImage(screen, mode, GfxCgaColours(file.header));
  } else {
    AllocateImage(result.image, static_cast<size_t>(layout->width), static_cast<size_t>(layout->height), 0);
    result.image.palette = EgaPalette(file.header.paletteRegisters, layout->height == 200);
    uint8_t* out = result.image.pixels.data();
    for (uint8_t byte : screen) {
      *out++ = static_cast<uint8_t>(byte >> 4);
      *out++ = static_cast<uint8_t>(byte & 0x0F);
    }
  }
  if (step.produced < screen.size()) result.status = FormatStatus::Truncated;
  return result;
}

ImageResult DecodeGfxImage(std::span<const uint8_t> bytes) {
  const GfxReadResult read = ReadGfxFile(bytes);
  if (read.status != FormatStatus::Ok) return {{}, read.status};
  return GfxImage(read.file);
}

}  // namespace pictures
