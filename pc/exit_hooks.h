#pragma once
// Everything that must be undone on the way out (serial port, terminal, lock
// files, open files) registers here; every way out runs the hooks last in,
// first out, each at most once.
//
// A fatal signal cannot run ordinary code, so a hook that must also run then
// registers an async-signal-safe function as well (add_fatal).
#include <functional>
#include <mutex>
#include <vector>

namespace pc {

class ExitHooks {
 public:
  using Id = int;
  Id add(std::function<void()> hook);
  void remove(Id id);
  // Runs and forgets every hook, newest first.
  void run_all();

 private:
  std::mutex mutex_;
  std::vector<std::pair<Id, std::function<void()>>> hooks_;
  Id next_ = 1;
};

// Process-wide, fixed storage, callable from a signal handler.
using FatalHook = void (*)(void* arg);
int add_fatal_hook(FatalHook fn, void* arg);  // -1 when the table is full
void remove_fatal_hook(int slot);
void run_fatal_hooks();  // newest first; async-signal-safe

}  // namespace pc
