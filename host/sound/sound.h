#pragma once
// The sound component: --sound=audio|bell|none. Audio plays the speaker's
// tones through SDL, looked for at the first tone, and falls back to the
// terminal bell when there is no audio device; bell rings the terminal bell;
// none is silent.
#include <memory>

#include "host/app.h"

namespace host {

std::unique_ptr<Component> make_sound_component();

}  // namespace host
