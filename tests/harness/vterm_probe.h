#pragma once
// A terminal for tests: libvterm fed from the master side of a pty, with
// the screen, the cursor and the modes a program left read back.
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>

namespace terminal_test {

using namespace std::chrono_literals;

class VtermProbe {
 public:
  VtermProbe(int rows, int cols);
  ~VtermProbe();
  VtermProbe(const VtermProbe&) = delete;
  VtermProbe& operator=(const VtermProbe&) = delete;

  // Reads the master side into the terminal until pred() holds or the
  // time-out passes; false on the time-out. Stops early, false, at end of
  // input unless pred holds then. pred is looked at after each read and at
  // least every kPredicateCheck while the program is silent, as it may
  // watch a state outside the screen (a file the program writes).
  bool read_until(int master_fd, const std::function<bool()>& pred, std::chrono::milliseconds timeout = 5s);
  static constexpr std::chrono::milliseconds kPredicateCheck{50};
  // Reads until the other side has closed (the program ended).
  bool read_to_end(int master_fd, std::chrono::milliseconds timeout = 10s);
  // Writes a marker to the slave side and reads the master until it comes
  // through: everything written before it has then reached the terminal.
  // Returns the bytes that arrived before the marker.
  std::string sync(int master_fd, int slave_fd, std::chrono::milliseconds timeout = 5s);

  VTermScreenCell cell(int row, int col);  // 0-based
  char32_t ch(int row, int col);           // an empty cell reads as a space
  std::string row_text(int row);           // UTF-8
  int rows() const { return rows_; }
  bool screen_contains(const std::string& text);
  // The rows read as one run of text: a line the program wrapped at the
  // right edge is found too.
  bool wrapped_text_contains(const std::string& text);
  VTermPos cursor();

  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool alt_screen() const { return alt_screen_; }
  bool ended() const { return ended_; }
  int bells() const { return bells_; }  // BELs received so far
  void feed(const std::string& bytes);

 private:
  static int on_prop(VTermProp prop, VTermValue* val, void* self);
  bool read_once(int master_fd, int timeout_ms, std::string* seen);

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int cols_;
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool alt_screen_ = false;
  bool ended_ = false;
  int bells_ = 0;
  int syncs_ = 0;
};

// The terminal colour index of a cell's colour; -1 for the default colours.
int colour_index(const VTermColor& c);

}  // namespace terminal_test
