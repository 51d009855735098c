#pragma once
// The speaker through SDL audio. The device is opened when a tone starts and
// closed a moment after the last one ends: an open device wakes its thread
// every few milliseconds, which an idle program must not pay for.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/sound/square_wave.h"
#include "pc/backends.h"

namespace host {

class SdlSound final : public pc::SoundSink {
 public:
  // Null, with the reason, when SDL finds no audio device.
  static std::unique_ptr<SdlSound> create(std::string& error, int linger_ms = 2000);
  ~SdlSound() override;

  void tone(unsigned hz) override;
  void silence() override { tone(0); }

  // For tests: whether the device is open, and the samples played so far.
  bool device_open();
  std::uint64_t samples_played();

 private:
  explicit SdlSound(int linger_ms) : linger_ms_(linger_ms) {}
  bool open_device();
  void close_device();
  void worker();
  static void callback(void* self, std::uint8_t* stream, int bytes);

  int linger_ms_;
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned wanted_hz_ = 0;
  bool dirty_ = false;
  bool quit_ = false;
  std::uint32_t device_ = 0;
  SquareWave wave_{48000, 6000};  // touched under SDL's audio lock
  std::uint64_t played_ = 0;      // likewise
  std::thread thread_;
};

}  // namespace host
