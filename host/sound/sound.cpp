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
    if (mode_ != SoundMode::None) {
      if (TerminalScreen* screen = active_terminal_screen()) {
        // The audio thread may ring it too, while the machine waits.
        bell_ = std::make_unique<BellSound>([screen, &machine] {
                                              screen->ring_bell();
                                              machine.wake();
                                            },
                                            [&machine] { return machine.clock().now(); });
      }
    }
    if (mode_ == SoundMode::Audio) {
      // Audio is looked for at the first tone, not here: most runs never beep.
      audio_ = std::make_unique<SdlSound>(bell_.get());
      sink_ = audio_.get();
    } else {
      sink_ = bell_.get();
    }
    machine.speaker().set_sink(sink_);
    machine.exit_hooks().add([this, &machine] { detach(machine); });
    return {};
  }

  void stop(pc::Machine& machine) override {
    detach(machine);
    audio_.reset();  // first: its thread may still ring the bell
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
