#pragma once
// The terminal's input: a thread blocked in epoll on the terminal that
// decodes what arrives into PC keys and hands them to the machine. It also
// catches SIGWINCH, so a resized terminal is redrawn. A machine that waits
// reads the terminal itself (as the clock's watched input): then a key
// reaches the program without this thread's hand-over on the way, and the
// thread, woken by the same key, leaves it to the machine.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "host/real_clock.h"
#include "host/terminal/key_decoder.h"

namespace pc {
class Machine;
}

namespace host {

// The exit code when the host key ends a program, as a shell reports Ctrl-C.
constexpr int kHostKeyExitCode = 130;

class TerminalInput final : public RealClock::Input {
 public:
  TerminalInput() = default;
  ~TerminalInput() override { stop(); }
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // on_resize runs on the input thread after the terminal changed size,
  // on_attributes with the terminal's device-attributes reply; a key for the
  // PC is dropped when refuse_key says so (it tells the user itself). The
  // host keys always work.
  struct Callbacks {
    std::function<void()> on_resize;
    std::function<void(const std::string&)> on_attributes;
    std::function<bool()> refuse_key;
    std::function<void()> show_notices;  // the host key asks for the last notices again
  };
  std::string start(int fd, pc::Machine& machine, KeyDecoder::Options options, Callbacks callbacks);
  void stop();

  // The machine's thread, in a wait that found the terminal readable: reads
  // and hands over what it has. False once the terminal has gone away.
  bool take_input() override;
  // The clock, around a machine's wait on the terminal: meanwhile the thread
  // leaves what comes to the machine.
  void machine_waits(bool on) override;

 private:
  void run();
  void close_fds();
  void input_came();  // the terminal has news for the thread
  void take_all();    // reads until nothing is left
  void ask_to_look_again();
  // With mutex_ held; look_first unless the terminal is known to be readable.
  // True when it read a buffer full (there may be more).
  bool read_now(bool look_first);
  void deliver(std::vector<KeyEvent>& events);

  int fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  // eventfd: the thread looks at the terminal again (a wait left input
  // unread, or the machine's read left a half-read key to time)
  int look_again_fd_ = -1;
  int epoll_fd_ = -1;  // the pipes, the eventfd and the terminal
  std::atomic<bool> machine_reads_{false};  // a machine waits on the terminal
  std::atomic<bool> left_unread_{false};    // input the machine was to read may wait
  std::atomic<unsigned> thread_reads_{0};  // the thread looked or read
  unsigned thread_reads_at_wait_ = 0;     // as the machine's wait began (its thread)
  pc::Machine* machine_ = nullptr;
  std::mutex mutex_;  // one reader at a time, so keys keep their order
  std::atomic<bool> terminal_gone_{false};
  std::atomic<bool> half_read_{false};  // the decoder waits for the rest of a key
  KeyDecoder decoder_;
  Callbacks callbacks_;
  std::thread thread_;
};

}  // namespace host
