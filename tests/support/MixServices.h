// Empties every table the mixer calls up through, as a test that filled
// entries of several providers leaves them.
#pragma once

#include "audio/MixHooks.h"

inline void ClearMixServices()
{
    GetModelMixServices() = {};
    GetMixViewServices() = {};
    GetMixPlaybackServices() = {};
    GetRecordingServices() = {};
    GetMixEffectServices() = {};
    GetMixerConsoleServices() = {};
    GetMixMidiServices() = {};
    GetMixSettingsServices() = {};
}
