#pragma once
// The transfer screen: a left window with the title and the progress line
// (row 6), the right window with the file's texts and the running counts,
// and the information window below for the protocol's messages.
#include <cstdint>
#include <string_view>

namespace xfer {

// title goes at row 1, column title_col, in RX_DATA.
void open_transfer_windows(const char* title, int title_col);
void close_transfer_windows();

// Counts and the state's name.
void refresh_status();
void show_counts_out();  // blocks and bytes out
void show_counts_in();   // blocks and bytes in, as the picture receiver writes them
// The progress line of the left window.
void show_progress(const char* text, int col, const char* count_format, int count);
void blank_progress();
// The state name's place, for "Returning to CONV".
void show_program_status(const char* text);

// Text into the information window, no cursor.
void show_info(std::string_view text);

// The name shown for a state, padded to 19.
const char* state_name(std::uint16_t state);

}  // namespace xfer
