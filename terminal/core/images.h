#pragma once
// The two built-in screen images: the start-up banner and the help screen,
// 80 x 25 cells of (character, attribute), remapped to the configured colours
// once per run.
#include <cstdint>

#include "terminal/screen/screen.h"

namespace core {

struct ScreenImage {
  std::uint8_t cells[screen::kScreenBytes];
};

ScreenImage& LogoImage();
ScreenImage& HelpImage();
// Builds both images in the built-in attributes (0x07, 0x0F).
void BuildImages();
// 0x07 -> AttrNormal, 0x0F -> AttrHigh, 0x70 -> AttrStatusOn,
// 0xF0 -> AttrHighReverse; other attributes stay.
void RemapImages();

}  // namespace core
