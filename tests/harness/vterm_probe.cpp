#include "tests/harness/vterm_probe.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/utf8.h"

namespace terminal_test {

namespace {

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

VtermProbe::VtermProbe(int rows, int cols) : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = on_prop;
  callbacks.bell = [](void* self) {
    ++static_cast<VtermProbe*>(self)->bells_;
    return 1;
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermProbe::~VtermProbe() { vterm_free(vt_); }

int VtermProbe::on_prop(VTermProp prop, VTermValue* val, void* self) {
  auto* p = static_cast<VtermProbe*>(self);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: p->cursor_visible_ = val->boolean; break;
    case VTERM_PROP_CURSORSHAPE: p->cursor_shape_ = val->number; break;
    case VTERM_PROP_ALTSCREEN: p->alt_screen_ = val->boolean; break;
    default: break;
  }
  return 1;
}

void VtermProbe::feed(const std::string& bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

bool VtermProbe::read_once(int fd, int timeout_ms, std::string* seen) {
  pollfd p{fd, POLLIN, 0};
  const int n = poll(&p, 1, timeout_ms);
  if (n <= 0) return n == 0 || errno == EINTR;
  char buf[4096];
  const ssize_t got = read(fd, buf, sizeof buf);
  if (got <= 0) {
    if (got < 0 && errno == EINTR) return true;
    ended_ = true;  // EIO: the slave side is closed
    return false;
  }
  const std::string bytes(buf, static_cast<std::size_t>(got));
  if (seen) *seen += bytes;
  feed(bytes);
  return true;
}

bool VtermProbe::read_until(int fd, const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    const int left = remaining_ms(deadline);
    const int slice = std::min(left, static_cast<int>(kPredicateCheck.count()));
    if (left == 0 || !read_once(fd, slice, nullptr)) return pred();
  }
  return true;
}

bool VtermProbe::read_to_end(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended_) {
    const int left = remaining_ms(deadline);
    if (left == 0) return false;
    read_once(fd, left, nullptr);
  }
  return true;
}

std::string VtermProbe::sync(int master_fd, int slave_fd, std::chrono::milliseconds timeout) {
  const std::string marker = "\033]777;sync-" + std::to_string(++syncs_) + "\007";
  [[maybe_unused]] ssize_t n = write(slave_fd, marker.data(), marker.size());
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (seen.find(marker) == std::string::npos) {
    const int left = remaining_ms(deadline);
    if (left == 0 || !read_once(master_fd, left, &seen)) break;
  }
  const auto at = seen.find(marker);
  return at == std::string::npos ? seen : seen.substr(0, at);
}

VTermScreenCell VtermProbe::cell(int row, int col) {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
  return c;
}

char32_t VtermProbe::ch(int row, int col) {
  const VTermScreenCell c = cell(row, col);
  return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
}

std::string VtermProbe::row_text(int row) {
  std::string out;
  for (int col = 0; col < cols_; ++col) host::append_utf8(out, ch(row, col));
  return out;
}

bool VtermProbe::screen_contains(const std::string& text) {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  for (int r = 0; r < rows; ++r) {
    if (row_text(r).find(text) != std::string::npos) return true;
  }
  return false;
}

bool VtermProbe::wrapped_text_contains(const std::string& text) {
  std::string all;
  for (int r = 0; r < rows_; ++r) all += row_text(r);
  return all.find(text) != std::string::npos;
}

VTermPos VtermProbe::cursor() {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos;
}

int colour_index(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;
}

}  // namespace terminal_test
