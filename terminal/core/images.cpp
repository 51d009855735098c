#include "terminal/core/images.h"

#include <string_view>

namespace core {

namespace {

thread_local ScreenImage logo;
thread_local ScreenImage help;

constexpr std::uint8_t kDim = 0x07, kBright = 0x0F;

void Put(ScreenImage& image, int row, int col, std::uint8_t ch, std::uint8_t attr = kDim) {
  const int at = ((row - 1) * screen::kColumns + (col - 1)) * 2;
  image.cells[at] = ch;
  image.cells[at + 1] = attr;
}

void Text(ScreenImage& image, int row, int col, std::string_view text, std::uint8_t attr = kDim) {
  for (char c : text) Put(image, row, col++, static_cast<std::uint8_t>(c), attr);
}

void Run(ScreenImage& image, int row, int first, int last, std::uint8_t ch) {
  for (int col = first; col <= last; ++col) Put(image, row, col, ch);
}

void Blank(ScreenImage& image) {
  for (int i = 0; i < screen::kScreenBytes; i += 2) {
    image.cells[i] = ' ';
    image.cells[i + 1] = kDim;
  }
}

// The program's name, ten rows high, drawn with the light shade.
constexpr const char* kBigName[10] = {
    "#########     ######    ##      ##  ##          ######  ###     ##",
    "##      ##   ##    ##   ##      ##  ##            ##    ####    ##",
    "##      ##  ##      ##  ##      ##  ##            ##    ## ##   ##",
    "##      ##  ##      ##  ##      ##  ##            ##    ##  ##  ##",
    "#########   ##########   ##    ##   ##            ##    ##   ## ##",
    "##   ##     ##      ##   ##    ##   ##            ##    ##    ####",
    "##    ##    ##      ##    ##  ##    ##            ##    ##     ###",
    "##     ##   ##      ##    ##  ##    ##            ##    ##      ##",
    "##      ##  ##      ##     ####     ##########    ##    ##      ##",
    "##      ##  ##      ##      ##      ##########  ######  ##      ##",
};

void BuildLogo() {
  Blank(logo);
  constexpr int kLeft = 8;
  for (int r = 0; r < 10; ++r) {
    const std::string_view line = kBigName[r];
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '#') Put(logo, r + 1, kLeft + static_cast<int>(i), 0xB0, kDim);
    }
  }
  constexpr std::string_view kLine1 = "RAVLIN 3.0  -  Terminal for the multi-mode TNC";
  constexpr std::string_view kLine2 = "Packet  *  SSTV  *  FAX  *  Automatic binary file transfer";
  Text(logo, 12, 41 - static_cast<int>(kLine1.size()) / 2, kLine1, kBright);
  Text(logo, 13, 41 - static_cast<int>(kLine2.size()) / 2, kLine2, kBright);
  Text(logo, 25, 29, "Hit any key to start", kBright);
}

struct HelpRow {
  std::string_view left, right;
};

constexpr HelpRow kHelpRows[] = {
    {"  F1  - Sends control C to TNC.", " CF9  - Send config file to TNC."},
    {"  F2  - Sends converse command.", "  F10 - Display a directory."},
    {"  F3  - Change baud rate/comm port.", " CF10 \xC4 Save current pgm configuration"},
    {"  F4  - Toggle buffer on/off.", " Alt 'A' - Toggle connect alarm."},
    {" CF4  - Clear buffer to 0.", " Alt 'B' - Binary file transfer."},
    {" SF4  - Save buffer to disk.", " Alt 'C' - Toggle rx char highlite."},
    {" AF4  - Display buffer on screen.", " Alt 'D' - Change Drive/Directory."},
    {"  F5  - Send ASCII file from disk.", " Alt 'F' - Edit Function Buffers."},
    {" CF5  - Delete file on disk.", " Alt '#' - Send Function Buffer."},
    {" SF5  - Display file from disk.", " Alt 'G' - Change screen colors."},
    {" AF5  - Receive file straight to disk.", " Alt 'H' - Display this screen."},
    {" CF6  - Send TV/FAX file to tnc.", " Alt 'M' - Toggle monitor filter."},
    {" AF7  - Go to Auto TV mode.", " Alt 'P' - Toggle printer on/off."},
    {" CF7  - Go to Auto Fax mode.", " Alt 'S' - Toggle Snow checking."},
    {"  F8  - Toggle type ahead buffer.", " Alt 'T' - Toggle Disconnect timer."},
    {" CF8  - Clear type ahead buffer.", " Cntrl End - Repeat last tx packet."},
    {" AF8  - Send type ahead buffer.", " Esc     - Clear Receive Screen."},
    {"  F9  - Pageback receive text.", " Alt 'Q' - Exit this program to DOS."},
};

void BuildHelp() {
  Blank(help);
  // The title box, its bottom corners standing in the frame's top line.
  Put(help, 1, 33, 0xC9);
  Run(help, 1, 34, 46, 0xCD);
  Put(help, 1, 47, 0xBB);
  Text(help, 2, 33, "\xBA RAVLIN HELP \xBA");
  Put(help, 3, 1, 0xC9);
  Run(help, 3, 2, 79, 0xCD);
  Put(help, 3, 33, 0xCA);
  Put(help, 3, 47, 0xCA);
  Put(help, 3, 80, 0xBB);
  for (int row = 4; row <= 24; ++row) {
    Put(help, row, 1, 0xBA);
    Put(help, row, 80, 0xBA);
  }

  Text(help, 4, 16, "'A'\xCD ALT key. 'C'\xCD CONTROL key. 'S'\xCD SHIFT key.");
  for (int col : {17, 31, 49}) Put(help, 4, col, help.cells[((4 - 1) * 80 + col - 1) * 2], kBright);

  Put(help, 5, 1, 0xC7);
  Run(help, 5, 2, 79, 0xC4);
  Put(help, 5, 41, 0xC2);
  Put(help, 5, 80, 0xB6);

  int row = 6;
  for (const HelpRow& entry : kHelpRows) {
    Text(help, row, 2, entry.left);
    Put(help, row, 41, 0xB3);
    Text(help, row, 42, entry.right);
    const char key = entry.left[1];
    if (key == 'C' || key == 'S' || key == 'A') Put(help, row, 3, static_cast<std::uint8_t>(key), kBright);
    if (entry.right.starts_with(" Alt '")) Put(help, row, 48, static_cast<std::uint8_t>(entry.right[6]), kBright);
    if (entry.right.starts_with(" CF")) Put(help, row, 43, 'C', kBright);
    ++row;
  }
  Put(help, 24, 41, 0xB3);

  Put(help, 25, 1, 0xC8);
  Run(help, 25, 2, 79, 0xCD);
  Put(help, 25, 41, 0xCF);
  Put(help, 25, 80, 0xBC);
}

void Remap(ScreenImage& image) {
  const auto& s = screen::Screen();
  for (int i = 1; i < screen::kScreenBytes; i += 2) {
    std::uint8_t& a = image.cells[i];
    if (a == 0x07) a = s.AttrNormal;
    else if (a == 0x0F) a = s.AttrHigh;
    else if (a == 0x70) a = s.AttrStatusOn;
    else if (a == 0xF0) a = s.AttrHighReverse;
  }
}

}  // namespace

ScreenImage& LogoImage() { return logo; }
ScreenImage& HelpImage() { return help; }

void BuildImages() {
  BuildLogo();
  BuildHelp();
}

void RemapImages() {
  Remap(logo);
  Remap(help);
}

}  // namespace core
