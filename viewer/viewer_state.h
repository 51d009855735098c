#pragma once
// The viewer's record: the file buffer that lives for the whole run, the
// picture being viewed, what the run must restore at its end, and the
// colours chosen for screen images.
#include <cstdint>
#include <string>

#include "pc/dos/kernel.h"
#include "pictures/display/display_kind.h"
#include "viewer/strip_view.h"

namespace viewer {

struct ViewerState {
  std::uint8_t* ViewerBuffer = nullptr;  // kViewerBufferSize bytes of the PC's heap
  std::uint16_t bytesRead = 0;
  std::uint16_t decoded = 0;             // `DotColumn` values at the front of the buffer
  StripView strips;                      // width, stripCount, topStrip, hOffset ...
  std::string fileName;
  char startDrive = 'C';
  std::string startDir;                  // "C:\PATH", restored at the end
  std::uint8_t textMode = 3;             // BIOS video mode at start
  pictures::DisplayKind display = pictures::DisplayKind::Cga;
  std::uint8_t background = 0;           // CGA background colour for screen images
  std::uint8_t palette = 0;              // CGA palette for screen images
  pc::dos::Handle lpt1 = 0xFFFF;         // "LPT1" in raw mode
  std::string report;                    // why the last file showed nothing, for the picker
};

// This program's record (one per program thread).
ViewerState& Viewer();

}  // namespace viewer
