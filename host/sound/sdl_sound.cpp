#include "host/sound/sdl_sound.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "host/optional/sdl.h"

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

SdlSound::SdlSound(pc::SoundSink* fallback, int linger_ms) : fallback_(fallback), linger_ms_(linger_ms) {}

SdlSound::~SdlSound() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (sdl_) {
    close_device();
    sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlSound::tone(unsigned hz) {
  bool failed = false;
  {
    std::lock_guard lock(mutex_);
    failed = failed_;
    if (!failed) {
      wanted_hz_ = hz;
      dirty_ = true;
      if (!thread_.joinable() && hz != 0) thread_ = std::thread([this] { worker(); });
    }
  }
  if (!failed) changed_.notify_all();
  else if (fallback_) fallback_->tone(hz);
}

std::string SdlSound::start_audio() {
  std::string why;
  const optional::SdlApi* sdl = optional::sdl_api(&why);
  if (!sdl) return "no audio: " + why;
  // The program's own handlers decide what a signal does.
  sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietStderr quiet;
  if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("no audio: ") + sdl->SDL_GetError();
  std::lock_guard lock(mutex_);
  sdl_ = sdl;
  return {};
}

void SdlSound::fail(std::unique_lock<std::mutex>& lock, std::string why) {
  failed_ = true;
  failure_ = std::move(why);
  const unsigned hz = wanted_hz_;
  lock.unlock();
  if (fallback_ && hz != 0) fallback_->tone(hz);  // the tone that found no audio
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
  device_ = sdl_->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  return device_ != 0;
}

void SdlSound::close_device() {
  if (device_) sdl_->SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlSound::callback(void* self, std::uint8_t* stream, int bytes) {
  auto* s = static_cast<SdlSound*>(self);
  const auto samples = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
  s->wave_.fill(reinterpret_cast<std::int16_t*>(stream), samples);
  s->played_ += samples;
}

void SdlSound::worker() {
  play();
  // SDL keeps an error text per thread; this one ends here.
  if (const optional::SdlApi* sdl = optional::sdl_api()) sdl->SDL_TLSCleanup();
}

void SdlSound::play() {
  const std::string error = start_audio();
  std::unique_lock lock(mutex_);
  if (!error.empty()) return fail(lock, error);
  const auto woken = [this] { return quit_ || dirty_; };
  while (!quit_) {
    dirty_ = false;
    const unsigned hz = wanted_hz_;
    if (hz != 0 && !device_ && !open_device()) return fail(lock, std::string("no audio device: ") + sdl_->SDL_GetError());
    if (device_) {
      sdl_->SDL_LockAudioDevice(device_);
      wave_.set_frequency(hz);
      sdl_->SDL_UnlockAudioDevice(device_);
      sdl_->SDL_PauseAudioDevice(device_, hz == 0 ? 1 : 0);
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
  sdl_->SDL_LockAudioDevice(device_);
  const std::uint64_t n = played_;
  sdl_->SDL_UnlockAudioDevice(device_);
  return n;
}

std::string SdlSound::failure() {
  std::lock_guard lock(mutex_);
  return failure_;
}

}  // namespace host
