// The FAX picture stream the TNC sends (`PrinterGraphicsStream`): a
// dot-matrix printer's bit-image lines with every byte offset by 30h except
// the `WidthCode`. One burst per strip of six dots: CR and LF (as "=" and
// ":"), then the `GraphicsLine`: ESC ("K"), the command bytes ESC A 6 ESC K
// (line spacing, then the bit-image command), the `WidthCode`, the high count
// byte and one `DotColumn` per column. A burst of "<" (form feed) ends a picture.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tnc/grey_image.h"

namespace tnc {

inline constexpr int kFaxStripDots = 6;
inline constexpr int kMaxFaxWidth = 992;
inline constexpr int kDefaultFaxWidth = 900;
inline constexpr std::uint8_t kStreamOffset = 0x30;
inline constexpr std::uint8_t kFaxPictureEnd = '<';

// The `WidthCode` for a width, nothing when the width cannot be sent (its
// low byte is not one the code table holds, or it is above 992).
std::optional<std::uint8_t> fax_width_code(int width);

// Scales to `width` columns, keeping the aspect, and pads the height to whole
// strips. `width` must be valid.
GreyImage fit_fax_picture(const GreyImage& image, int width);

// The burst of strip `strip` (dots 6*strip to 6*strip+5) of a fitted picture.
std::vector<std::uint8_t> fax_line_burst(const GreyImage& fitted, int strip);

inline bool fax_dot_black(std::uint8_t grey) { return grey < 128; }

}  // namespace tnc
