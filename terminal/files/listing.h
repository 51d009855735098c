#pragma once
// The drive and directory the programs work in, the sorted listing of its
// files and the highlight-bar picker that every file command takes its name
// from. The viewer links this unit too, so it keeps to its own record and
// the screen unit.
#include <cstdint>
#include <string>

#include "terminal/screen/pstring.h"

namespace files {

using screen::PString;

constexpr int kMaxListed = 101;

struct ListedFile {
  PString<12> Name;  // as DOS reports it: upper case, with the dot
  std::int32_t Size = 0;
};

// The terminal asks for a mask and leaves the new drive's directory unshown;
// the viewer always lists "*.*" and shows the new drive's directory at once.
enum class ListingStyle : std::uint8_t { Terminal, Viewer };

struct Listing {
  ListingStyle style = ListingStyle::Terminal;
  PString<80> CurrentDir;
  char CurrentDrive = 'C';
  ListedFile DirList[kMaxListed];
  std::int16_t DirCount = 0;
  PString<80> LastMask;
  bool ReuseMask = false;
  char FilePurpose = ' ';  // 'D' display, 'K' delete, 'S' send
  bool PickerAborted = false;
};

// This program's record (one per program thread).
Listing& Files();
// Program start: a fresh record in the given style, the current drive and its
// directory from DOS.
void ListingInit(ListingStyle style);

char GetCurrentDrive();
void SelectDrive(char letter);
// The current directory of the current drive, as "C:\PATH".
std::string DosCurrentPath();

void ShowDriveDirLine();
void ChangeDriveDir();
// Fills DirList from the current directory and draws it in the console
// window, which the caller has set to the whole screen.
void ListDirectory();
void ShowFreeSpace();
// The caller has opened a full-screen window and closes it afterwards.
// Empty when nothing was chosen (Ctrl-A, or Enter on an empty list).
std::string FilePicker(char purpose);

// The highlight bar over entry idx (1-based) of the listing: 14 cells from
// one cell before the name, five names to a row from row 3.
constexpr int kBarCells = 14;
constexpr int BarRow(int idx) { return (idx - 1) / 5 + 3; }
constexpr int BarCol(int idx) { return ((idx - 1) % 5) * 16 + 1; }
// The entry an arrow key (its scan code) moves the bar to: within the row
// and the listing, never above the first row; other keys leave it.
int MovedSelection(int idx, std::uint8_t scan);

}  // namespace files
