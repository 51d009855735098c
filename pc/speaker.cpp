#include "pc/speaker.h"

namespace pc {

Speaker::~Speaker() {
  if (last_beep_) clock_.cancel(last_beep_);
}

void Speaker::tone(unsigned hz) {
  ++generation_;
  hz_.store(hz);
  if (sink_) hz ? sink_->tone(hz) : sink_->silence();
}

void Speaker::beep(unsigned hz, unsigned ms) {
  tone(hz);
  const unsigned mine = generation_.load();
  // The end of the beep may run on the clock's thread: the sink is
  // thread-safe, and a newer tone wins.
  if (last_beep_) clock_.cancel(last_beep_);
  last_beep_ = clock_.schedule(clock_.now() + static_cast<Micros>(ms) * 1000, [this, mine] {
    unsigned expected = mine;
    if (!generation_.compare_exchange_strong(expected, mine + 1)) return;
    hz_.store(0);
    if (sink_) sink_->silence();
  }, true);
}

}  // namespace pc
