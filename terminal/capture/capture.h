#pragma once
// The capture buffer: received characters kept raw while the buffer is on,
// saved to a time-stamped file on its own when it fills up, cleared, dumped
// to a named file and paged through on the screen.
#include <cstdint>

namespace capture {

constexpr std::uint16_t kCaptureSize = 32000;

struct CaptureStore {
  char CaptureBuffer[kCaptureSize] = {};  // positions 1..32000 at [0..31999]
  std::uint16_t CaptureCount = 0;
};

CaptureStore& Capture();
void ResetCapture();

void CaptureChar(char ch);
bool AutoSaveCapture();
void ToggleCapture();
void ClearCapture();
void DumpCapture();
void DisplayCapture();

}  // namespace capture
