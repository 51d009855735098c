#include "host/serial/tnc_pair.h"

#include <mutex>

namespace host::serial {

namespace {

// The simulator both ends drive, each from its own machine's thread.
struct SharedSimulator {
  SharedSimulator(const tnc::StationConfig& a, const tnc::StationConfig& b, const tnc::LinkConfig& link)
      : sim({a, b}, link) {}
  std::mutex mutex;
  tnc::Simulator sim;
  std::function<void()> wake[2];
};

class PairEnd final : public SimulatedModem {
 public:
  PairEnd(std::shared_ptr<SharedSimulator> shared, int index) : shared_(std::move(shared)), index_(index) {}

  std::size_t from_program(std::span<const std::uint8_t> bytes, pc::Micros now) override {
    return moving_on(now, [&] { return station().from_program(bytes, now); });
  }
  std::size_t input_room() const override {
    std::lock_guard lock(shared_->mutex);
    return shared_->sim.station(index_).input_room();
  }
  std::size_t to_program(std::span<std::uint8_t> out, pc::Micros now) override {
    return moving_on(now, [&] { return station().to_program(out, now); });
  }
  void set_rts(bool raised) override {
    std::lock_guard lock(shared_->mutex);
    station().set_rts(raised);
  }
  pc::Micros next_deadline() const override {
    std::lock_guard lock(shared_->mutex);
    return shared_->sim.next_deadline();
  }
  void advance(pc::Micros now) override {
    moving_on(now, [] { return std::size_t{0}; });
  }
  void set_waker(std::function<void()> wake) override {
    std::lock_guard lock(shared_->mutex);
    shared_->wake[index_] = std::move(wake);
  }

 private:
  tnc::Station& station() { return shared_->sim.station(index_); }

  // Runs op with the simulator brought up to now before and after. The other
  // machine learns of it when the step gave its station output or moved the
  // next deadline, which its line must then set a timer for.
  template <typename Op>
  std::size_t moving_on(pc::Micros now, Op op) {
    std::lock_guard lock(shared_->mutex);
    tnc::Simulator& sim = shared_->sim;
    const pc::Micros due_before = sim.next_deadline();
    sim.advance(now);
    const std::size_t result = op();
    sim.advance(now);
    const int other = 1 - index_;
    const bool news = sim.station(other).has_output() || sim.next_deadline() != due_before;
    if (news && shared_->wake[other]) shared_->wake[other]();
    return result;
  }

  std::shared_ptr<SharedSimulator> shared_;
  int index_;
};

}  // namespace

StationPair make_station_pair(const tnc::StationConfig& first, const tnc::StationConfig& second,
                              const tnc::LinkConfig& link) {
  auto shared = std::make_shared<SharedSimulator>(first, second, link);
  auto corrupt = [shared](int from, std::uint64_t ahead, std::uint8_t mask) {
    std::lock_guard lock(shared->mutex);
    tnc::Link& link = *shared->sim.link();
    link.corrupt(from, link.data_bytes_sent(from) + ahead, mask);
  };
  return {std::make_unique<PairEnd>(shared, 0), std::make_unique<PairEnd>(shared, 1), std::move(corrupt)};
}

}  // namespace host::serial
