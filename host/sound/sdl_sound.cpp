#include "host/sound/sdl_sound.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace host {

namespace {

constexpr int kSampleRate = 48000;

// Audio libraries report a missing device on standard error, which is the
// terminal the PC's screen is on: keep them quiet while SDL looks for one.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

std::unique_ptr<SdlSound> SdlSound::create(std::string& error, int linger_ms) {
  // The program's own handlers decide what a signal does.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlSound> sound(new SdlSound(linger_ms));
  // Open once now, so a missing device shows at start and not at the first beep.
  if (!sound->open_device()) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  sound->close_device();
  sound->thread_ = std::thread([s = sound.get()] { s->worker(); });
  return sound;
}

SdlSound::~SdlSound() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  close_device();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSound::tone(unsigned hz) {
  {
    std::lock_guard lock(mutex_);
    wanted_hz_ = hz;
    dirty_ = true;
  }
  changed_.notify_all();
}

bool SdlSound::open_device() {
  QuietStderr quiet;
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  return device_ != 0;
}

void SdlSound::close_device() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlSound::callback(void* self, std::uint8_t* stream, int bytes) {
  auto* s = static_cast<SdlSound*>(self);
  const auto samples = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
  s->wave_.fill(reinterpret_cast<std::int16_t*>(stream), samples);
  s->played_ += samples;
}

void SdlSound::worker() {
  std::unique_lock lock(mutex_);
  const auto woken = [this] { return quit_ || dirty_; };
  while (!quit_) {
    dirty_ = false;
    const unsigned hz = wanted_hz_;
    if (hz != 0 && !device_) open_device();
    if (device_) {
      SDL_LockAudioDevice(device_);
      wave_.set_frequency(hz);
      SDL_UnlockAudioDevice(device_);
      SDL_PauseAudioDevice(device_, hz == 0 ? 1 : 0);
    }
    if (hz == 0 && device_) {
      // Silent: keep the device a moment for the next beep, then let it go.
      if (!changed_.wait_for(lock, std::chrono::milliseconds(linger_ms_), woken)) close_device();
    } else {
      changed_.wait(lock, woken);
    }
  }
}

bool SdlSound::device_open() {
  std::lock_guard lock(mutex_);
  return device_ != 0;
}

std::uint64_t SdlSound::samples_played() {
  std::lock_guard lock(mutex_);
  if (!device_) return played_;
  SDL_LockAudioDevice(device_);
  const std::uint64_t n = played_;
  SDL_UnlockAudioDevice(device_);
  return n;
}

}  // namespace host
