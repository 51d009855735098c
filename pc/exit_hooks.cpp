#include "pc/exit_hooks.h"

#include <atomic>

namespace pc {

ExitHooks::Id ExitHooks::add(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  hooks_.emplace_back(next_, std::move(hook));
  return next_++;
}

void ExitHooks::remove(Id id) {
  std::lock_guard lock(mutex_);
  std::erase_if(hooks_, [id](const auto& h) { return h.first == id; });
}

void ExitHooks::run_all() {
  for (;;) {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      if (hooks_.empty()) return;
      hook = std::move(hooks_.back().second);
      hooks_.pop_back();
    }
    hook();
  }
}

namespace {
constexpr int kFatalSlots = 64;
struct FatalSlot {
  std::atomic<bool> claimed{false};
  std::atomic<FatalHook> fn{nullptr};
  std::atomic<void*> arg{nullptr};
  std::atomic<unsigned long> order{0};
};
FatalSlot fatal_slots[kFatalSlots];
std::atomic<unsigned long> fatal_order{1};
}  // namespace

int add_fatal_hook(FatalHook fn, void* arg) {
  for (int slot = 0; slot < kFatalSlots; ++slot) {
    bool expected = false;
    if (!fatal_slots[slot].claimed.compare_exchange_strong(expected, true)) continue;
    fatal_slots[slot].arg.store(arg);
    fatal_slots[slot].order.store(fatal_order.fetch_add(1));
    fatal_slots[slot].fn.store(fn);
    return slot;
  }
  return -1;
}

void remove_fatal_hook(int slot) {
  if (slot < 0 || slot >= kFatalSlots) return;
  fatal_slots[slot].fn.store(nullptr);
  fatal_slots[slot].claimed.store(false);
}

void run_fatal_hooks() {
  for (;;) {
    int newest = -1;
    unsigned long best = 0;
    for (int i = 0; i < kFatalSlots; ++i) {
      if (fatal_slots[i].fn.load() && fatal_slots[i].order.load() > best) {
        best = fatal_slots[i].order.load();
        newest = i;
      }
    }
    if (newest < 0) return;
    FatalHook fn = fatal_slots[newest].fn.exchange(nullptr);
    if (fn) fn(fatal_slots[newest].arg.load());
  }
}

}  // namespace pc
