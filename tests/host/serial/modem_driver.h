#pragma once
// A simulated modem driven as the serial line drives it: explicit time that
// moves on 10 ms at each step while the test waits (so the modem's own
// timers run in virtual time), output collected, woken by the threads of
// its backend. Several modems that talk to each other share one wake-up and
// are stepped together.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/serial/sim_line.h"

namespace serial_test {

using namespace std::chrono_literals;

struct Wakeup {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
  void wake() {
    std::lock_guard lock(mutex);
    woken = true;
    cv.notify_all();
  }
  // Until a wake-up, or a short while: the modems' time moves on.
  void wait() {
    std::unique_lock lock(mutex);
    cv.wait_for(lock, 5ms, [this] { return woken; });
    woken = false;
  }
};

class ModemDriver {
 public:
  explicit ModemDriver(std::unique_ptr<host::serial::SimulatedModem> modem,
                       std::shared_ptr<Wakeup> wakeup = std::make_shared<Wakeup>())
      : modem_(std::move(modem)), wakeup_(std::move(wakeup)) {
    modem_->set_waker([w = wakeup_] { w->wake(); });
  }
  // What the program typed; returns how much the modem took.
  std::size_t type(std::string_view text) {
    return modem_->from_program({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, tick());
  }
  // Steps this modem and the others until pred holds, or the (real) time-out.
  template <typename Pred>
  bool until(Pred pred, std::chrono::milliseconds timeout = 5s, std::vector<ModemDriver*> others = {}) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      pump();
      for (ModemDriver* o : others) o->pump();
      if (pred()) return true;
      wakeup_->wait();
    }
    return false;
  }
  // Steps for a while with nothing to wait for: what is due meanwhile happens.
  void run_for(std::chrono::milliseconds span, std::vector<ModemDriver*> others = {}) {
    until([] { return false; }, span, std::move(others));
  }
  bool shows(const std::string& text, std::chrono::milliseconds timeout = 5s) {
    return until([&] { return output.find(text) != std::string::npos; }, timeout);
  }
  // One step; the output is read only while the program's RTS is raised.
  void pump() {
    std::uint8_t buf[512];
    const pc::Micros t = tick();
    modem_->advance(t);
    if (!reading) return;
    while (std::size_t n = modem_->to_program(buf, t)) output.append(reinterpret_cast<char*>(buf), n);
  }
  host::serial::SimulatedModem& raw() { return *modem_; }
  pc::Micros now() const { return now_; }

  std::string output;
  bool reading = true;

 private:
  pc::Micros tick() { return now_ += 10'000; }

  std::unique_ptr<host::serial::SimulatedModem> modem_;
  std::shared_ptr<Wakeup> wakeup_;
  pc::Micros now_ = 0;
};

}  // namespace serial_test
