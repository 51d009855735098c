// The line status window: the modem lines are repainted whenever the
// interrupt handler has seen them change, until a key; C clears the counters.
#include "terminal/serial/line_status.h"

#include <string>

#include "pc/console.h"
#include "pc/machine.h"
#include "terminal/screen/line_input.h"
#include "terminal/screen/screen.h"
#include "terminal/serial/serial.h"

namespace serial {

namespace {

constexpr std::uint8_t kCts = 0x10, kDsr = 0x20, kCd = 0x80;
constexpr int kLineColumn = 31;
constexpr int kCtsRow = 12, kRtsRow = 13, kDsrRow = 14, kCdRow = 15;

void ShowLine(int row, bool on) { screen::WriteText(row, kLineColumn, on ? "ON " : "OFF"); }

void DrawWindow() {
  auto& crt = pc::this_pc().crt();
  const SerialDriver& d = Serial();
  screen::OpenWindow(22, 8, 58, 18, " RS232 STATUS ", screen::Screen().AttrNormal);
  crt.writeln();
  crt.writeln("     CABLE             ERRORS");
  crt.writeln("  ----------       -------------");
  crt.writeln("  CTS :            FRAME   : " + std::to_string(d.errors.framing));
  crt.writeln("  RTS :            PARITY  : " + std::to_string(d.errors.parity));
  crt.writeln("  DSR :            OVERRUN : " + std::to_string(d.errors.overrun));
  crt.writeln("  CD  : ");
  crt.writeln();
  crt.write("          COMPORT : " + std::to_string(d.driver.port));
}

}  // namespace

void ShowLineStatus() {
  auto& pc = pc::this_pc();
  SerialDriver& d = Serial();
  screen::CursorOff();
  // Never a value the handler stores here, so the first look always paints.
  int shown = 0x100;
  DrawWindow();
  for (;;) {
    pc.service();  // a modem-status interrupt updates the byte
    if (d.lastModemStatus != shown) {
      const std::uint8_t msr = d.lastModemStatus;
      ShowLine(kCtsRow, msr & kCts);
      ShowLine(kRtsRow, d.ReceiveOpen);
      ShowLine(kDsrRow, msr & kDsr);
      ShowLine(kCdRow, msr & kCd);
      shown = msr;
    }
    if (pc.crt().keypressed()) break;
    pc.idle();
  }
  const screen::MenuKey key = screen::ReadMenuKey();
  if (key.ch == 'c' || key.ch == 'C') d.errors = LineErrorCounters{};
  screen::CloseWindow();
  screen::CursorOn();
}

}  // namespace serial
