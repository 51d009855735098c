#pragma once
// Running library code as the program of a headless PC.
#include <atomic>
#include <functional>

#include "pc/backends.h"
#include "tests/support/headless.h"

namespace winlib_test {

// Runs body on the machine's own thread and returns the exit code; a body
// that returns normally exits with 0.
inline int run_program(headless::HeadlessPc& pc, std::function<void()> body) {
  pc.start([body = std::move(body)] {
    body();
    return 0;
  });
  return pc.join();
}

// Counts the tones the speaker starts.
class ToneCounter final : public pc::SoundSink {
 public:
  void tone(unsigned hz) override {
    ++tones;
    last_hz = hz;
  }
  void silence() override { ++silences; }
  std::atomic<int> tones{0}, silences{0};
  std::atomic<unsigned> last_hz{0};
};

}  // namespace winlib_test
