#pragma once
// Code page 437, the PC's character set, as Unicode code points: the glyphs a
// PC shows for every byte, control codes included (00h shows as a space).
#include <cstdint>

namespace pc {

char32_t cp437_to_unicode(std::uint8_t ch);

}  // namespace pc
