#pragma once
// The two text consoles the programs were written against.
//
// CrtConsole is the Pascal one (ravlin, nevik): a window with a cursor
// relative to it, a text attribute, direct writes that handle CR, LF, BS and
// BEL and scroll the window, clear screen and clear to end of line, ReadKey
// returning 0 then the scan code for an extended key, and line input.
//
// StdConsole is the C one (doranex, palmor, decoder): standard output through
// the BIOS, LF written as CR LF, and clear screen.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

class Machine;

class CrtConsole {
 public:
  explicit CrtConsole(Machine& machine) : pc_(machine) {}

  // 1-based, inclusive; an invalid window is ignored. Homes the cursor.
  void window(int x1, int y1, int x2, int y2);
  int window_left() const { return left_; }
  int window_top() const { return top_; }
  int window_right() const { return right_; }
  int window_bottom() const { return bottom_; }

  void gotoxy(int x, int y);  // relative to the window; ignored outside it
  int wherex();
  int wherey();
  void set_text_attr(std::uint8_t attr) { attr_ = attr; }
  std::uint8_t text_attr() const { return attr_; }

  void write(char c);
  void write(std::string_view text);
  void writeln(std::string_view text = {});
  void clrscr();
  void clreol();

  bool keypressed();
  char readkey();
  // Reads a line with echo; Backspace erases, typing beyond max beeps and is
  // dropped, Enter ends it (and moves to the next line).
  std::string read_line(std::size_t max);

  // While graphics are on, text goes through the BIOS teletype instead.
  void set_bios_output(bool on) { bios_output_ = on; }
  bool bios_output() const { return bios_output_; }

 private:
  // The step every character takes: a printable one that neither wraps nor
  // scrolls is written at once, anything else goes to put_any().
  [[gnu::always_inline]] inline void put(char c);
  void put_any(char c);
  void newline_if_needed(int& x, int& y);
  void cursor(int& x, int& y);  // absolute, 1-based
  void set_cursor(int x, int y);
  void scroll_window();

  Machine& pc_;
  int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25;
  std::uint8_t attr_ = 0x07;
  bool bios_output_ = false;
  unsigned writes_ = 0;  // characters written one at a time
  std::optional<char> pending_scan_;
};

class StdConsole {
 public:
  explicit StdConsole(Machine& machine) : pc_(machine) {}
  void write(std::string_view text);
  void clear();

 private:
  Machine& pc_;
};

}  // namespace pc
