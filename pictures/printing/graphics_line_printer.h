#pragma once
// A received FAX line burst sent to the printer as it comes, one byte at a
// time while the printer stays ready.
#include <cstdint>
#include <optional>
#include <span>

#include "pictures/formats/fax_file.h"
#include "pictures/printing/picture_printer.h"

namespace pictures {

// The `GraphicsLine` of a burst as received (normally two separators, then
// the "K"): the first "K" and what follows it. The `WidthCode` is kept even
// when it is outside the table. None when the burst holds no complete header.
std::optional<GraphicsLine> GraphicsLineInBurst(std::span<const uint8_t> burst);

// Sends the graphics-line printer stream of the burst's line: the count's
// low byte and the closing CR LF to the device, every other byte through the
// BIOS. A declared width the burst does not fill is completed with empty
// columns and columns beyond it are not sent, so that the printer never
// takes the next line for picture data. Before each byte the printer must be
// ready; if it is not, that byte and the rest of the line are not sent and
// the result is false. A burst without a line sends nothing.
bool PrintGraphicsLine(std::span<const uint8_t> burst, PicturePrinter& printer);

}  // namespace pictures
