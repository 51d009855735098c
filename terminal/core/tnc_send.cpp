#include "terminal/core/tnc_send.h"

#include "pc/console.h"
#include "pc/machine.h"
#include "terminal/core/terminal_state.h"
#include "terminal/serial/serial.h"

namespace core {

namespace {

// The console window and cursor a path writes in, across a send.
template <typename Send>
void KeepingConsoleWindow(Send send) {
  auto& crt = pc::this_pc().crt();
  const int left = crt.window_left(), top = crt.window_top();
  const int right = crt.window_right(), bottom = crt.window_bottom();
  const std::uint16_t cursor = GetCursorWord();
  send();
  crt.window(left, top, right, bottom);
  SetCursorWord(cursor);
}

}  // namespace

void SendWatched(std::uint8_t b) {
  KeepingConsoleWindow([b] { serial::SendByteToTnc(b); });
}

void SendByte(std::uint8_t b) {
  KeepingConsoleWindow([b] { serial::TxSendByte(b); });
}

void SendText(std::string_view s) {
  KeepingConsoleWindow([s] { serial::TxSendString(s); });
}

void AskOperator() { KeepingConsoleWindow([] { serial::OperatorInterrupt(); }); }

}  // namespace core
