// The restoration library's side of RestorationEngineServices: the engine
// holders the restoration effects own, made by the effect's kind.
#pragma once

#include "audiofx/RestorationEngineServices.h"

#include <cstdint>

class CAudioEffect;
struct PlayListEntry;
struct ProjektInfo;

// What every engine holder answers; each kind of holder (the compound's FX
// object, the declipper's engine object) derives from it.
class RestorationEngineHolder {
public:
    virtual ~RestorationEngineHolder() = default;
    // Processes one buffer in place (format bit 0 float, bit 1 stereo).
    virtual int Process(CAudioEffect* effect, void* buffer, int32_t bytes, int format) = 0;
    virtual int32_t Latency(int32_t quality) const = 0;
    virtual void ParameterChanged(uint32_t flags) = 0;
    // Playback ended; a holder that keeps buffers per stream frees them.
    virtual void Stop() {}
    // -10 for a code the holder does not know.
    virtual int SpecialCommand(int32_t code, void* data) = 0;
    // A new noise sample for a holder with a denoiser panel; others have none.
    virtual void UpdateNoiseSample(CAudioEffect*, ProjektInfo*, PlayListEntry*, int32_t) {}
};

void InstallRestorationServices();
void RemoveRestorationServices();
