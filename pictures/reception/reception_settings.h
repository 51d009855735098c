#pragma once
// The settings of a picture reception run, the spool file of a FAX picture
// and the naming of spooled pictures. One set per program thread; the level
// count keeps its value from one run to the next.
#include <cstdint>
#include <optional>

#include "pc/dos/kernel.h"
#include "terminal/screen/pstring.h"

namespace reception {

using screen::PString;

struct ReceptionSettings {
  PString<8> PictureMode{"FAX"};
  PString<65> ModeCommand{"mode fx"};
  PString<65> OtherTncCommand{"FAX"};
  PString<6> SpoolExtension{".FAX"};
  std::uint8_t LevelCount = 4;
  bool TncFullSupport = false;
  PString<5> SeriesName;
  std::uint16_t SeriesNumber = 0;
  PString<15> SpoolFileName;
  bool SpoolOn = false;
  bool PrintOn = false;
  bool ExitRequested = false;
  std::optional<pc::dos::Handle> spoolFile;  // the open FAX spool file
  std::uint8_t textMode = 3;                 // BIOS text mode GraphicsOff returns to
};

ReceptionSettings& Reception();

// The mode word selects the command, the extension and the receiver by its
// first letter: "F" FAX, "M" SSTV.
void SelectPictureMode(std::string_view modeWord);
bool FaxMode();

// SpoolFileName := SeriesName, SeriesNumber in at least 3 digits (leading
// zeros) and SpoolExtension, cut to 15 characters: WX007.FAX.
void BuildSpoolName();

// Moves SeriesNumber on past every number whose spool file exists already,
// so that a run never overwrites the pictures of an earlier one with the
// same series name.
void SkipExistingSpoolFiles();

// Creates SpoolFileName empty for writing; false when DOS refuses.
bool CreateSpoolFile();
// Closes the FAX spool file if one is open.
void CloseSpoolFile();

// A spooled picture is complete: the host keeps a PNG of it beside the file.
void AnnouncePicture();

}  // namespace reception
