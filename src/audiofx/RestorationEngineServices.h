// The engine holders of the restoration effects (the compound denoiser and
// dehisser, the declipper), for the effects that own them. The restoration
// library fills the table at start-up; while it is empty an effect holds no
// engine and passes its audio on unchanged.
#pragma once

#include "core/ServiceCall.h"

#include <cstdint>

class CAudioEffect;
struct PlayListEntry;
struct ProjektInfo;
// The holder an effect owns; only the restoration library sees inside.
class RestorationEngineHolder;

struct RestorationEngineServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"RestorationEngineServices", 21, "audio restoration"};

    // The holder of the effect's kind, or null for a kind without an engine.
    // Empty: no engine; the effect passes audio on.
    SERVICE(CreateEngineHolder, RestorationEngineHolder*(CAudioEffect* effect), nullptr);
    // Empty: nothing was made, so nothing to free.
    SERVICE(FreeEngineHolder, void(RestorationEngineHolder* holder));
    // Processes one buffer in place; format: bit 0 float samples, bit 1 two
    // interleaved channels. Empty: the audio stays as it is (0).
    SERVICE(ProcessEngineBuffer,
            int(RestorationEngineHolder* holder, CAudioEffect* effect, void* buffer, int32_t bytes, int format), 0);
    // The engine's delay in samples at a quality setting. Empty: no engine, no delay.
    SERVICE(GetEngineLatency, int32_t(RestorationEngineHolder* holder, int32_t quality), 0);
    // A parameter of the effect changed (flags of the change). Empty: nothing to bring up to date.
    SERVICE(EngineParameterChanged, void(RestorationEngineHolder* holder, uint32_t flags));
    // The effect's playback ended: the holder frees what it keeps per stream.
    // Empty: no engine, nothing kept.
    SERVICE(StopEngine, void(RestorationEngineHolder* holder));
    // An effect-specific command; 0 on success. Empty: no engine to ask (-10, an unknown command).
    SERVICE(EngineSpecialCommand, int(RestorationEngineHolder* holder, int32_t code, void* data), -10);
    // The denoiser's panel grabs a new noise sample: the whole project for the
    // object, or without one the noise at the position of the object whose
    // chains hold the denoiser. Empty: no engine, no panel to learn it.
    SERVICE(UpdateEngineNoiseSample, void(RestorationEngineHolder* holder, CAudioEffect* denoiser, ProjektInfo* project,
                                          PlayListEntry* object, int32_t position));
};

inline RestorationEngineServices& GetRestorationEngineServices() { return ServiceTable<RestorationEngineServices>(); }
