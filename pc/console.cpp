#include "pc/console.h"

#include "pc/machine.h"

namespace pc {

namespace {
constexpr unsigned kBellHz = 800;
constexpr unsigned kBellMs = 100;
}  // namespace

void CrtConsole::window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > VideoBios::kColumns || y2 > VideoBios::kRows || x1 > x2 || y1 > y2) return;
  left_ = x1;
  top_ = y1;
  right_ = x2;
  bottom_ = y2;
  set_cursor(left_, top_);
}

void CrtConsole::cursor(int& x, int& y) {
  const CursorPos p = pc_.video().cursor(pc_.video().active_page());
  x = p.col + 1;
  y = p.row + 1;
}

void CrtConsole::set_cursor(int x, int y) {
  pc_.video().set_cursor(pc_.video().active_page(),
                         {static_cast<std::uint8_t>(y - 1), static_cast<std::uint8_t>(x - 1)});
}

void CrtConsole::gotoxy(int x, int y) {
  const int ax = left_ + x - 1;
  const int ay = top_ + y - 1;
  if (x < 1 || y < 1 || ax > right_ || ay > bottom_) return;
  set_cursor(ax, ay);
}

int CrtConsole::wherex() {
  int x, y;
  cursor(x, y);
  return x - left_ + 1;
}

int CrtConsole::wherey() {
  int x, y;
  cursor(x, y);
  return y - top_ + 1;
}

void CrtConsole::scroll_window() {
  pc_.video().scroll_up(1, attr_, top_ - 1, left_ - 1, bottom_ - 1, right_ - 1);
}

void CrtConsole::put(char c) {
  if (!bios_output_ && c != 7 && c != 8 && c != 10 && c != 13) {
    VideoBios& video = pc_.video();
    const std::uint8_t page = video.active_page();
    const CursorPos at = video.cursor(page);
    const std::uint32_t cell = video.text_base(page) + static_cast<std::uint32_t>((at.row * VideoBios::kColumns + at.col) * 2);
    Memory& memory = pc_.memory();
    if (at.col + 1 < right_ && at.row + 1 <= bottom_ && memory.plain(cell, 2)) {
      std::uint8_t* p = memory.raw(cell);
      p[0] = static_cast<std::uint8_t>(c);
      p[1] = attr_;
      video.set_cursor(page, {at.row, static_cast<std::uint8_t>(at.col + 1)});
      return;
    }
  }
  put_any(c);
}

void CrtConsole::put_any(char c) {
  VideoBios& video = pc_.video();
  if (bios_output_) {
    video.teletype(static_cast<std::uint8_t>(c), attr_ & 0x0F);
    return;
  }
  // The page, the cursor and the cell are read once: this is the step every
  // character a program writes takes.
  const std::uint8_t page = video.active_page();
  const CursorPos at = video.cursor(page);
  int x = at.col + 1;
  int y = at.row + 1;
  switch (c) {
    case 7:
      pc_.speaker().beep(kBellHz, kBellMs);
      return;
    case 8:
      if (x > left_) --x;
      break;
    case 10:
      ++y;
      break;
    case 13:
      x = left_;
      break;
    default: {
      const std::uint32_t cell =
          video.text_base(page) + static_cast<std::uint32_t>(((y - 1) * VideoBios::kColumns + (x - 1)) * 2);
      pc_.memory().write8(cell, static_cast<std::uint8_t>(c));
      pc_.memory().write8(cell + 1, attr_);
      if (++x > right_) {
        x = left_;
        ++y;
      }
    }
  }
  if (y > bottom_) {
    scroll_window();
    y = bottom_;
  }
  video.set_cursor(page, {static_cast<std::uint8_t>(y - 1), static_cast<std::uint8_t>(x - 1)});
}

void CrtConsole::write(char c) {
  // A direct write to the screen is no BIOS call: only every 16th takes the
  // access step, so that a program that only writes still lets interrupts in
  // and has the screen refreshed, while a character a turn stays cheap.
  if ((++writes_ & 15) == 0) pc_.service();
  put(c);
}

void CrtConsole::write(std::string_view text) {
  pc_.service();
  for (char c : text) put(c);
}

void CrtConsole::writeln(std::string_view text) {
  write(text);
  put('\r');
  put('\n');
}

void CrtConsole::clrscr() {
  pc_.video().scroll_up(0, attr_, top_ - 1, left_ - 1, bottom_ - 1, right_ - 1);
  set_cursor(left_, top_);
}

void CrtConsole::clreol() {
  int x, y;
  cursor(x, y);
  const std::uint32_t row = pc_.video().text_base() + static_cast<std::uint32_t>((y - 1) * VideoBios::kColumns * 2);
  for (int c = x; c <= right_; ++c) {
    pc_.memory().write8(row + static_cast<std::uint32_t>((c - 1) * 2), ' ');
    pc_.memory().write8(row + static_cast<std::uint32_t>((c - 1) * 2 + 1), attr_);
  }
}

bool CrtConsole::keypressed() {
  return pending_scan_.has_value() || pc_.key_peek().has_value();
}

char CrtConsole::readkey() {
  if (pending_scan_) {
    const char scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  const Key k = pc_.key_read();
  if (k.ascii == 0) pending_scan_ = static_cast<char>(k.scan);
  return static_cast<char>(k.ascii);
}

std::string CrtConsole::read_line(std::size_t max) {
  std::string line;
  for (;;) {
    const char c = readkey();
    if (c == 0) {
      readkey();  // an extended key means nothing here
      continue;
    }
    if (c == '\r') {
      writeln();
      return line;
    }
    if (c == 8) {
      if (!line.empty()) {
        line.pop_back();
        write("\b \b");
      }
      continue;
    }
    if (static_cast<unsigned char>(c) < ' ' || line.size() >= max) {
      pc_.speaker().beep(kBellHz, kBellMs);
      continue;
    }
    line += c;
    write(c);
  }
}

void StdConsole::write(std::string_view text) {
  pc_.service();
  for (char c : text) {
    if (c == '\n') pc_.video().teletype('\r', 0x07);
    pc_.video().teletype(static_cast<std::uint8_t>(c), 0x07);
  }
}

void StdConsole::clear() {
  pc_.service();
  pc_.video().scroll_up(0, 0x07, 0, 0, VideoBios::kRows - 1, VideoBios::kColumns - 1);
  pc_.video().set_cursor(pc_.video().active_page(), {0, 0});
}

}  // namespace pc
