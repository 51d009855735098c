#pragma once
// What the PC asks of the host. host/ implements these; tests may too.
#include <cstdint>

namespace pc {

class Machine;

// Shows the screen: reads the mode, video memory and cursor from the machine
// and sends what changed. Called on the machine's thread, whenever it idles or
// waits and at most about 60 times a second while it runs.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void present(Machine& machine) = 0;
};

// The speaker: a square wave of a frequency, or silence.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void tone(unsigned hz) = 0;
  virtual void silence() = 0;
};

// A host source the machine polls at every access (a serial line handing
// bytes to its UART). service() runs on the machine's thread and returns true
// when it changed something the program may see.
class ServiceHook {
 public:
  virtual ~ServiceHook() = default;
  virtual bool service() = 0;
};

enum class Adapter { Vga, Ega, Cga, Hercules };

}  // namespace pc
