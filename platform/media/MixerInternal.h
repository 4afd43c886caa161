// The sound cards' mixers behind the mixer API.
#pragma once

#include "platform/media/Mixer.h"

namespace mixer_internal {

// A mixer device of each sound card ALSA lists, in card order; none when
// libasound cannot be loaded.
std::vector<std::shared_ptr<CMixerDevice>> SoundCardMixers();

} // namespace mixer_internal
