#include "host/terminal/input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "host/terminal/terminal.h"
#include "pc/machine.h"

namespace host {

namespace {

int winch_pipe[2] = {-1, -1};
struct sigaction previous_winch {};

void on_winch(int) {
  const int saved = errno;
  const char b = 0;
  [[maybe_unused]] ssize_t n = write(winch_pipe[1], &b, 1);
  errno = saved;
}

void drain(int fd) {
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}

void close_pair(int (&fds)[2]) {
  for (int& fd : fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace

std::string TerminalInput::start(int fd, pc::Machine& machine, KeyDecoder::Options options, Callbacks callbacks) {
  stop();
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) return "cannot create a pipe for the terminal input";
  look_again_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (look_again_fd_ < 0 || (winch_pipe[0] < 0 && pipe2(winch_pipe, O_CLOEXEC | O_NONBLOCK) != 0)) {
    close_fds();
    return "cannot create a pipe for the terminal input";
  }
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  // The terminal by its edges: what comes wakes the thread once, so that
  // input a waiting machine reads needs no word that the wait is over.
  const std::pair<int, std::uint32_t> watched[] = {
      {stop_pipe_[0], EPOLLIN}, {winch_pipe[0], EPOLLIN}, {look_again_fd_, EPOLLIN}, {fd, EPOLLIN | EPOLLET}};
  for (const auto& [watched_fd, events] : watched) {
    epoll_event e{.events = events, .data = {.fd = watched_fd}};
    if (epoll_fd_ < 0 || epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, watched_fd, &e) != 0) {
      close_fds();
      return "cannot watch the terminal input";
    }
  }
  struct sigaction winch {};
  winch.sa_handler = on_winch;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &previous_winch);

  fd_ = fd;
  terminal_gone_.store(false);
  half_read_.store(false);
  machine_reads_.store(false);
  left_unread_.store(false);
  thread_reads_.store(0);
  machine_ = &machine;
  decoder_ = KeyDecoder(options);
  callbacks_ = std::move(callbacks);
  thread_ = std::thread([this] { run(); });
  return {};
}

void TerminalInput::stop() {
  if (!thread_.joinable()) return;
  const char b = 0;
  [[maybe_unused]] ssize_t n = write(stop_pipe_[1], &b, 1);
  thread_.join();
  sigaction(SIGWINCH, &previous_winch, nullptr);
  close_fds();
}

void TerminalInput::close_fds() {
  close_pair(stop_pipe_);
  for (int* fd : {&look_again_fd_, &epoll_fd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void TerminalInput::run() {
  std::vector<KeyEvent> events;
  for (;;) {
    epoll_event ready[4];
    // Without a half-read key there is nothing to time: block for good.
    const int n = epoll_wait(epoll_fd_, ready, 4, half_read_.load() ? kEscTimeoutMs : -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (n == 0) {
      std::lock_guard lock(mutex_);
      decoder_.expire(events);
      deliver(events);
      half_read_.store(decoder_.waiting());
      continue;
    }
    bool came = false, look_again = false;
    for (int i = 0; i < n; ++i) {
      const int fd = ready[i].data.fd;
      if (fd == stop_pipe_[0]) return;
      if (fd == winch_pipe[0]) {
        drain(winch_pipe[0]);
        if (callbacks_.on_resize) callbacks_.on_resize();
      } else if (fd == look_again_fd_) {
        drain(look_again_fd_);
        look_again = true;
      } else if (fd == fd_) {
        came = true;
      }
    }
    if (look_again) {
      // What a wait left unread brings no edge of its own; a half-read key
      // the machine left is timed from the next turn on.
      take_all();
    } else if (came) {
      input_came();
    }
    if (terminal_gone_.load()) epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd_, nullptr);
  }
}

void TerminalInput::input_came() {
  if (!machine_reads_.load()) return take_all();
  // A waiting machine, woken by the same input, reads it: leave it that, so
  // that it does not wait on this thread for the key. Input it leaves
  // unread when its wait ends is taken here once it has ended.
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) != 1) return;  // taken already
  left_unread_.store(true);
  if (!machine_reads_.load() && left_unread_.exchange(false)) take_all();
}

void TerminalInput::take_all() {
  std::lock_guard lock(mutex_);
  // Until nothing is left: only new input wakes the thread again.
  while (read_now(true)) {
  }
  thread_reads_.fetch_add(1);
}

void TerminalInput::machine_waits(bool on) {
  if (on) {
    thread_reads_at_wait_ = thread_reads_.load();
    machine_reads_.store(true);
    return;
  }
  machine_reads_.store(false);
  // Costs nothing unless the wait left input unread.
  if (left_unread_.exchange(false)) ask_to_look_again();
}

void TerminalInput::ask_to_look_again() {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(look_again_fd_, &one, sizeof one);
}

bool TerminalInput::take_input() {
  std::lock_guard lock(mutex_);
  const bool was_half_read = decoder_.waiting();
  left_unread_.store(false);  // looked at again below, and by the thread
  // What the wait found is still there unless the thread read since the
  // wait began (it may have looked just before): nothing else reads the
  // terminal.
  if (read_now(thread_reads_.load() != thread_reads_at_wait_)) left_unread_.store(true);  // there may be more
  // A half-read key left by the machine's read is timed by the thread.
  if (!was_half_read && decoder_.waiting()) ask_to_look_again();
  return !terminal_gone_.load();
}

bool TerminalInput::read_now(bool look_first) {
  if (terminal_gone_.load()) return false;
  // The other reader may have taken it already: look before a read that
  // would block.
  if (look_first) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) != 1) return false;
  }
  unsigned char buf[256];
  const ssize_t got = read(fd_, buf, sizeof buf);
  std::vector<KeyEvent> events;
  if (got > 0) {
    for (ssize_t i = 0; i < got; ++i) decoder_.feed(buf[i], events);
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    terminal_gone_.store(true);  // hung up: the signal that follows ends the program
  }
  deliver(events);
  half_read_.store(decoder_.waiting());
  return got == static_cast<ssize_t>(sizeof buf);
}

void TerminalInput::deliver(std::vector<KeyEvent>& events) {
  for (const KeyEvent& e : events) {
    switch (e.kind) {
      case KeyEvent::Kind::Key:
        if (!callbacks_.refuse_key || !callbacks_.refuse_key()) machine_->push_key(e.key);
        break;
      case KeyEvent::Kind::HostExit: machine_->request_exit(kHostKeyExitCode); break;
      case KeyEvent::Kind::SaveScreen: {
        pc::Machine* m = machine_;
        m->post([m] { tell_saved(m->save_screen()); });
        break;
      }
      case KeyEvent::Kind::ShowNotices:
        if (callbacks_.show_notices) callbacks_.show_notices();
        break;
      case KeyEvent::Kind::DeviceAttributes:
        if (callbacks_.on_attributes) callbacks_.on_attributes(e.reply);
        break;
    }
  }
  events.clear();
}

}  // namespace host
