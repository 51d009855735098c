#pragma once
// One virtual PC: the devices a program touches, its clock and its exits.
//
// A machine belongs to the thread that runs its program (Machine::run binds
// it there; this_pc() finds it). Host threads hand it input through the
// thread-safe calls (push_key, post, wake, request_exit). Everything the
// program does goes through a "PC access" (port I/O, a BIOS or DOS call, a
// key or tick read), and each access first services the host side and
// delivers pending interrupts, unless an InterruptGuard holds them back.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/backends.h"
#include "pc/clock.h"
#include "pc/dos/kernel.h"
#include "pc/exit_hooks.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/pic.h"
#include "pc/ports.h"
#include "pc/speaker.h"
#include "pc/video.h"

namespace pc {

using InterruptHandler = void (*)();

// Thrown through program code to end it (DOS exit, a host request); caught
// by Machine::run. Program code never catches it.
struct ProgramExit {
  int code;
};

struct MachineConfig {
  Adapter adapter = Adapter::Vga;
  std::size_t heap_bytes = Heap::kDefaultBudget;
};

class CrtConsole;
class StdConsole;

class Machine {
 public:
  explicit Machine(Clock& clock, MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Clock& clock() { return clock_; }
  Memory& memory() { return memory_; }
  PortBus& ports() { return ports_; }
  Pic& pic() { return pic_; }
  Keyboard& keyboard() { return keyboard_; }
  Heap& heap() { return heap_; }
  Speaker& speaker() { return speaker_; }
  VideoBios& video() { return video_; }
  ExitHooks& exit_hooks() { return exit_hooks_; }
  CrtConsole& crt() { return *crt_; }
  StdConsole& con() { return *con_; }
  dos::Kernel& dos() { return *dos_; }
  const MachineConfig& config() const { return config_; }

  // --- Host side -----------------------------------------------------------
  void set_screen(ScreenSink* screen) { screen_ = screen; }
  ScreenSink* screen() const { return screen_; }
  void set_snapshots(SnapshotSink* sink) { snapshots_ = sink; }
  // Asks the host to keep a picture of the screen (a PNG).
  SavedScreen save_screen(const std::string& name = {}) {
    return snapshots_ ? snapshots_->save_screen(*this, name) : SavedScreen{{}, "no display backend keeps pictures"};
  }
  void set_pictures(PictureSink* sink) { pictures_ = sink; }
  // The program has finished writing the picture file at the DOS path
  // dos_path: the host keeps an image of it. False without a sink or when
  // the file is not there or no image could be made.
  bool picture_finished(std::string_view dos_path, const FinishedPicture& picture);
  void add_service(ServiceHook* hook);
  void remove_service(ServiceHook* hook);
  void set_args(std::vector<std::string> args) { args_ = std::move(args); }
  const std::vector<std::string>& args() const { return args_; }

  // Any thread. A wake also has the service hooks polled at the next access.
  void wake();
  // The machine's thread: a device asks for the hooks at the next access
  // (a read that freed room); every port write asks for them anyway.
  void request_service() { service_due_ = true; }
  void push_key(Key key);
  void post(std::function<void()> fn);
  void request_exit(int code);
  bool exit_requested() const { return exit_requested_.load(); }

  // Joins the clock; Machine::run does it too, tests do it before starting
  // the program's thread so that a settling clock waits for it.
  void attach_clock();
  // Runs the program on this thread with this machine current and returns
  // its exit code; the exit hooks run on every way out.
  int run(const std::function<int()>& program);

  // --- PC side (the machine's thread) --------------------------------------
  std::uint8_t in(std::uint16_t port);
  void out(std::uint16_t port, std::uint8_t value);

  void set_vector(std::uint8_t n, InterruptHandler handler);
  InterruptHandler vector(std::uint8_t n) const { return vectors_[n]; }
  bool interrupts_enabled() const { return interrupts_enabled_; }
  void set_interrupts(bool enabled) {
    interrupts_enabled_ = enabled;
    if (enabled) deliver_interrupts();
  }

  std::uint32_t ticks();        // BIOS tick count since midnight
  // Microseconds since midnight. Programs ask on every turn of their loops;
  // a reading serves the next few asks (microseconds apart) and each wait,
  // where time moves, starts afresh.
  Micros time_of_day() {
    if (tod_reuse_ == 0) return read_time_of_day();
    --tod_reuse_;
    return tod_;
  }

  // The program found nothing to do: blocks until input or the next second.
  void idle();
  // Blocks until input or the deadline (on clock().now()).
  void idle_until(Micros deadline);
  // Blocks for ms milliseconds; interrupts are served meanwhile.
  void delay_ms(unsigned ms);
  // Blocks until the tick count has advanced by n (modulo the day).
  void delay_ticks(unsigned n);

  std::optional<Key> key_peek();  // int 16h function 1
  Key key_read();                 // int 16h function 0: waits for a key

  [[noreturn]] void exit(int code);

  // The step every access takes; true when it changed something the program
  // may see (an interrupt ran, a key arrived, posted work ran). Inline, as
  // most accesses find nothing to do: no news from the host (a wake, keys
  // waiting for room), no device asking, no interrupt requested, and the
  // screen's refresh not due for a look.
  bool service() {
    if (busy_) return false;
    // Reading the clock costs more than the rest of an access: the screen's
    // refresh is looked at on every 64th access only.
    const bool look_at_screen = (++accesses_ & 63) == 0;
    if (!look_at_screen && !service_due_ && !hooks_due_.load(std::memory_order_relaxed) &&
        !keyboard_.host_waiting() && !pic_.requested()) {
      return false;
    }
    return serve(look_at_screen);
  }
  void present();

 private:
  // Asked at every access: the call is made only when a request is there.
  bool deliver_interrupts() { return pic_.requested() && deliver_requested(); }
  bool serve(bool look_at_screen);
  Micros read_time_of_day();
  bool news_for_program();
  bool deliver_requested();
  void block(Micros deadline, WaitKind kind);

  Clock& clock_;
  MachineConfig config_;
  alignas(64) Waiter waiter_;  // written by the threads that wake the machine
  alignas(64) bool attached_ = false;  // and what follows on the next line
  Memory memory_;
  PortBus ports_;
  Pic pic_;
  Keyboard keyboard_;
  Heap heap_;
  Speaker speaker_;
  VideoBios video_;
  ExitHooks exit_hooks_;
  std::unique_ptr<CrtConsole> crt_;
  std::unique_ptr<StdConsole> con_;
  std::unique_ptr<dos::Kernel> dos_;

  InterruptHandler vectors_[256] = {};
  bool interrupts_enabled_ = true;
  // Serving the hooks, running an interrupt handler: one byte, as every
  // access asks whether either is so.
  static constexpr std::uint8_t kServing = 1, kHandling = 2;
  std::uint8_t busy_ = 0;
  bool interrupted_since_idle_ = false;
  bool exiting_ = false;  // the hooks are running: exits no longer unwind
  // The hooks are due, asked on this thread: no atomic on the path every
  // received byte takes.
  bool service_due_ = true;

  ScreenSink* screen_ = nullptr;
  SnapshotSink* snapshots_ = nullptr;
  PictureSink* pictures_ = nullptr;
  Micros last_present_ = -1'000'000;
  unsigned accesses_ = 0;
  Micros tod_ = 0;
  int tod_reuse_ = 0;
  std::vector<ServiceHook*> hooks_;
  std::vector<std::string> args_;

  // What other threads write lives on cache lines of its own, so that their
  // wakes do not slow the accesses, which read the fields above all the time.
  alignas(64) std::mutex posted_mutex_;
  std::vector<std::function<void()>> posted_;
  std::atomic<bool> has_posted_{false};
  std::atomic<bool> hooks_due_{true};  // by a wake
  std::atomic<bool> exit_requested_{false};
  std::atomic<int> exit_code_{0};
};

// The machine bound to the calling thread by Machine::run.
// constinit: no thread-local initialisation check at each access.
extern thread_local constinit Machine* current_machine;
inline Machine& this_pc() { return *current_machine; }

// cli ... sti: holds interrupts back for its lifetime and delivers whatever
// became pending when it ends.
class InterruptGuard {
 public:
  InterruptGuard() : was_enabled_(this_pc().interrupts_enabled()) { this_pc().set_interrupts(false); }
  ~InterruptGuard() { this_pc().set_interrupts(was_enabled_); }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  bool was_enabled_;
};

}  // namespace pc
