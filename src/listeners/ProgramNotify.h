// The free notify functions that senders call, and the table of services
// they reach in other subsystems. The registry lives below the model, the
// engine and the views, so everything it calls upwards goes through
// ProgramListenerServices: each subsystem fills its own entries when it
// starts; an empty entry is skipped.
#pragma once

#include "core/ServiceCall.h"
#include "listeners/ListenerEvents.h"

#include <cstdint>

struct ProjektInfo;
struct PlayListEntry;
struct MarkerListEntry;
struct SampleInfo;
class CGeneralProgramListenerAccu;

// Filled by the audio engine (InstallAudioEngineLinks): the registry it
// holds. Without it no listener hears anything.
struct ListenerEngineServices {
    CGeneralProgramListenerAccu* (*GetRegistry)() = nullptr; // none
};

// Filled by the arrangement model (InstallModelServices). While they are
// empty no project can exist, so every project counts as not live.
struct ListenerModelServices {
    ProjektInfo* (*FindVIPOfObject)(PlayListEntry*) = nullptr; // none
    bool (*IsVIPInList)(ProjektInfo*) = nullptr;               // false
    bool (*IsWaveProjektInList)(ProjektInfo*) = nullptr;       // false
    bool (*HasProjektView)(ProjektInfo*) = nullptr;            // false
    void (*LockSample)(SampleInfo*) = nullptr;
    void (*CreateUndoProjekt)(ProjektInfo*) = nullptr;
};

// The follow-ups of events in the windows, views, transport and caches
// above the model (not built yet; each will fill its own entries). An empty
// entry is skipped or answers false, none or 0.
struct ProgramListenerServices {
    // Object event follow-ups.
    void (*CloseDynamicFxDialogFor)(ProjektInfo*, PlayListEntry*) = nullptr;
    void (*ForgetRecordingObject)(PlayListEntry*) = nullptr;
    void (*DropObjectFromFrameCache)(int cache, PlayListEntry*) = nullptr;
    ProjektInfo* (*GetCurrentProject)() = nullptr;
    ProjektInfo* (*DuplicateMidiProject)(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to,
                                         int32_t copyFlag) = nullptr;
    void (*ReopenDynamicFxDialogFor)(PlayListEntry*) = nullptr;
    bool (*IsObjectsListWindowOpen)() = nullptr;
    void (*RefreshObjectsListObject)(PlayListEntry*) = nullptr;
    void (*RefreshObjectsListMarker)(MarkerListEntry*) = nullptr;

    // Project event follow-ups.
    void (*MarkCurrentDiscProjektChanged)() = nullptr; // SetProjektChangeCount(disc project, 1)
    void (*CopyMidiProjectsForRange)(ProjektInfo*, ProjektInfo*) = nullptr;
    void (*ApplyOutputFormatToVideoMode)(ProjektInfo*) = nullptr;
    void (*RefreshProjectViews)(ProjektInfo*, int32_t) = nullptr;
    void (*NotifyVipSelectors)() = nullptr;
    void (*SyncSmartPreviewProject)(ProjektInfo*) = nullptr;
    void (*MixerUpdateMasterFaders)(ProjektInfo*) = nullptr;

    // Play-state follow-ups.
    void (*NotifyVideoOutputPlayState)(ProjektInfo*, PlayStateEvent) = nullptr;
    void (*ViewPlayState)(ProjektInfo*, PlayStateEvent, int32_t) = nullptr; // the view's second interface
    void (*NotifyRecorderBarPlayStart)(ProjektInfo*) = nullptr;
    void (*NotifyRecorderBarPlayStop)(ProjektInfo*) = nullptr;
    void (*UpdateTransportShuttleState)() = nullptr;
    void (*SongWizardShowPlaying)() = nullptr;
    void (*SongWizardShowStopped)() = nullptr;
    void (*SetSmartPreviewActive)(int32_t) = nullptr;
    void (*SetFrameCachePlayMode)(int cache, int32_t mode) = nullptr;
    void (*RefreshPlayCursorAndMixer)(ProjektInfo*, int32_t, int32_t) = nullptr;
    void (*EndTemporaryPlayback)() = nullptr;
    void (*EndVideoEffectPreview)(ProjektInfo*) = nullptr;
    void (*NotifyExportSwitch)(PlayStateEvent, ProjektInfo*) = nullptr;
    // Bit 0 of the global view flags: the arrangement is redrawn when playback stops.
    bool (*RedrawArrangementAfterStop)() = nullptr;
    void (*RedrawArrangement)(ProjektInfo*, int32_t) = nullptr;
    void (*RefreshAllFrameCaches)(int32_t) = nullptr;
    void (*ResetPictureCacheFlags)() = nullptr;
    bool (*IsStoppingPlayback)() = nullptr;
    void (*NotifyDiscMakerExport)(ProjektInfo*, PlayStateEvent) = nullptr;
    void (*PostToMainWindow)(uint32_t message, uintptr_t wParam, intptr_t lParam) = nullptr;
};

inline ListenerEngineServices& GetListenerEngineServices() { return ServiceTable<ListenerEngineServices>(); }
inline ListenerModelServices& GetListenerModelServices() { return ServiceTable<ListenerModelServices>(); }
inline ProgramListenerServices& GetProgramListenerServices() { return ServiceTable<ProgramListenerServices>(); }

// The registry, or null before the engine starts and after it exits.
CGeneralProgramListenerAccu* GetProgramListenerAccu();

// Without a project, the arrangement holding the object is searched for
// (when someone listens).
void NotifyObjectEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event);
// The removal of an object its list has already let go: it is on no track, so
// there is no arrangement to search for (the search would walk every open
// object for nothing) and listeners hear none.
void NotifyUnlinkedObjectRemoved(PlayListEntry* object);
void NotifyObjectValueEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event, int32_t value);
void NotifyProjectEvent(ProjektInfo* project, ProjektInfo* other, ProjectEvent event, int32_t value);
void NotifyPlayStateEvent(ProjektInfo* project, PlayStateEvent event);
void NotifyMarkerEvent(ProjektInfo* project, MarkerListEntry* marker, MarkerEvent event);
void NotifyApplicationStateEvent(ApplicationStateEvent event);
void NotifyMidiObjectsDuplicated(ProjektInfo* project);

// Project validity as the notify functions see it.
bool IsValidProjektForNotify(ProjektInfo* project);
