// Measures what a program idling for a key costs: CPU time over a stretch of
// real time, and how often its idle call returns. The budget is under 0.1% of
// one core and at most one wake-up a second (for the clock on the screen).
//   idle_check [seconds]
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/real_clock.h"
#include "bench/support/cpu_time.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  host::RealClock clock;
  pc::Machine machine(clock);
  long wakes = 0;
  double cpu = 0;

  // The key that ends the wait comes from a host thread, as typing would.
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    machine.push_key({'q', 0x10});
  });
  const auto start = std::chrono::steady_clock::now();
  machine.run([&] {
    const double cpu_start = bench::cpu_seconds();
    while (!machine.key_peek()) {
      machine.idle();
      ++wakes;
    }
    cpu = bench::cpu_seconds() - cpu_start;
    return 0;
  });
  typist.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double share = 100.0 * cpu / wall;
  // The last turn is the key's; the others are the once-a-second refreshes.
  const long refreshes = wakes - 1;
  const double per_second = static_cast<double>(refreshes) / wall;
  std::printf("idle: %.1f s, cpu %.4f s (%.4f%% of a core), %ld wake-ups (%.2f/s)\n", wall, cpu, share, refreshes,
              per_second);
  const bool ok = share < 0.1 && static_cast<double>(refreshes) <= wall + 1.0;
  std::printf("idle check %s\n", ok ? "passed" : "FAILED");
  return ok ? 0 : 1;
}
