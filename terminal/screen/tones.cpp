// Waits in timer ticks and notes on the speaker, both on the PC's clock.
#include <cmath>

#include "pc/machine.h"
#include "terminal/screen/screen.h"

namespace screen {

// The PC's tick wait counts the ticks that have passed, so an hourly wrap of
// the 16-bit count (or midnight) cannot end it early.
void WaitTicks(unsigned n) { pc::this_pc().delay_ticks(n); }

unsigned NoteFrequency(int octave, int semitone) {
  double f = 42.0;
  for (int i = 0; i < octave; ++i) f *= 2.0;
  for (int i = 0; i < semitone; ++i) f *= 1.0594630939995;
  return static_cast<unsigned>(std::lround(f));
}

void PlayNote(int octave, int semitone, int duration) {
  auto& pc = pc::this_pc();
  pc.speaker().tone(NoteFrequency(octave, semitone));
  if (duration != 0) {
    pc.delay_ms(static_cast<unsigned>(duration < 0 ? -duration : duration) / 2);
    pc.speaker().off();
  }
}

void PlayAlarm() {
  for (int i = 0; i < 7; ++i) PlayNote(4, 8, 70);
  PlayNote(4, 3, 70);
  pc::this_pc().delay_ms(1000);
}

}  // namespace screen
