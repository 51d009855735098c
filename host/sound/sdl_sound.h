#pragma once
// The speaker through SDL audio. Nothing is probed at start: SDL and its
// audio device are opened on the sound's own thread when the first tone
// plays, and the device is closed a moment after the last one ends (an
// open device wakes its thread every few milliseconds, which an idle
// program must not pay for). Where SDL or a device is missing, that tone
// and every later one go to the fallback (the terminal bell), if any.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "host/sound/square_wave.h"
#include "pc/backends.h"

namespace host {

namespace optional {
struct SdlApi;
}

class SdlSound final : public pc::SoundSink {
 public:
  explicit SdlSound(pc::SoundSink* fallback = nullptr, int linger_ms = 2000);
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  void tone(unsigned hz) override;
  void silence() override { tone(0); }

  // For tests: whether the device is open, the samples played so far, and
  // why there is no audio (empty while it works or was not tried yet).
  bool device_open();
  std::uint64_t samples_played();
  std::string failure();

 private:
  // On the worker, at the first tone: SDL's audio, or why there is none.
  std::string start_audio();
  // No audio: the fallback takes the tone asked for and all that follow.
  void fail(std::unique_lock<std::mutex>& lock, std::string why);
  bool open_device();
  void close_device();
  void worker();
  void play();  // the worker's loop, until it ends or finds no audio
  static void callback(void* self, std::uint8_t* stream, int bytes);

  pc::SoundSink* fallback_;
  int linger_ms_;
  const optional::SdlApi* sdl_ = nullptr;  // once started
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned wanted_hz_ = 0;
  bool dirty_ = false;
  bool quit_ = false;
  bool failed_ = false;  // tones go to the fallback
  std::string failure_;
  std::uint32_t device_ = 0;
  SquareWave wave_{48000, 6000};  // touched under SDL's audio lock
  std::uint64_t played_ = 0;      // likewise
  std::thread thread_;            // from the first tone on
};

}  // namespace host
