// Services of the audio effects framework for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "audio/PlayUnit.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

struct EffectServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"EffectServices", 5, "audio effects framework"};

    // Empty: No effects framework: the arrangement has no master chain.
    SERVICE(InitMasterAudioFX, void(ProjektInfo* arrangement));

    // Empty: The new object keeps its zeroed time-stretch parameters.
    SERVICE(InitObjectEffectDefaults, void(PlayListEntry* object));

    // Empty: No effect settings to back up.
    SERVICE(BackupObjectEffects, void(PlayListEntry* object));

    // The object's audio effect slots go with the object and are copied with it.
    // Empty: No audio effect chain was attached.
    SERVICE(FreeObjectAudioChain, void(PlayListEntry* object));

    // Empty: The copy gets no audio effect slots.
    SERVICE(CloneAudioEffectArray, void(PlayListEntry* target, const PlayListEntry* source));

    // Rebuilds the object's audio effect chain and switches its 3D module
    // (kind 8, id 244) on or off.
    // Empty: No audio effect chain to rebuild.
    SERVICE(Switch3dAudioModule, void(PlayListEntry* object, bool on));

    // Empty: No stretch engine: the object plays at its own speed.
    SERVICE(GetPlayListEntryTimeFactor, float(PlayListEntry* object, uint32_t flags), 1.0f);

    // Empty: The stored time factor stays.
    SERVICE(RecomputeTimeFactor, void(PlayListEntry* object));

    // Sets an object's time-stretch factor with an operation code
    // (SetPlayListEntryTSPSResParams); default: ple_Tsps.ts_TempoFactor.
    // Empty: No effects framework: the stretch parameters are not set.
    SERVICE(SetPlayListEntryTSPSResParams, void(PlayListEntry* object, double factor, uint32_t flags));

    // Empty: The object's beat markers stay as they were.
    SERVICE(GetObjectBeatMarkerInfo, void(PlayListEntry* object));

    // Empty: The export unit renders without effect processing.
    SERVICE(StartUnitEffects, void(PlayUnit* unit));

    // Reads an object through its source chain (slot 0); false: the object has
    // none and is read directly. *ok receives the read's success.
    // Empty: No source chain, so the object is read directly.
    SERVICE(ReadThroughSourceChain,
            bool(PlayUnit* unit, PlayListEntry* object, SampleInfo* track, float* buffer, int32_t frames,
                 int32_t position, bool* ok),
            false);

    // The object's slots after its source chain.
    // Empty: The object's later slots are skipped.
    SERVICE(RunObjectOutputChain, void(PlayListEntry* object, float* buffer, int32_t frames));

    // LocalPlayStop of every slot
    // Empty: No slot chain to stop.
    SERVICE(StopObjectChains, void(PlayListEntry* object));

    // Empty: No effects framework, so no reverb or echo tail.
    SERVICE(HasActiveTailEffect, bool(PlayListEntry* object), false);

    // The master source chain; false: the project has none (mixed directly).
    // Empty: No master source chain, so the tracks are mixed directly.
    SERVICE(RunMasterSourceChain,
            bool(PlayUnit* unit, PlayState* playState, float* mix, int32_t position, int32_t frames,
                 int32_t frameOffset, int unitIndex, bool* ok),
            false);

    // The master slots after the master source chain.
    // Empty: The master slots are skipped.
    SERVICE(RunMasterOutputChain, void(ProjektInfo* project, float* mix, int32_t frames));

    // All slots of the master and the objects
    // Empty: No slot chain to stop.
    SERVICE(StopProjectChains, void(ProjektInfo* project));

    // Empty: No master tempo effect, so the project plays at its own tempo.
    SERVICE(GetMasterTempoFactor, double(ProjektInfo* project), 1.0);

    // Empty: No master tempo effect is active, so the unit ends normally.
    SERVICE(GetMasterTempoState, int(ProjektInfo* project), 0);

    // The master's tempo factor back at 1 (its pitch kept), once the movie's
    // own tempo has taken its place.
    // Empty: No master tempo effect, so there is no factor to reset.
    SERVICE(ResetMasterTempoFactor, void(ProjektInfo* project));

    // The object's source chain holds a switched-on short-to-float converter.
    // Empty: No effects framework, so no converter is switched on.
    SERVICE(ObjectConverterOn, bool(PlayListEntry* object), false);

    // Around a playback: the plug-in chains and the effect slots of the
    // master and the objects start (flags 0x2: every master effect switched
    // on) and stop (flags 0x2: the master switches restored).
    // Empty: Playback starts without effect slots.
    SERVICE(StartAudioEffectsForPlayback, void(ProjektInfo* project, PlayUnit* unit, int flags));

    // Empty: No effect slots to stop.
    SERVICE(StopAudioEffectsForPlayback, void(ProjektInfo* project, int flags));

    // True when an active effect of the object changes its sound, so that
    // an export renders it rather than copying it (HasSoundChangingEffect).
    // Empty: No effects framework: nothing changes the sound.
    SERVICE(HasSoundChangingEffect, bool(PlayListEntry* object, bool sameRate), false);

    // Empty: No gater dialog opens.
    SERVICE(OpenGaterDialog, void(ProjektInfo* project));

    // Empty: No loop finder dialog opens.
    SERVICE(OpenLoopFinderDialog, void(ProjektInfo* project));
};

inline EffectServices& GetEffectServices() { return ServiceTable<EffectServices>(); }
