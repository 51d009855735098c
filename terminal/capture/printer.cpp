#include "terminal/capture/printer.h"

#include <string>

#include "pc/console.h"
#include "pc/machine.h"
#include "pc/dos/text_file.h"
#include "pictures/printing/pc_printer.h"
#include "terminal/core/terminal_state.h"
#include "terminal/screen/screen.h"

namespace capture {

namespace {

using pictures::PrinterReady;

constexpr char kNotReady[] = "**** Printer Not Ready ***";

constinit thread_local pc::dos::TextFile lpt;

bool Print(std::string_view text) { return pc::dos::write_text(lpt, text) == pc::dos::Error::None; }

void PaintField() {
  const auto& s = screen::Screen();
  screen::WriteAttrs(20, 25, core::Flags().PrinterOn ? s.AttrStatusOn : s.AttrNormal, 5);
}

void ReportNotReady() {
  core::SelectReceiveWindow();
  pc::this_pc().crt().writeln(kNotReady);
  core::Term().ReceiveCursor = core::GetCursorWord();
}

}  // namespace

void PrinterOpen() {
  if (!pc::dos::is_open(lpt)) pc::dos::create_text(lpt, "LPT1");
}

void TogglePrinter() {
  auto& flags = core::Flags();
  flags.PrinterOn = !flags.PrinterOn;
  if (flags.PrinterOn && !PrinterReady()) {
    ReportNotReady();
    flags.PrinterOn = false;
  }
  PaintField();
}

void PrinterEchoChar(char ch) {
  if (!core::Flags().PrinterOn || !PrinterReady()) return;
  if (ch == '\n') return;
  const std::string text = ch == '\r' ? std::string("\r\r\n") : std::string(1, ch);
  if (!Print(text)) {
    // DOS could not take it: the echo goes off instead of stopping the program.
    core::Flags().PrinterOn = false;
    PaintField();
    pc::this_pc().crt().writeln(kNotReady);
  }
}

bool PrinterEchoLine(std::string_view text) {
  return pc::dos::write_line(lpt, text) == pc::dos::Error::None;
}

}  // namespace capture
