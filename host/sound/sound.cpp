#include "host/sound/sound.h"

#include "host/sound/bell_sound.h"
#include "host/sound/sdl_sound.h"
#include "host/terminal/screen.h"
#include "host/terminal/terminal.h"
#include "pc/machine.h"

namespace host {

namespace {

enum class SoundMode { Audio, Bell, None };

class SoundComponent final : public Component {
 public:
  void add_options(Settings& settings) override {
    settings.add({"sound", "audio|bell|none",
                  "the PC speaker: SDL audio (or the bell without a device), the bell, or nothing (default audio)",
                  [this](const std::string& v) -> std::string {
                    if (v == "audio") mode_ = SoundMode::Audio;
                    else if (v == "bell") mode_ = SoundMode::Bell;
                    else if (v == "none") mode_ = SoundMode::None;
                    else return "expected audio, bell or none";
                    return {};
                  }});
  }

  std::string start(pc::Machine& machine) override {
    SoundMode mode = mode_;
    if (mode == SoundMode::Audio) {
      std::string why;
      audio_ = SdlSound::create(why);
      if (audio_) sink_ = audio_.get();
      else mode = SoundMode::Bell;
    }
    if (mode == SoundMode::Bell) {
      if (TerminalScreen* screen = active_terminal_screen()) {
        bell_ = std::make_unique<BellSound>([screen] { screen->ring_bell(); },
                                            [&machine] { return machine.clock().now(); });
        sink_ = bell_.get();
      }
    }
    machine.speaker().set_sink(sink_);
    machine.exit_hooks().add([this, &machine] { detach(machine); });
    return {};
  }

  void stop(pc::Machine& machine) override {
    detach(machine);
    audio_.reset();
    bell_.reset();
  }

 private:
  void detach(pc::Machine& machine) {
    if (!sink_) return;
    sink_->silence();
    machine.speaker().set_sink(nullptr);
    sink_ = nullptr;
  }

  SoundMode mode_ = SoundMode::Audio;
  std::unique_ptr<SdlSound> audio_;
  std::unique_ptr<BellSound> bell_;
  pc::SoundSink* sink_ = nullptr;
};

}  // namespace

std::unique_ptr<Component> make_sound_component() { return std::make_unique<SoundComponent>(); }

}  // namespace host
