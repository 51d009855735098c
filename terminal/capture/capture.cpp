#include "terminal/capture/capture.h"

#include <string>

#include "pc/dos/text_file.h"
#include "terminal/core/terminal_state.h"
#include "terminal/screen/screen.h"

namespace capture {

namespace {

thread_local CaptureStore store;

constexpr int kCountRow = 20, kCountCol = 18;
constexpr std::size_t kLineMax = 255;

// Runs for every stored character, so no general formatting here.
void ShowCount() {
  char digits[5];
  std::size_t at = sizeof digits;
  unsigned n = store.CaptureCount;
  do {
    digits[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && at > 0);
  screen::WriteTextAttr(kCountRow, kCountCol, {digits + at, sizeof digits - at}, screen::Screen().AttrHigh);
}

void Store(char ch) {
  ++store.CaptureCount;
  ShowCount();
  store.CaptureBuffer[store.CaptureCount - 1] = ch;
}

}  // namespace

CaptureStore& Capture() { return store; }

void ResetCapture() { store.CaptureCount = 0; }

void CaptureChar(char ch) {
  if (!core::Flags().BufferOn) return;
  if (store.CaptureCount < kCaptureSize) {
    Store(ch);
    return;
  }
  // Full: the buffer goes to its file and starts again with this character,
  // so nothing that arrived is lost.
  if (store.CaptureCount == kCaptureSize) ++store.CaptureCount;
  if (AutoSaveCapture()) {
    store.CaptureCount = 0;
    screen::WriteTextAttr(kCountRow, kCountCol, "      ", screen::Screen().AttrHigh);
    Store(ch);
  } else {
    ToggleCapture();
  }
}

bool AutoSaveCapture() {
  namespace dos = pc::dos;
  core::ReadClock();
  const std::string_view clock = core::Flags().ClockText;
  std::string name = "MSG";
  name += clock.substr(0, 2);
  name += clock.substr(3, 2);
  name += ".BUF";
  dos::TextFile file;
  if (dos::create_text(file, name) != dos::Error::None) return false;

  bool ok = true;
  const std::uint16_t stored = store.CaptureCount < kCaptureSize ? store.CaptureCount : kCaptureSize;
  std::string line;
  for (std::uint16_t i = 0; i < stored && ok; ++i) {
    const char c = store.CaptureBuffer[i];
    if (c == '\r') {
      ok = dos::write_line(file, line) == dos::Error::None;
      line.clear();
    } else if (line.size() < kLineMax) {
      line += c;
    }
  }
  // The partial last line is kept too, before the closing blank line.
  if (ok && !line.empty()) ok = dos::write_line(file, line) == dos::Error::None;
  if (ok) ok = dos::write_line(file, " ") == dos::Error::None;
  const bool closed = dos::close_text(file) == dos::Error::None;
  return ok && closed;
}

void ToggleCapture() {
  auto& flags = core::Flags();
  flags.BufferOn = !flags.BufferOn;
  const auto& s = screen::Screen();
  screen::WriteAttrs(20, 1, flags.BufferOn ? s.AttrStatusOn : s.AttrNormal, 8);
}

}  // namespace capture
