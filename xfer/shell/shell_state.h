#pragma once
// The transfer program's state between transfers: the connection, the lines
// being received and typed, the directories and the three windows of the
// main screen. One per program run (per thread, so tests can run two).
#include <cstdint>
#include <string>

#include "winlib/window.h"

namespace xfer {

inline constexpr char kProgramTitle[] = " DORANEX D1.5 ";
inline constexpr unsigned kRingSize = 5120;
inline constexpr std::size_t kCallMax = 9;
inline constexpr std::size_t kReceivedLineMax = 241;
inline constexpr std::size_t kTypedLineMax = 251;
inline constexpr std::size_t kPathMax = 80;
inline constexpr std::size_t kPictureBufferBytes = 16385;

enum OfferState : std::uint16_t {
  kNoConnection = 0,
  kNothingOffered = 1,
  kFileOffered = 2,
  kPictureOffered = 4,
};

struct ShellState {
  std::uint16_t connected = 0;
  std::string remote_call;   // the connected call without SSID or path
  std::string connect_text;  // the call as the connect message had it
  std::uint16_t offer_state = kNoConnection;
  std::uint16_t exit_requested = 0;

  char received_line[kReceivedLineMax + 1] = {};
  std::uint16_t received_count = 0;
  char typed_line[kTypedLineMax + 1] = {};
  std::uint16_t typed_count = 0;

  char display_type = 'C';  // V, E, C or H
  std::string start_dir, current_dir;
  std::uint8_t start_drive = 0, drive_count = 0;
  std::uint8_t start_attr = 0x07;
  // Keeps the text screen while a picture is shown; none when the heap had
  // no room at start-up, and then no picture is shown.
  std::uint8_t* picture_buffer = nullptr;

  winlib::TextWindow* receive_window = nullptr;
  winlib::TextWindow* status_window = nullptr;
  winlib::TextWindow* send_window = nullptr;
};

ShellState& shell();
void reset_shell();

// The own call sign from the configuration.
std::string own_call();

// Reads the current directory (drive and path, cut to 80) into current_dir.
void read_current_dir();

}  // namespace xfer
