#include <cstring>

#include "winlib/line_edit.h"
#include "winlib/screen.h"
#include "winlib/serial_port.h"
#include "xfer/link/link.h"
#include "xfer/shell/keys.h"
#include "xfer/shell/shell_state.h"
#include "xfer/shell/station_config.h"
#include "xfer/shell/ui.h"

namespace xfer {

namespace {

constexpr char kBinaryKind[] = "BIN FILE";
constexpr int kNameWidth = 12;

// Waits for one of the keys (upper-cased), Esc or Enter.
char menu_choice(const char* keys) {
  for (;;) {
    const char k = upper_key(read_key());
    if (k == kEsc || k == kEnter || (k != 0 && std::strchr(keys, k))) return k;
  }
}

winlib::TextWindow* open_menu(int top, int left, int bottom, int right, int frame, const char* title) {
  return open_window(top, left, bottom, right, frame, config().tx_data, config().rx_data, title);
}

void send_and_show(const std::string& header) {
  show(header);
  winlib::send_text(header.c_str());
}

void download_request() {
  winlib::TextWindow* w = open_menu(10, 20, 15, 60, 3, nullptr);
  winlib::screen_put_text(12, 22, "Select filename to download.", 0);
  winlib::screen_put_text(13, 22, "Filename : ", 1);
  char name[kNameWidth + 1] = {};
  winlib::line_edit(kNameWidth, name, 1, nullptr);
  winlib::window_close(w);
  if (name[0] == '\0') return;
  const ShellState& s = shell();
  send_and_show(file_request_text(s.remote_call, own_call(), name));
}

void binary_menu() {
  winlib::TextWindow* w = open_menu(10, 15, 17, 65, 2, " Select File Xfer Options ");
  winlib::screen_put_text(12, 17, "U - Upload a file to his station.", 0);
  winlib::screen_put_text(13, 17, "D - Download a file from his station.", 0);
  winlib::screen_put_text(14, 17, "W - Request a directory of his available files.", 0);
  winlib::screen_put_text(16, 17, "Enter selection or ESC to exit : ", 1);
  const char choice = menu_choice("UDW");
  winlib::window_close(w);
  const ShellState& s = shell();
  switch (choice) {
    case 'U': offer_file(s.remote_call, own_call(), 0, ""); break;
    case 'D': download_request(); break;
    case 'W': send_and_show(file_listing_request_text(s.remote_call, own_call(), kBinaryKind)); break;
    default: break;
  }
}

}  // namespace

void transfer_menus() {
  winlib::TextWindow* w = open_menu(10, 20, 17, 60, 2, " SELECT FILE TYPE ");
  winlib::screen_put_text(12, 22, "B - Binary file xfer.", 0);
  winlib::screen_put_text(13, 22, "P - Picture file xfer.", 0);
  winlib::screen_put_text(16, 22, "Selection or ESC to exit :", 1);
  char choice = menu_choice("BP");
  if (choice == 'B' && require_connection()) choice = kEsc;
  winlib::window_close(w);
  if (choice == 'P') return picture_menu(shell().remote_call, own_call());
  if (choice != 'B') return winlib::cursor_shape(1);
  binary_menu();
}

}  // namespace xfer
