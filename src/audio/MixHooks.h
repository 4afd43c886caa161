// What the mixer and the wave-file code need of the subsystems above the
// engine, one table per provider (the model's curves and markers, the views,
// playback, recording, the effects framework and plug-in host, the mixer
// console, MIDI, the settings). Each provider fills its table at start-up;
// an empty entry gives the neutral answer beside it.
#pragma once

#include "listeners/ListenerEvents.h"
#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

struct PlayState;
struct PlayUnit;

struct MixCurvePoint {
    int32_t position; // stored units (source samples scaled by the time factor)
    int32_t value;
};

struct BeatMarkerValue {
    uint32_t status;
    uint32_t position;
};

// A marker handed to an object's source chain with the pulled data.
struct StreamMarker {
    int64_t position; // output frames from the start of the call's block
    char name[30];    // at most 29 characters
    int32_t value;    // -1 none, -2 stream information
};

// Filled by the arrangement model (InstallModelServices): the objects'
// curves and time factors the mixer applies. The markers of wave files and
// the edits of the small engine helpers are not filled yet.
struct ModelMixServices {
    // The points of the object's curve of a type, in order, when its switch
    // is on and the object holds one; false: no such curve.
    bool (*GetActiveCurve)(PlayListEntry*, int32_t type, std::vector<MixCurvePoint>& points) = nullptr;
    float (*GetTimeFactor)(PlayListEntry*, uint32_t flag) = nullptr; // 1.0
    // Markers of a project (wave files).
    MarkerListEntry* (*NewMarker)(ProjektInfo*, int32_t position, const char* name) = nullptr;
    void (*GetDspMarkers)(ProjektInfo*, std::vector<BeatMarkerValue>& markers) = nullptr;
    void (*SetDspMarkers)(ProjektInfo*, const std::vector<BeatMarkerValue>& markers) = nullptr;
    void (*SyncLinkedObjects)(ProjektInfo*, PlayListEntry*) = nullptr;
    void (*RemovePlayListEntry)(SampleInfo* track, PlayListEntry*) = nullptr;
    // Grows or shrinks a sample to `size` values; false on failure.
    bool (*SetSampleSize)(ProjektInfo*, SampleInfo*, int64_t size) = nullptr; // false
};

// Filled by the arranger's views (not built yet).
struct MixViewServices {
    void (*UpdateTrackOverlaps)(ProjektInfo*, SampleInfo* track) = nullptr; // ple_Temp* := plain object times
    PlayListEntry* (*GetCurrentObject)(ProjektInfo*) = nullptr;             // none
};

// Filled by playback, the transport and the export engine (not built yet).
struct MixPlaybackServices {
    ProjektInfo* (*GetPlayingProject)() = nullptr;
    bool (*IsExportRunning)() = nullptr; // false
    // One entry of the play-position history (output time, project position).
    void (*AddPlayPositionEntry)(int64_t outputTime, int32_t position) = nullptr;
    // Only units that record positions, for an arrangement or while a
    // recording window, the BPM finder or a tempo dialog is open: false.
    bool (*PositionHistoryWanted)(ProjektInfo*) = nullptr;
    int32_t (*GetPlayCursorPos)(ProjektInfo*) = nullptr; // 0
    void (*NotifyPlayStateEvent)(PlayStateEvent) = nullptr;
    void (*RequestPlayStop)() = nullptr;
    // Export rendering of a unit: the frame rate of the export settings the
    // export engine attached to the project (false: none), closing the play
    // units, preparing a unit for a project and starting its effects.
    bool (*GetExportFrameRate)(ProjektInfo*, double* frameRate) = nullptr;
    void (*CloseAllPlayUnits)() = nullptr;
    bool (*PrepareUnitForProject)(PlayUnit*, ProjektInfo*, int mode) = nullptr;
    void (*StartUnitEffects)(PlayUnit*) = nullptr;
    void (*SetPlayingProject)(ProjektInfo*) = nullptr;
};

// Filled by recording (not built yet): recording beside playback (program
// option 0x8) reads the next input block of an armed track's ring.
struct RecordingServices {
    // True while a recording runs and the track shows its input (armed).
    bool (*TrackShowsInput)(SampleInfo*) = nullptr;
    void (*AdvanceTrackInputRing)(SampleInfo* track) = nullptr;
};

// Filled by the effects framework (object slots, master slots) and the
// plug-in host (not built yet).
struct MixEffectServices {
    // Reads an object through its source chain (slot 0); false: the object has
    // none and is read directly. *ok receives the read's success.
    bool (*ReadThroughSourceChain)(PlayUnit*, PlayListEntry*, SampleInfo* track, float* buffer, int32_t frames,
                                   int32_t position, bool* ok) = nullptr;
    // The object's slots after its source chain.
    void (*RunObjectOutputChain)(PlayListEntry*, float* buffer, int32_t frames) = nullptr;
    void (*StopObjectChains)(PlayListEntry*) = nullptr;    // LocalPlayStop of every slot
    bool (*HasActiveTailEffect)(PlayListEntry*) = nullptr; // switched-on reverb or echo: false
    void (*ProcessDxChain)(void* chain, float* buffer, int32_t frames) = nullptr;
    void (*ReleaseDxChain)(void** chain) = nullptr; // resets a plug-in chain variable
    // The master source chain; false: the project has none (mixed directly).
    bool (*RunMasterSourceChain)(PlayUnit*, PlayState*, float* mix, int32_t position, int32_t frames,
                                 int32_t frameOffset, int unitIndex, bool* ok) = nullptr;
    // The master slots after the master source chain.
    void (*RunMasterOutputChain)(ProjektInfo*, float* mix, int32_t frames) = nullptr;
    void (*StopProjectChains)(ProjektInfo*) = nullptr;      // all slots of the master and the objects
    double (*GetMasterTempoFactor)(ProjektInfo*) = nullptr; // 1.0
    // The beat markers of a source project in [from, to) (source frames),
    // appended at outputPosition + (marker - from).
    void (*CopySourceBeatMarkers)(ProjektInfo* source, int64_t from, int64_t to, int64_t outputPosition,
                                  std::vector<StreamMarker>& markers) = nullptr;
    int (*GetMasterTempoState)(ProjektInfo*) = nullptr; // 0
    // The object's source chain holds a switched-on short-to-float converter.
    bool (*ObjectConverterOn)(PlayListEntry*) = nullptr; // false
    // Around a playback: the plug-in chains and the effect slots of the
    // master and the objects start (flags 0x2: every master effect switched
    // on) and stop (flags 0x2: the master switches restored).
    void (*StartPlaybackEffects)(ProjektInfo*, PlayUnit*, int flags) = nullptr;
    void (*StopPlaybackEffects)(ProjektInfo*, int flags) = nullptr;
    // Around a playback or a rendering: the plug-in chains of the master,
    // tracks and objects start and stop.
    void (*StartPluginChains)(ProjektInfo*) = nullptr;
    // A played buffer of a wave project (16-bit values) heard through the
    // offline plug-in chain while its editor previews it.
    void (*PreviewOfflineBuffer)(ProjektInfo*, int16_t* values, int32_t frames, int channels) = nullptr;
    void (*StopPluginChains)(ProjektInfo*) = nullptr;
};

// Filled by the mixer console and the preview control (not built yet).
struct MixerConsoleServices {
    bool (*MixerConsoleAcceptsTrack)(SampleInfo*) = nullptr; // false
    void (*PostPeakPosition)(int32_t position, int32_t left, int32_t right, int32_t trackIndex) = nullptr;
    void (*MixerConsoleShowProject)(ProjektInfo*) = nullptr;
    void (*PreviewControlAction)(int action) = nullptr;
    // The mixer project's track for an arrangement track index: its number
    // and name; false when the mixer has no such track.
    bool (*GetMixerTrack)(int32_t trackIndex, int32_t* number, char* name, int size) = nullptr;
    // Switches the level meters of an arrangement's tracks and master on
    // (with the frames of a record buffer) or off while a recording runs.
    void (*SetMixerMetersActive)(ProjektInfo*, bool on, int32_t frames) = nullptr;
};

// Filled by the MIDI engine (not built yet): tracks' MIDI objects are played
// there, not mixed here.
struct MixMidiServices {
    bool (*MidiActive)() = nullptr; // false
    void (*MidiLocate)(int32_t leavingPosition) = nullptr;
    // Renders one MIDI object of a track for the block; returns the running value.
    int32_t (*MidiRenderObjects)(SampleInfo* track, PlayListEntry* object, int32_t position, int32_t frames,
                                 int32_t running) = nullptr;
    void (*MidiSyncEnd)(int32_t running) = nullptr;
};

// Filled by the program settings in the shell (InstallProgramServices).
struct MixSettingsServices {
    int32_t (*GetArrangementModeSetting)(const ProjektInfo*) = nullptr; // 1
};

inline ModelMixServices& GetModelMixServices() { return ServiceTable<ModelMixServices>(); }
inline MixViewServices& GetMixViewServices() { return ServiceTable<MixViewServices>(); }
inline MixPlaybackServices& GetMixPlaybackServices() { return ServiceTable<MixPlaybackServices>(); }
inline RecordingServices& GetRecordingServices() { return ServiceTable<RecordingServices>(); }
inline MixEffectServices& GetMixEffectServices() { return ServiceTable<MixEffectServices>(); }
inline MixerConsoleServices& GetMixerConsoleServices() { return ServiceTable<MixerConsoleServices>(); }
inline MixMidiServices& GetMixMidiServices() { return ServiceTable<MixMidiServices>(); }
inline MixSettingsServices& GetMixSettingsServices() { return ServiceTable<MixSettingsServices>(); }

// The hooks with their neutral answers.
ProjektInfo* MixHookPlayingProject();
bool MixHookExportRunning();
float MixHookTimeFactor(PlayListEntry* object, uint32_t flag);
double MixHookMasterTempoFactor(ProjektInfo* project);
