#pragma once
// The real ravlin in a pty receiving pictures from its built-in simulator,
// which sends PNG pictures of the test's own: the steps of a FAX (Ctrl-F7)
// and an SSTV (Alt-F7) reception under the series ABCDE without printing,
// and whole runs that leave the first received file in a directory for the
// other programs of the suite.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/display/image.h"
#include "tests/harness/program_in_pty.h"
#include "tnc/grey_image.h"

namespace reception_test {

inline constexpr char kFirstFax[] = "ABCDE000.FAX";
inline constexpr char kFirstMtv[] = "ABCDE000.MTV";

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// A grey picture with a value for each pixel.
host::display::Image GreyPicture(int width, int height, const std::function<std::uint8_t(int x, int y)>& grey);
// Writes it as the simulator's only picture, in a folder of its own.
void WritePicture(const host::display::Image& picture, const std::filesystem::path& folder);

// ravlin's options for receiving with no window: its simulator sends the
// PNGs of `pictures`.
std::vector<std::string> ReceivingOptions(const std::filesystem::path& pictures);

// Ctrl-F7 on a KQZ 4410, series ABCDE, no printing; the starting name shown.
std::string StartFax(terminal_test::ProgramInPty& p);
// Alt-F7 at 8 or 4 levels ('8' or '4'), series ABCDE.
void StartSstv(terminal_test::ProgramInPty& p, char levels);

// Reads the program's output until the PNG at `png` (the host's image of a
// finished picture) is there whole, or the time is up.
bool WaitForPicture(terminal_test::ProgramInPty& p, const std::filesystem::path& png,
                    std::chrono::seconds timeout = std::chrono::seconds(90));

// ESC out of a reception under way, Alt-Q out of the terminal.
void LeaveReceptionAndQuit(terminal_test::ProgramInPty& p);

// Whole runs in `station`: ravlin receives the picture, spools it to the
// first file of the series (kFirstFax, kFirstMtv) and ends.
void ReceiveFax(const host::display::Image& picture, const std::filesystem::path& station);
void ReceiveSstv(const host::display::Image& picture, char levels, const std::filesystem::path& station);

// The same with radio audio: the in-program TNC demodulates the recording.
void ReceiveRadioFax(const std::filesystem::path& recording, const std::filesystem::path& station);
void ReceiveRadioSstv(const std::filesystem::path& recording, char levels, const std::filesystem::path& station);

// A weather chart of 1809 pixels a line (IOC 576) with `rows` rows, and a
// recording of it sent at 120 lines a minute (start tone, phasing, stop
// tone) at `rate`, written as FLAC to `path`.
tnc::GreyImage WriteFaxRecording(const std::filesystem::path& path, int rows, int rate);
// A grey test card of the SSTV mode's size sent in that mode ("Robot 36"),
// written as FLAC at 11025 Hz to `path`.
tnc::GreyImage WriteSstvRecording(const std::filesystem::path& path, std::string_view mode_name);

}  // namespace reception_test
