#pragma once
// The PC's text screen on a terminal, through ncursesw.
//
// present() runs on the machine's thread: it reads the mode, the active
// page's text memory and the cursor, and sends only the cells that changed.
// In a graphics mode it leaves the terminal alone (the display backend may
// draw a preview there, and invalidates this screen when text returns).
// The other calls are safe from any thread unless they say otherwise.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/terminal/cell_style.h"
#include "pc/backends.h"
#include "pc/clock.h"

struct screen;  // ncurses' SCREEN

namespace host {

class TerminalScreen final : public pc::ScreenSink {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  TerminalScreen() = default;
  ~TerminalScreen() override { close(); }
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Takes over the terminal on in_fd / out_fd (type from $TERM): raw mode,
  // the alternate screen, the crash reset armed. Returns an error text.
  std::string open(int in_fd, int out_fd);
  // Gives the terminal back as it was found; notices that could not be shown
  // go to standard error. Safe to call twice.
  void close();
  bool is_open() const { return screen_ != nullptr; }
  bool utf8() const { return utf8_; }

  void present(pc::Machine& machine) override;
  // Someone else drew on the terminal (the graphics preview): the next
  // present() repaints everything. The machine's thread.
  void invalidate() override;

  // Any thread.
  // The terminal is now smaller than the PC's screen (its size as it is, not
  // as last drawn): keys typed now would go in blind.
  bool too_small() const;
  void request_resize() { resize_pending_.store(true); }
  void ring_bell() { bell_pending_.store(true); }
  // Below the PC's screen when the terminal has rows to spare; otherwise
  // over its bottom rows for a few seconds, the PC's cells then drawn again.
  void add_notice(std::string text);
  // The last notices over the bottom rows again (the host key).
  void show_notices_again();
  // Called after add_notice, so that a waiting machine presents it.
  void set_waker(std::function<void()> wake) { wake_ = std::move(wake); }

 private:
  enum class Palette { Full, Eight, None };
  struct Notice {
    std::string text;
    bool shown = false;
  };

  void setup_colours();
  void apply_resize();
  bool draw_too_small();
  bool draw_cells(pc::Machine& machine, bool mono);
  void draw_cell(int row, int col, std::uint8_t ch, std::uint8_t attr, bool mono);
  bool draw_notices(pc::Machine& machine);
  bool draw_notices_below();
  bool draw_overlay(pc::Machine& machine);
  void end_overlay();
  bool place_cursor(pc::Machine& machine, bool mono);
  short pair_for(int fg, int bg) const;

  ::screen* screen_ = nullptr;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  int out_fd_ = -1;
  bool utf8_ = false;
  bool cursor_shapes_ = false;  // the terminal takes DECSCUSR
  bool meta_escape_ = false;    // we asked xterm to send Alt as Esc
  Palette palette_ = Palette::None;

  std::array<std::uint16_t, kRows * kColumns> shown_{};  // character | attribute << 8
  bool full_redraw_ = true;
  bool too_small_ = false;
  int last_mode_ = -1;
  int cursor_row_ = -1, cursor_col_ = -1;
  CursorLook cursor_look_ = CursorLook::Block;
  bool cursor_known_ = false;
  std::string pending_raw_;  // sent after curses has written its buffer

  std::atomic<bool> resize_pending_{false};
  std::atomic<bool> bell_pending_{false};

  std::mutex notices_mutex_;
  std::vector<Notice> notices_;
  bool notices_dirty_ = false;
  bool replay_wanted_ = false;
  std::function<void()> wake_;

  // Notices over the bottom rows of an 80 x 25 terminal (the machine's thread).
  std::vector<std::string> overlay_;
  pc::Micros overlay_until_ = 0;
  pc::Clock* overlay_clock_ = nullptr;
  pc::Clock::TimerId overlay_timer_ = 0;
  bool overlay_timer_set_ = false;
  std::uint32_t stale_rows_ = 0;  // bit per row: drawn over, to be drawn again
};

}  // namespace host
