#pragma once
// The configuration screens: the summary (F3, or at start-up without a
// file), communications, colours, and the transfer flags and directories.
// Every change applies to the record in memory at once; only S in the
// summary writes DORANEX.CFG.
#include <cstdint>

namespace xfer {

void config_screen();
void comm_screen();
void colour_screen();
void xfer_menu();
void flags_screen();
void directories_screen();

// The rates the communications screen steps through.
inline constexpr unsigned kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200};
// The colour steps: the foreground (low 4 bits) and the background (bits 4
// to 6, clearing blink), each wrapping round.
std::uint8_t next_foreground(std::uint8_t attr);
std::uint8_t next_background(std::uint8_t attr);
// A trailing backslash goes, except after a drive's colon.
void trim_directory(char* path);

}  // namespace xfer
