#pragma once
// What palmor keeps for its whole run: its three buffers on the PC's heap,
// the current GFX header and the one-line report the menu shows next.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pictures/display/gfx_screen.h"
#include "pictures/formats/gfx_file.h"
#include "pictures/formats/screen_image.h"

namespace converter {

inline constexpr std::size_t kWorkBufferSize = 32000;
inline constexpr std::size_t kOutputBufferSize = 32000;

// Header byte 0 is the mode, 1-16 the palette registers, 17 the border.
using HeaderBytes = pictures::GfxHeaderBytes;
inline constexpr int kModeByte = 0;
inline constexpr int kBorderByte = 17;

struct ConverterState {
  std::uint8_t* old_picture = nullptr;  // kOldPictureReadSize bytes: the file option 1 read
  std::size_t old_picture_length = 0;   // how much of it the file filled
  std::uint8_t* work = nullptr;         // kWorkBufferSize bytes: the picture in line order
  std::uint8_t* output = nullptr;       // kOutputBufferSize bytes: run-length coded data
  HeaderBytes header{};                 // replaced by each file loaded, and by each conversion's mode
  std::string report;                   // shown once under the menu's fields, then dropped
};

ConverterState& state();

// Allocates the buffers and sets the header to its start values; false
// (nothing kept) when the heap cannot hold them.
bool allocate_buffers();
void release_buffers();

std::span<std::uint8_t> work_buffer();
std::span<std::uint8_t> output_buffer();

}  // namespace converter
