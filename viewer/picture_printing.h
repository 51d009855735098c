#pragma once
// The viewer's printing: a FAX file read afresh from disk and sent as the
// graphics-line printer stream, and a screen image turned a quarter turn.
// Both stop (false) as soon as the printer is not ready, so that a printer
// that is off line never holds the viewer.
#include <string_view>

#include "pictures/formats/screen_image.h"
#include "pictures/printing/pc_printer.h"
#include "pictures/printing/picture_printer.h"

namespace viewer {

// "LPT1" for the whole run, switched to raw mode so that every byte of a
// picture reaches the printer.
void OpenPrinter();
// The printer of the run: that handle, the BIOS service and the status port.
pictures::PcPicturePrinter RunPrinter();
// A short tone when printing stopped because the printer was not ready.
void ReportNotReady();

// Each `GraphicsLine` of the file: its escape, command, count bytes and
// line end to the device, its `DotColumn`s (exclusive-ored with 3Fh when
// reversed) through the BIOS; a line feed after the last. A `WidthCode` not
// in the table ends printing there; a line the file ends inside is completed
// with empty columns, as the printer expects the count it was given. False
// when the file does not open or the printer stopped being ready.
bool PrintGraphicsFile(std::string_view name, bool reversed, pictures::PicturePrinter& printer);

// The screen-image printer stream, all of it to the device.
bool PrintScreenImage(const pictures::ScreenImageFile& image, bool reversed, pictures::PicturePrinter& printer);

}  // namespace viewer
