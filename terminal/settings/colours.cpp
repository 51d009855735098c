// Colours: the attribute set derived from four colour numbers, and Alt-G,
// which lets the operator step through them and repaints in the new ones.
#include "terminal/settings/colours.h"

#include <cstdio>

#include "pc/console.h"
#include "pc/machine.h"
#include "terminal/core/images.h"
#include "terminal/screen/line_input.h"
#include "terminal/screen/screen.h"

namespace settings {

namespace {

constexpr std::uint8_t kNoBlink = 0x7F;
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF10 = 68;
constexpr std::uint8_t kFullBlock = 0xDB;

std::uint8_t Attr(int back, int fore) { return static_cast<std::uint8_t>((back * 16 + fore) & kNoBlink); }

int Step(int value, int highest) { return value + 1 > highest ? 0 : value + 1; }

// A frame with the colour inside it, and the number above it.
struct Sample {
  int left;
  const char* title;
  int ColourNumbers::*number;
  int numberColumn;
};

constexpr Sample kSamples[] = {
    {1, "Lo Fore", &ColourNumbers::lowFore, 5},
    {20, "Lo Back", &ColourNumbers::lowBack, 25},
    {40, "Hi Fore", &ColourNumbers::highFore, 45},
    {60, "HI Back", &ColourNumbers::highBack, 65},
};

void DrawChoice(const ColourNumbers& c) {
  auto& crt = pc::this_pc().crt();
  const std::uint8_t normal = screen::Screen().AttrNormal;
  for (const Sample& s : kSamples) {
    screen::DrawFrame(8, s.left, 16, s.left + 10, s.title, normal);
    screen::FillBlock(9, s.left + 1, 15, s.left + 9, kFullBlock, static_cast<std::uint8_t>(c.*s.number));
  }
  screen::WriteText(20, 8, "F1 - Toggle Low Int Foreground        F3 - Toggle Hi  Int Foreground");
  screen::WriteText(21, 8, "F2 - Toggle Low Int Background        F4 - Toggle Hi  Int Background");
  screen::WriteText(23, 8, "                 F10 - When All Colors are correct");
  crt.window(1, 1, screen::kColumns, screen::kRows);
  for (const Sample& s : kSamples) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d", c.*s.number);
    crt.gotoxy(s.numberColumn, 6);
    crt.write(number);
  }
}

void RemapScreen(const AttributeSet& from, const AttributeSet& to) {
  std::uint8_t cells[screen::kScreenBytes];
  screen::MoveFromVideo(0, cells, screen::kScreenBytes);
  RemapCells(cells, screen::kScreenBytes / 2, from, to);
  screen::MoveToVideo(cells, 0, screen::kScreenBytes);
}

}  // namespace

ColourNumbers CurrentColours() {
  const auto& s = screen::Screen();
  return {s.AttrNormal & 0x0F, s.AttrNormal >> 4, s.AttrHigh & 0x0F, s.AttrHigh >> 4};
}

AttributeSet CurrentAttributes() {
  const auto& s = screen::Screen();
  return {s.AttrNormal, s.AttrHigh, s.AttrReverse, s.AttrHighReverse};
}

void ApplyColours(const ColourNumbers& c) {
  auto& s = screen::Screen();
  s.AttrNormal = Attr(c.lowBack, c.lowFore);
  s.AttrHigh = Attr(c.highBack, c.highFore);
  s.AttrStatusOn = Attr(c.lowFore, c.lowBack);
  s.AttrHighReverse = Attr(c.highFore, c.highBack);
  s.AttrReverse = s.AttrStatusOn;
  pc::this_pc().crt().set_text_attr(s.AttrNormal);
}

void RemapCells(std::uint8_t* cells, std::size_t cellCount, const AttributeSet& from, const AttributeSet& to) {
  for (std::size_t i = 0; i < cellCount; ++i) {
    std::uint8_t& a = cells[2 * i + 1];
    if (a == from.normal) a = to.normal;
    if (a == from.high) a = to.high;
    if (a == from.reverse) a = to.reverse;
    if (a == from.highReverse) a = to.highReverse;
  }
}

void ChangeColours() {
  auto& crt = pc::this_pc().crt();
  const AttributeSet old = CurrentAttributes();
  ColourNumbers c = CurrentColours();

  screen::CursorOff();
  screen::OpenWindow(0, 0, 0, 0, "", old.normal);
  crt.window(1, 1, screen::kColumns, screen::kRows);
  crt.clrscr();
  screen::WriteTextAttr(1, 12, "C H A N G E   P R O G R A M    A T T R I B U T E S", old.high);
  for (;;) {
    DrawChoice(c);
    const std::uint8_t key = screen::ReadCommandKey({kF1, kF2, kF3, kF4, kF10});
    if (key == kF10) break;
    if (key == kF1) c.lowFore = Step(c.lowFore, 15);
    if (key == kF2) c.lowBack = Step(c.lowBack, 7);
    if (key == kF3) c.highFore = Step(c.highFore, 15);
    if (key == kF4) c.highBack = Step(c.highBack, 7);
  }

  crt.window(1, 1, screen::kColumns, screen::kRows);
  crt.clrscr();
  screen::WriteText(13, 20, "Save these changes Y/N ");
  if (screen::IsYes(screen::ReadYesNo())) {
    ApplyColours(c);
    RemapCells(core::HelpImage().cells, screen::kScreenBytes / 2, old, CurrentAttributes());
  }
  screen::CloseWindow();
  RemapScreen(old, CurrentAttributes());
  screen::CursorOn();
}

}  // namespace settings
