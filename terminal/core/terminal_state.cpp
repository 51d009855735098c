#include "terminal/core/terminal_state.h"

#include "pc/console.h"
#include "pc/machine.h"
#include "terminal/screen/screen.h"

namespace core {

namespace {
constinit thread_local Terminal terminal;
constinit thread_local Status status;
}  // namespace

Terminal& Term() { return terminal; }
Status& Flags() { return status; }

void ResetTerminalState() {
  terminal = Terminal{};
  status = Status{};
}

std::uint16_t GetCursorWord() {
  const pc::CursorPos p = pc::this_pc().video().cursor(0);
  return static_cast<std::uint16_t>((p.row << 8) | p.col);
}

void SetCursorWord(std::uint16_t word) {
  pc::this_pc().video().set_cursor(0, {static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)});
}

void StoreHistorySlot(std::string_view text) {
  terminal.ReceiveHistory[terminal.historyNext].assign(text);
  terminal.historyNext = static_cast<std::uint8_t>((terminal.historyNext + 1) % kHistorySlots);
}

void SelectReceiveWindow() {
  pc::this_pc().crt().window(1, kReceiveTop, screen::kColumns, kReceiveBottom);
  SetCursorWord(terminal.ReceiveCursor);
}

void SelectInputWindow() { pc::this_pc().crt().window(1, kInputTop, screen::kColumns, kInputBottom); }

void ClearReceiveWindow() {
  auto& pc = pc::this_pc();
  pc.video().scroll_up(0, screen::Screen().AttrHigh, kReceiveTop - 1, 0, kReceiveBottom - 1, screen::kColumns - 1);
  pc.crt().window(1, kReceiveTop, screen::kColumns, kReceiveBottom);
  pc.crt().gotoxy(1, 1);
  terminal.ReceiveCursor = 0;
}

void OpenFullScreen() {
  screen::OpenWindow(0, 0, 0, 0, "", screen::Screen().AttrNormal);
  pc::this_pc().crt().clrscr();
}

namespace {

// Once a minute: kept out of the check every turn makes.
[[gnu::noinline]] void NewMinute(pc::Micros tod) {
  const long long minutes = tod / 60'000'000LL;
  status.clockMinuteStart = minutes * 60'000'000LL;
  status.clockMinuteEnd = status.clockMinuteStart + 60'000'000LL;
  status.hour = static_cast<std::uint8_t>((minutes / 60) % 24);
  status.minute = static_cast<std::uint8_t>(minutes % 60);
  const char text[5] = {static_cast<char>('0' + status.hour / 10), static_cast<char>('0' + status.hour % 10), ':',
                        static_cast<char>('0' + status.minute / 10), static_cast<char>('0' + status.minute % 10)};
  status.ClockText.assign({text, 5});
}

}  // namespace

void ReadClock() {
  const pc::Micros tod = pc::this_pc().time_of_day();
  if (tod < status.clockMinuteStart || tod >= status.clockMinuteEnd) NewMinute(tod);  // it changes once a minute
}

void RestartDeadline() {
  auto& flags = Flags();
  ReadClock();
  int minute = flags.minute + 4;
  int hour = flags.hour;
  if (minute > 59) {
    minute -= 60;
    ++hour;
    if (hour > 23) hour -= 24;
  }
  flags.deadlineHour = static_cast<std::uint8_t>(hour);
  flags.deadlineMinute = static_cast<std::uint8_t>(minute);
}

}  // namespace core
