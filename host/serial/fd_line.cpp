#include "host/serial/fd_line.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host::serial {

namespace {
constexpr std::size_t kReadChunk = 4096;
// A device's kernel output queue is kept this short, so the program feels a
// CTS drop at once instead of after a kernel buffer's worth of bytes.
constexpr int kOutputQueueLimit = 4;
}  // namespace

FdLine::FdLine(Options options) : options_(std::move(options)) {
  options_.tx_depth = std::clamp<std::size_t>(options_.tx_depth, 1, kTxCapacity);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

FdLine::~FdLine() {
  stop();
  if (wake_fd_ >= 0) close(wake_fd_);
}

void FdLine::start(int fd) {
  present_.store(fd >= 0);
  thread_ = std::thread([this, fd] {
    int end = fd;
    publish_end(end);
    while (!stopping_.load()) {
      if (end < 0) {
        end = wait_for_return(wake_fd_);
        if (end >= 0) {
          tx_.drop(tx_.size());  // what the program sent while nothing was there
          decoder_ = {};
          settings_dirty_.store(true);
          publish_end(end);
          present_.store(true);
          notify();
        }
        continue;
      }
      if (!serve(end)) {
        drop_end(end);
        end = -1;
      }
    }
    publish_end(-1);
    if (end >= 0) close(end);
  });
}

void FdLine::publish_end(int fd) {
  std::lock_guard lock(end_mutex_);
  direct_fd_ = fd;
}

void FdLine::stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true);
  kick();
  thread_.join();
}

void FdLine::kick() {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto r = write(wake_fd_, &one, sizeof one);
}

void FdLine::drop_end(int fd) {
  publish_end(-1);
  close(fd);
  lost();
  tx_.drop(tx_.size());
  out_.clear();
  out_pending_.store(0);
  tx_in_kernel_.store(0);
  set_lines(0);  // told before present() turns false, so no one sees one without the other
  present_.store(false);
  notify();
}

void FdLine::set_lines(std::uint8_t lines) {
  if (lines_.exchange(lines) != lines) notify();
}

bool FdLine::serve(int fd) {
  pc::LineFormat format;
  {
    std::lock_guard lock(settings_mutex_);
    format = format_;
    if (settings_dirty_.exchange(false)) configure(fd, format_, dtr_, rts_.load(), brk_);
  }
  // Say what we wait for before looking, so that the machine's thread, which
  // looks at the flag after changing the ring, kicks us if we missed it.
  bool want_in = false;
  waiting_rts_.store(true);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (rts_.load()) {
    waiting_rts_.store(false);
    waiting_room_.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    want_in = rx_.room() >= kReadChunk;
    if (want_in) waiting_room_.store(false);
  }
  int timeout = service(want_in);
  waiting_bytes_.store(true);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const bool have_bytes = !tx_.empty();
  if (have_bytes) waiting_bytes_.store(false);
  std::size_t out_limit = kTxCapacity;
  std::optional<int> queued;
  bool emptied = false;
  {
    // Under the lock, so that a byte the machine's thread writes meanwhile is
    // not counted out again by a look taken before it.
    std::lock_guard lock(end_mutex_);
    queued = output_queue(fd);
    if (queued) emptied = tx_in_kernel_.exchange(static_cast<std::size_t>(*queued)) != 0 && *queued == 0;
  }
  if (emptied) notify();  // a program may wait for the transmitter to empty
  if (queued) {
    if (*queued > 0) {
      // Look again after the characters ahead have left the wire.
      const auto ahead = std::max(1, *queued - kOutputQueueLimit + 1);
      const int wire = static_cast<int>(std::max<std::int64_t>(1, format.char_micros() * ahead / 1000));
      timeout = timeout < 0 ? wire : std::min(timeout, wire);
    }
    out_limit = static_cast<std::size_t>(std::max(0, kOutputQueueLimit - *queued));
  }
  if (out_.empty() && have_bytes && out_limit > 0) {
    std::uint8_t buf[kTxCapacity];
    const std::size_t got = tx_.peek(buf, std::min(out_limit, tx_.size()));
    encode(buf, got);
    out_pending_.store(out_.size());  // before the ring lets go, so no one sees neither
    tx_.drop(got);
  }
  const bool want_out = !out_.empty();
  pollfd p[2] = {{fd, static_cast<short>((want_in ? POLLIN : 0) | (want_out ? POLLOUT : 0)), 0},
                 {wake_fd_, POLLIN, 0}};
  if (::poll(p, 2, timeout) < 0) return errno == EINTR;
  if (p[1].revents & POLLIN) {
    std::uint64_t v;
    [[maybe_unused]] auto r = read(wake_fd_, &v, sizeof v);
  }
  const short ev = p[0].revents;
  if (ev & POLLNVAL) return false;
  if (want_in && (ev & (POLLIN | POLLHUP | POLLERR))) {
    if (!read_input(fd)) return false;
  } else if (ev & (POLLHUP | POLLERR)) {
    return false;
  }
  if (want_out && (ev & POLLOUT)) {
    // Under the lock, so that a byte from the machine's thread goes only
    // between whole messages (a partial write leaves out_pending_ set).
    std::unique_lock lock(end_mutex_);
    const ssize_t w = write_end(fd, out_.data(), out_.size());
    if (w < 0) return errno == EAGAIN || errno == EINTR;
    // Counted in the kernel's queue until the next look, so the line is
    // not drained between the write and that look.
    if (queued) tx_in_kernel_.fetch_add(static_cast<std::size_t>(w));
    out_.erase(out_.begin(), out_.begin() + w);
    out_pending_.store(out_.size());
    lock.unlock();
    notify();
  }
  return true;
}

void FdLine::put(const std::uint8_t* bytes, std::size_t n) {
  out_.insert(out_.end(), bytes, bytes + n);
  out_pending_.store(out_.size());
}

bool FdLine::read_input(int fd) {
  std::uint8_t buf[kReadChunk];
  const ssize_t n = read(fd, buf, std::min(sizeof buf, rx_.room()));
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  if (n == 0) return false;  // hung up
  decode(fd, buf, static_cast<std::size_t>(n));
  rx_.publish();
  notify();
  return true;
}

void FdLine::deliver(pc::RxChar c) { rx_.stage(static_cast<std::uint16_t>(c.byte | (c.errors << 8))); }

void FdLine::decode(int fd, const std::uint8_t* buf, std::size_t n) {
  if (!options_.marked_input) {
    for (std::size_t i = 0; i < n; ++i) deliver({buf[i], 0});
    return;
  }
  const ErrorCounts counts = take_error_counts(fd);
  if (counts.overrun) pending_errors_ |= pc::line_error::kOverrun;
  for (std::size_t i = 0; i < n; ++i) {
    pc::RxChar c;
    bool marked = false;
    if (!decoder_.feed(buf[i], c, marked)) continue;
    if (marked && c.errors != pc::line_error::kBreak && counts.parity) c.errors = pc::line_error::kParity;
    if (marked && c.errors == pc::line_error::kBreak && !counts.brk && (counts.framing || counts.parity)) {
      c.errors = counts.parity ? pc::line_error::kParity : pc::line_error::kFraming;  // a NUL with an error
    }
    c.errors |= pending_errors_;
    pending_errors_ = 0;
    deliver(c);
  }
}

void FdLine::set_format(const pc::LineFormat& format) {
  {
    std::lock_guard lock(settings_mutex_);
    format_ = format;
    settings_dirty_.store(true);
  }
  kick();
}

void FdLine::set_control(bool dtr, bool rts) {
  bool wake = false;
  {
    std::lock_guard lock(settings_mutex_);
    const bool changed = dtr != dtr_ || rts != rts_.load();
    dtr_ = dtr;
    rts_.store(rts);
    // A program's receive ring drops and raises RTS every few thousand
    // characters of a long text: a device takes the lines from this thread,
    // and the I/O thread, which looks at RTS before each read, is woken only
    // when it stopped reading for it (each wake crosses to another CPU).
    wake = changed && !control_set_now(dtr, rts);
    if (wake) settings_dirty_.store(true);
  }
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (rts && waiting_rts_.load() && waiting_rts_.exchange(false)) wake = true;
  if (wake) kick();
}

bool FdLine::control_set_now(bool dtr, bool rts) {
  std::lock_guard lock(end_mutex_);
  return direct_fd_ >= 0 && apply_control_now(direct_fd_, dtr, rts);
}

void FdLine::set_break(bool on) {
  {
    std::lock_guard lock(settings_mutex_);
    brk_ = on;
    settings_dirty_.store(true);
  }
  kick();
}

bool FdLine::readable() { return rx_.has_data(); }

std::size_t FdLine::receive_some(pc::RxChar* out, std::size_t max) {
  constexpr std::size_t kMost = 16;
  std::uint16_t v[kMost];
  if (!rx_.has_data()) return 0;
  const std::size_t left = rx_.local_size();
  const std::size_t n = rx_.take(v, std::min(max, kMost));
  for (std::size_t i = 0; i < n; ++i) out[i] = {static_cast<std::uint8_t>(v[i]), static_cast<std::uint8_t>(v[i] >> 8)};
  took(left);
  return n;
}

pc::RxChar FdLine::receive() {
  std::uint16_t v = 0;
  const std::size_t left = rx_.local_size();  // readable() renewed the view
  rx_.pop(v);
  took(left);
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

void FdLine::took(std::size_t left_before) {
  // A reader that waits for room is woken once half the ring is free, so
  // that it reads several chunks a wake (each wake crosses to another CPU).
  // Its flag is looked at whenever this side's view passes a chunk's mark
  // (and when it runs dry), which keeps a fence off every character; the
  // view may be behind, so the room is looked at as it is.
  const std::size_t left = rx_.local_size();
  const auto marks = [](std::size_t k) { return (k + kReadChunk - 1) / kReadChunk; };
  if (marks(left) == marks(left_before)) return;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (waiting_room_.load() && rx_.room() >= kRxCapacity / 2 && waiting_room_.exchange(false)) kick();
}

bool FdLine::writable() {
  return !present_.load() || tx_.size() + out_pending_.load(std::memory_order_relaxed) < options_.tx_depth;
}

// A byte with nothing queued before it leaves from the machine's thread, so
// a key reaches the line without waiting for the I/O thread to wake up. On a
// device the kernel's queue stays as short as the I/O thread keeps it; that
// thread then watches the byte leave, so drained() turns true afterwards.
bool FdLine::send_at_once(std::uint8_t byte) {
  if (!passes_as_is(byte)) return false;
  std::unique_lock lock(end_mutex_, std::try_to_lock);
  if (!lock.owns_lock() || direct_fd_ < 0 || out_pending_.load() != 0) return false;
  const std::optional<int> queued = output_queue(direct_fd_);
  if (queued) {
    if (*queued >= kOutputQueueLimit) return false;
  } else {
    pollfd p{direct_fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) return false;
  }
  if (write_end(direct_fd_, &byte, 1) != 1) return false;
  if (!queued) return true;
  // Looked at again now that the byte is on its way: an end that has passed
  // it on at once (a pty standing in for the device) needs no watching.
  const std::optional<int> after = output_queue(direct_fd_);
  const std::size_t left = after ? static_cast<std::size_t>(*after) : static_cast<std::size_t>(*queued) + 1;
  tx_in_kernel_.store(left);
  lock.unlock();
  if (left > 0) kick();
  return true;
}

void FdLine::send(std::uint8_t byte) {
  if (!present_.load()) return;  // nothing connected: the byte is gone
  if (tx_.empty() && out_pending_.load() == 0 && send_at_once(byte)) return;
  tx_.push(byte);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (waiting_bytes_.load() && waiting_bytes_.exchange(false)) kick();
}

bool FdLine::drained() {
  return !present_.load() || (tx_.empty() && out_pending_.load() == 0 && tx_in_kernel_.load() == 0);
}

std::uint8_t FdLine::modem_lines() { return lines_.load(); }

}  // namespace host::serial
