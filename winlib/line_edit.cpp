#include "winlib/line_edit.h"

#include <cstring>

#include "pc/machine.h"
#include "winlib/beep.h"
#include "winlib/key_poll.h"
#include "winlib/screen.h"

namespace winlib {

// Two tabs among the letters, as the set was always written: a typed tab is accepted.
const char kDefaultFieldChars[] =
    " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ\t\tRSTUVWXYZ1234567890`~!@#$%^&*()_-=+}{][';:/?.>,<|\\\"";

namespace {

enum CursorMode { kInsertCursor = 2, kOverwriteCursor = 3 };

struct Field {
  int row, col, width;
  char* text;
  int length;
  int point = 0;
  bool insert = false;
};

void show_text(const Field& f) {
  screen_fill_char(f.row, f.col, ' ', f.width, 0);
  screen_put_text(f.row, f.col, f.text, 0);
}

bool allowed_char(const char* allowed, char c) {
  for (const char* p = allowed; *p; ++p) {
    if (*p == c) return true;
  }
  return false;
}

void remove_at(Field& f, int at, int n) {
  std::memmove(f.text + at, f.text + at + n, static_cast<std::size_t>(f.length - at - n + 1));
  f.length -= n;
  show_text(f);
}

void type_char(Field& f, char c) {
  if (f.insert) {
    if (f.point >= f.width) return beep();
    // A full field drops its last character to make room.
    const int kept = f.length < f.width ? f.length : f.width - 1;
    std::memmove(f.text + f.point + 1, f.text + f.point, static_cast<std::size_t>(kept - f.point));
    f.length = kept + 1;
  } else {
    if (f.point >= f.width) return beep();
    if (f.point == f.length) ++f.length;
  }
  f.text[f.point++] = c;
  f.text[f.length] = '\0';
  show_text(f);
}

std::uint16_t wait_key() {
  for (;;) {
    if (const std::uint16_t k = key_poll()) return k;
    pc::this_pc().idle();
  }
}

// One key; false when it ends the edit.
bool handle_key(Field& f, std::uint16_t k, int upper_case, const char* allowed) {
  switch (k) {
    case key::kHome:
      f.point = 0;
      return true;
    case key::kLeft:
      if (f.point > 0) {
        --f.point;
      } else {
        beep();
      }
      return true;
    case key::kRight:
      if (f.length > 0) {
        if (f.point < f.length) {
          ++f.point;
        } else {
          beep();
        }
      }
      return true;
    case key::kEnd:
      f.point = f.length;
      return true;
    case key::kIns:
      f.insert = !f.insert;
      cursor_shape(f.insert ? kInsertCursor : kOverwriteCursor);
      return true;
    case key::kDel:
      if (f.point < f.length) remove_at(f, f.point, 1);
      return true;
    case key::kCtrlEnd:
      remove_at(f, f.point, f.length - f.point);
      return true;
    case key::kBackspace:
      if (f.point > 0) remove_at(f, --f.point, 1);
      return true;
    case key::kEnter:
    case key::kEsc:
      return false;
    default:
      break;
  }
  if ((k & 0xFF) != 0) return true;  // an extended key without a use here
  char c = static_cast<char>(k >> 8);
  if (upper_case == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!allowed_char(allowed, c)) {
    beep();
  } else {
    type_char(f, c);
  }
  return true;
}

}  // namespace

void line_edit(int width, char* text, int upper_case, const char* allowed) {
  if (width < 1) return;
  if (!allowed) allowed = kDefaultFieldChars;
  const std::uint16_t start = cursor_get();
  const std::uint8_t start_attr = static_cast<std::uint8_t>(screen_read_cell(0, 0) >> 8);
  std::uint8_t field_attr = static_cast<std::uint8_t>((start_attr & 0x07) << 4);
  if (field_attr == 0) field_attr = 0x07;

  Field f{start >> 8, start & 0xFF, width, text, static_cast<int>(std::strlen(text))};
  if (f.length > width) {
    f.length = width;
    text[width] = '\0';
  }
  screen_fill_cell(f.row, f.col, ' ', field_attr, width, 0);
  screen_put_text(f.row, f.col, text, 0);
  cursor_shape(kOverwriteCursor);

  for (;;) {
    cursor_set(static_cast<std::uint16_t>(start + f.point));
    if (!handle_key(f, wait_key(), upper_case, allowed)) break;
  }

  screen_fill_cell(f.row, f.col, ' ', static_cast<std::uint8_t>(start_attr & 0x7F), width, 0);
  screen_put_text(f.row, f.col, text, 0);
  cursor_shape(1);
  cursor_set(start);
}

}  // namespace winlib
