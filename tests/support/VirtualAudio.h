// The virtual audio device in place of every output while it lives; at its
// end playback is stopped and the play units are closed.
#pragma once

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "platform/media/AudioOutput.h"

struct VirtualAudio {
    VirtualAudio() { UseVirtualAudioDevice(&device); }
    ~VirtualAudio()
    {
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        UseVirtualAudioDevice(nullptr);
    }
    VirtualAudio(const VirtualAudio&) = delete;
    VirtualAudio& operator=(const VirtualAudio&) = delete;

    CVirtualAudioDevice device;
};
