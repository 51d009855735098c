#pragma once
// The receive capture file: every received line goes to disk as it
// completes, with the TNC held off by RTS during the write, until Alt-F5
// closes it again.
#include <cstdint>

#include "pc/dos/text_file.h"
#include "terminal/screen/pstring.h"

namespace files {

struct RxFileState {
  bool RxFileOpen = false;
  screen::PString<20> RxFileName;
  screen::PString<255> RxFileLine;  // received, not yet written
  std::int64_t RxFileCount = 0;     // characters written or pending
  pc::dos::TextFile file;
};

RxFileState& RxFile();
void ResetRxFile();

// Alt-F5: asks for a name and opens the file, or closes the open one.
void ToggleRxFile();
// The receive path's two hooks: each character after the screen and the
// printer echo, and the end of each line after it has been checked.
void RxFileAddChar(std::uint8_t ch);
void RxFileEndLine();

}  // namespace files
