/*
 * Draws the transfer screen and keeps its figures current. open_transfer_windows lays out three
 * windows and prints the fixed labels and file texts, so set_transfer_texts has to come first. The
 * other functions then overwrite single fields at fixed screen positions with values from the
 * shared TransferState, except show_info, which writes through the information window's pointer.
 */
#include "xfer/link/transfer_screen.h"

#include <cstdio>
#include <string>

#include "winlib/screen.h"
#include "winlib/window.h"
#include "xfer/link/transfer_state.h"
#include "xfer/shell/station_config.h"
#include "xfer/shell/ui.h"

namespace xfer {

namespace {

constexpr std::uint8_t kFrameAttr = 0x0F, kInfoFrameAttr = 0x70;
constexpr int kBlankFrame = 1, kDoubleFrame = 2;
constexpr int kLabelCol = 42, kValueCol = 57, kProgressRow = 6;
constexpr char kDoubleLine = static_cast<char>(0xCD);

// Indexed by the XferState value, so the order must follow the enum. The padding lets a short name
// wipe out a longer one: "Idle" leaves nothing of "Receive Waiting" behind.
constexpr const char* kStateNames[kStateCount] = {
    "Idle               ", "Sending Sync       ", "Send Header        ", "Sending Data       ",
    "Sending End Data   ", "Send End Transfer  ", "Receive Waiting    ", "Receiving Data     ",
    "Aborting Transfer  ", "Cancel Waiting     ", "Cancel Received    ",
};

void put(int row, int col, const char* text) { winlib::screen_put_text(row, col, text, 0); }

// format has to suit T, since the two are only brought together here; text beyond 23 characters is
// cut.
template <typename T>
void put_value(int row, const char* format, T value) {
  char text[24];
  std::snprintf(text, sizeof text, format, value);
  put(row, kValueCol, text);
}

}  // namespace

// A number beyond the table gives an empty text instead of reading past its end.
const char* state_name(std::uint16_t state) { return state < kStateCount ? kStateNames[state] : ""; }

void open_transfer_windows(const char* title, int title_col) {
  TransferState& t = xfer();
  const StationConfig& c = config();
  t.left = winlib::window_open(1, 1, 12, 39, kBlankFrame, kFrameAttr, c.status);
  winlib::screen_put_text_attr(1, title_col, title, c.rx_data, 0);
  t.right = open_window(1, 40, 12, 80, kDoubleFrame, kFrameAttr, c.status, " AUTO XFER ");
  put(2, kLabelCol, "Filename     : ");
  put(3, kLabelCol, "File size    : ");
  put(4, kLabelCol, "Total Blocks : ");
  // 39 cells from column 41 reach column 79, leaving the frame at columns 40 and 80 whole.
  winlib::screen_fill_char(5, 41, kDoubleLine, 39, 0);
  put(6, kLabelCol, "Blocks in    : ");
  put(7, kLabelCol, "Bytes in     : ");
  put(8, kLabelCol, "Blocks out   : ");
  put(9, kLabelCol, "Bytes out    : ");
  winlib::screen_fill_char(10, 41, kDoubleLine, 39, 0);
  put(11, kLabelCol, "Pgm  Status  : ");
  put_clipped(2, kValueCol, t.name_text);
  put_clipped(3, kValueCol, t.size_text);
  put_clipped(4, kValueCol, t.blocks_text);
  t.info = open_window(13, 1, 25, 80, kBlankFrame, kInfoFrameAttr, c.rx_data, " XFER INFORMATION AREA ");
}

void close_transfer_windows() {
  TransferState& t = xfer();
  winlib::window_close(t.info);
  winlib::window_close(t.right);
  winlib::window_close(t.left);
  t.info = t.right = t.left = nullptr;
}

void show_counts_in() {
  const TransferState& t = xfer();
  put_value(6, "%u", static_cast<unsigned>(t.blocks_in));
  put_value(7, "%ld", static_cast<long>(t.bytes_in));
}

void show_counts_out() {
  const TransferState& t = xfer();
  put_value(8, "%d", static_cast<int>(t.blocks_out));
  put_value(9, "%ld", static_cast<long>(t.bytes_out));
}

void refresh_status() {
  show_counts_in();
  show_counts_out();
  put(11, kValueCol, state_name(xfer().xfer_state));
}

void show_progress(const char* text, int col, const char* count_format, int count) {
  put(kProgressRow, 2, text);
  char blocks[24];
  std::snprintf(blocks, sizeof blocks, count_format, count);
  put(kProgressRow, col, blocks);
}

// 37 cells from column 2 end at column 38, inside the frame at columns 1 and 39.
void blank_progress() { winlib::screen_fill_char(kProgressRow, 2, ' ', 37, 0); }

// Uses the state name's cell, so the next refresh_status overwrites it.
void show_program_status(const char* text) { put(11, kValueCol, text); }

void show_info(std::string_view text) {
  winlib::TextWindow* w = xfer().info;
  for (char c : text) winlib::window_put_char(w, c, 0);
}

}  // namespace xfer
