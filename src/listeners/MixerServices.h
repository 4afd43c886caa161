// Services of the mixer console (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

// A track's mute and solo: the switches the arranger keeps (si_TrackFlags2,
// which the project files save) and the bits of the mixer's mix flags
// (MixTrack::mt_Flags) that follow them.
constexpr uint32_t TRACK_SWITCH_MUTE = 0x1;
constexpr uint32_t TRACK_SWITCH_SOLO = 0x4;
constexpr uint32_t TRACK_MIX_MUTED = 0x2;
constexpr uint32_t TRACK_MIX_SOLO = 0x4;

struct MixerServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"MixerServices", 25, "mixer console"};

    // Empty: No mixer console to prepare.
    SERVICE(PrepareMixerTracks, void(ProjektInfo* arrangement));

    // An arrangement was made: its mixer is built.
    // Empty: The arrangement has no mixer.
    SERVICE(CreateProjectMixer, void(ProjektInfo* arrangement));

    // An arrangement goes away: its mixer (and the window showing it) goes too.
    // Empty: No mixer to free.
    SERVICE(DeleteProjectMixer, void(ProjektInfo* arrangement));

    // Empty: No mixer console re-reads its track controls.
    SERVICE(MixerRefreshTracks, void(ProjektInfo* project));

    // Empty: No mixer console to load the project's settings.
    SERVICE(MixerLoadProjectSettings, void(ProjektInfo* project));

    // The mixer's windows and the audio recording window, those that exist
    // (raised when the video monitor is activated).
    // Empty: No floating windows, nothing raised.
    SERVICE(GetFloatingWindows, void(std::vector<void*>* windows));

    // Empty: No mixer switch to sync.
    SERVICE(SyncMixSwitch, void(ProjektInfo* project));

    // The built-in reverb of the master's effect slot of `kind` (3 or 6)
    // is switched on and its settings are shown.
    // Empty: No mixer, the reverb is switched on without its window.
    SERVICE(OpenReverbSettings, void(ProjektInfo* project, int32_t kind));

    // Empty: No mixer to refresh.
    SERVICE(RefreshMixer, void(ProjektInfo* project));

    // Empty: No mixer shows the track, so its meters are not measured.
    SERVICE(MixerShowsTrack, bool(SampleInfo* track), false);

    // Empty: No mixer console meters to reset.
    SERVICE(ResetMixerMeters, void(ProjektInfo* project, int flag));

    // Empty: No mixer meters to feed.
    SERVICE(AddMixerMeterValues, void(int32_t position, int32_t left, int32_t right, int32_t trackIndex));

    // Empty: No mixer console shows the project.
    SERVICE(MixerSetProject, void(ProjektInfo* project));

    // The mixer project's track for an arrangement track index: its number
    // and name; false when the mixer has no such track.
    // Empty: The mixer has no such track, so the caption shows the plain index.
    SERVICE(GetMixerTrack, bool(int32_t trackIndex, int32_t* number, char* name, int size), false);

    // Switches the level meters of an arrangement's tracks and master on
    // (with the frames of a record buffer) or off while a recording runs.
    // Empty: No mixer meters to switch.
    SERVICE(SetMixerConsoleMeters, void(ProjektInfo* project, bool on, int32_t frames));

    // Empty: No mixer to rebuild.
    SERVICE(RebuildMixer, void(ProjektInfo* project));

    // Empty: No mixer settings or skin are loaded.
    SERVICE(MixerInit, void());

    // Empty: No mixer settings to save.
    SERVICE(MixerExit, void());

    // The mixer finds "mixer.ini" in that skin's folder; 0: the skin is dropped.
    // Empty: Without the mixer no skin is usable; the key is load-only, so the stored name survives.
    SERVICE(MixerSkinExists, int(const char* skin), 0);

    // Empty: No mixer to show the project.
    SERVICE(SetMixerProject, void(ProjektInfo* project));

    // Empty: No mixer panel opens.
    SERVICE(OpenMixerPanel, void(ProjektInfo* project, int panel));

    // Empty: No mixer window opens.
    SERVICE(OpenMixerWindow, void(ProjektInfo* project));

    // Empty: No mixer console, so it is never open and not ticked.
    SERVICE(IsMixerOpen, bool(), false);

    // Empty: No mixer console, so it shows no project and no movie is ticked.
    SERVICE(GetMixerProject, ProjektInfo*(), nullptr);

    // Empty: No mixer faders to set.
    SERVICE(MixerUpdateMasterFaders, void(ProjektInfo* project));

    // The link group of the mixer control of the type (301: mute) on the
    // track's strip: 0 for none, -1 for a control kept out of its group.
    // Empty: No mixer console, so no control is in a group.
    SERVICE(GetMixerControlGroup, int32_t(ProjektInfo* project, int32_t track, int32_t type), 0);

    // Sets or clears a mix bit (mute 0x2, solo 0x4) of the track, first on
    // every track when exclusive: the strips, the engine's audible tracks and
    // the track's head in the arranger follow; undo makes an undo copy.
    // Empty: No mixer console, the arranger's switches alone hold the state.
    SERVICE(SetTrackMixBit,
            void(ProjektInfo* project, int32_t track, uint32_t bit, bool on, bool exclusive, bool undo));

    // The AUX send state follows the AUX 1 and AUX 2 curve effects of the
    // arrangement's objects and tracks.
    // Empty: No mixer console, no AUX send state to update.
    SERVICE(UpdateMixerAuxState, void(ProjektInfo* arrangement));
};

inline MixerServices& GetMixerServices() { return ServiceTable<MixerServices>(); }
