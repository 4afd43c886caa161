// Services of other subsystems (views, markers, undo, project files, audio
// effects, mixer, video, export, transitions) that the model core calls. The model sits below
// them, so each owner fills its entries when it starts; an empty entry is
// skipped, or gives the neutral answer named beside it.
#pragma once

#include "model/records/ModelRecords.h"

struct ModelServices {
    // Views.
    void (*UpdateTrackOverlaps)(ProjektInfo*, SampleInfo* track) = nullptr;
    void (*ProjektViewSizeChanged)(ProjektInfo*, int32_t from, int32_t to, int mode) = nullptr;
    bool (*IsStoryboardMode)(ProjektInfo*) = nullptr; // false
    // Draw mode of a new arrangement: with the multi-track layout the view's
    // choice (time unit 6), otherwise the first storyboard mode (unit 3).
    bool (*IsMultiTrackLayoutActive)() = nullptr;           // false
    int32_t (*ChooseViewMode)(ProjektInfo*) = nullptr;      // 0
    int32_t (*FirstStoryboardDrawMode)() = nullptr;         // 0
    bool (*IsStoryboardDrawMode)(int32_t drawMode) = nullptr; // false
    void (*SetStoryboardIndicator)(bool on) = nullptr;
    void (*RefreshStoryboard)(ProjektInfo*) = nullptr;
    int (*RedrawAllMarkers)(ProjektInfo*) = nullptr;   // 1
    void (*RedrawArrangement)(ProjektInfo*, int mode) = nullptr;
    void (*MarkTrackForRedraw)(SampleInfo* track, int view) = nullptr;
    double (*GetSamplesPerFrameUnit)(ProjektInfo*) = nullptr; // pi_Periods / pi_FrameRate (25 fps without one)
    double (*GetGridLengthInSamples)(ProjektInfo*) = nullptr;
    void (*UpdateProjektTitleWindows)(ProjektInfo*) = nullptr;
    void (*RefreshMainFrame)(int flags) = nullptr;
    void (*ReleaseProjektView)(ProjektInfo*) = nullptr; // tooltip, drawing handles
    void (*DeleteTempDC)(void* dc, void* bitmap) = nullptr;
    // Markers and place holders.
    void (*SetPlayCursorPos)(ProjektInfo*, int32_t position, int32_t margin, uint32_t flags) = nullptr;
    // Project files.
    bool (*SaveWaveProjektHeaderFile)(ProjektInfo*) = nullptr;        // true
    bool (*SaveProjectChecked)(ProjektInfo*, int mode) = nullptr;     // true
    void (*DeleteSampleFiles)(ProjektInfo*, bool firstHadReference, const char* lastFileName) = nullptr;
    void (*LoadVideoDescriptionFile)(ProjektInfo*) = nullptr;
    void (*ReleaseCompressedAudioReader)(SampleInfo*) = nullptr;
    bool (*CheckDiskSpaceForNewSample)(ProjektInfo*, const NewProjektParams*) = nullptr; // true
    // Audio effects, mixer, video, music.
    float (*GetPlayListEntryTimeFactor)(PlayListEntry*, uint32_t flags) = nullptr; // from ple_Tsps
    void (*RecomputeTimeFactor)(PlayListEntry*) = nullptr;
    void (*InitArrangementAudio)(ProjektInfo*) = nullptr;
    void (*PrepareMixer)(ProjektInfo*) = nullptr;
    void (*InitMasterEffects)(ProjektInfo*) = nullptr;
    void (*ReleaseProjektResources)(ProjektInfo*) = nullptr; // mixer, effects, caches, readers, music
    void (*ReleaseObjectResources)(PlayListEntry*) = nullptr; // effect data, chains, graphs, title data
    void (*CopyObjectResources)(PlayListEntry* target, PlayListEntry* source, uint32_t mode) = nullptr;
    bool (*CopyObjectCurves)(PlayListEntry* target, PlayListEntry* source) = nullptr;
    void (*InitObjectEffectDefaults)(PlayListEntry*) = nullptr;
    double (*GetSampleTempo)(ProjektInfo*) = nullptr; // -1 without one
    // Sets an object's time-stretch factor with an operation code
    // (SetPlayListEntryTSPSResParams); default: ple_Tsps.ts_TempoFactor.
    void (*SetTempoFactor)(PlayListEntry*, double factor, int operation) = nullptr;
    void (*BackupObjectEffects)(PlayListEntry*) = nullptr;
    void (*RefreshObjectBeatMarkers)(PlayListEntry*) = nullptr;
    bool (*SetMidiObjectTempo)(PlayListEntry*, double tempo) = nullptr; // false: unchanged
    int32_t (*LimitObjectDelta)(PlayListEntry*, int32_t delta) = nullptr; // the delta itself
    void (*MoveObjectContent)(PlayListEntry*, int32_t delta) = nullptr;
    void (*UpdateCrossfadeFlags)(ProjektInfo*, int flag) = nullptr;
    // The position snapped to the raster of the active view (mode 6 and the
    // rounding argument as the caller gives); the position itself when empty.
    int32_t (*SnapPositionInCurrentView)(ProjektInfo*, int32_t position, double rounding, int mode) = nullptr;
    void (*ScaleCurrentTrackView)(ProjektInfo*, double factor) = nullptr;
    bool (*IsTempoMatchingOff)() = nullptr; // bit 0x8000 of the program flags
    // Playback.
    bool (*IsPlaybackRunning)() = nullptr;
    ProjektInfo* (*GetPlaybackProjekt)() = nullptr;
    void (*StopPlayback)() = nullptr;
    ProjektInfo* (*GetActiveDocumentProjekt)() = nullptr;
    ProjektInfo* (*GetCurrentProjekt)() = nullptr; // the arrangement being worked on; null: none
    void (*CloseFrameWindow)(ProjektInfo*) = nullptr; // sends WM_CLOSE
    void (*AddToRecentFiles)(ProjektInfo*) = nullptr;
    void (*NotifyArrangementSelectors)() = nullptr;
    int32_t (*GetProgramSetting)(const char* section, const char* key, int32_t defaultValue) = nullptr;
    void (*SetProgramSettingString)(const char* section, const char* key, const char* value) = nullptr;
    // Requesters of the application shell. The file requester fills `path`
    // (folder and name) and tells whether the user changed the proposal;
    // false: cancelled. The text requester fills `text`.
    bool (*AskFileName)(UINT titleId, UINT filterId, const char* proposal, char* path, int size, bool* changed) = nullptr;
    bool (*AskText)(UINT titleId, const char* proposal, char* text, int size) = nullptr;
    int (*AskTwoButtons)(const char* text, UINT firstButtonId, UINT secondButtonId) = nullptr; // 1 or 2
    void (*ShowMessageId)(UINT id) = nullptr;
    bool (*ConfirmOverwrite)(const char* path) = nullptr; // true
    // Folders and names of other subsystems.
    void (*GetWorkFolder)(int number, char* out, int size) = nullptr;
    int32_t (*GetDefaultTrackCount)() = nullptr; // 4
    void (*MakeProjectName)(ProjektInfo*, char* out, int size) = nullptr;
    // Saving and views.
    bool (*SaveWaveProjektCopyAs)(ProjektInfo*, const char* path) = nullptr;
    void (*UpdateDocumentPath)(ProjektInfo*) = nullptr;
    void (*RefreshProjectsUsingSample)(ProjektInfo*) = nullptr;
    void (*RefreshProjectInfoTexts)(ProjektInfo*) = nullptr;
    void (*ActivateMdiWindow)(ProjektInfo*) = nullptr;
    void (*ResetVideoMonitor)() = nullptr;
    // Hands a relative source record to the object's effect data or effect
    // instance (video engine).
    void (*SetRelativeSourceRecord)(PlayListEntry*, const void* record, int32_t size) = nullptr;

    // Time formats, effect values, curves and track objects.
    // The current project's frame rate; without a project 30000/1001 where
    // the country uses NTSC, else 25.
    double (*GetProjectFrameRate)() = nullptr;
    // The current project's sample rate; 48000 without one.
    int32_t (*GetProjectSampleRate)() = nullptr;
    // Drops cached frames of an object at a level (1 all, 2 red-eye,
    // 4 geometry, 5 image effects).
    void (*InvalidateObjectFrameCache)(PlayListEntry*, int level) = nullptr;
    bool (*IsExportRunning)() = nullptr; // false
    // The length of the transition in front of the object; 0 when none.
    int32_t (*GetPrecedingTransitionLength)(PlayListEntry*) = nullptr;
    // Rebuilds the object's audio effect chain and switches its 3D module
    // (kind 8, id 244) on or off.
    void (*Switch3dAudioModule)(PlayListEntry*, bool on) = nullptr;
    // The displayed extent of an object; [start, end) when empty.
    void (*GetObjectDisplayExtent)(ProjektInfo*, PlayListEntry*, int32_t* from, int32_t* to) = nullptr;
    // The mouse mode flags of the arranger (0x400 Intelli, 0x4000 Stretch).
    bool (*IsMouseModeFlagSet)(uint32_t flag) = nullptr; // false
    // The program-wide track layout type (2 and 4 have fixed tracks); 0.
    int32_t (*GetTrackLayoutType)() = nullptr;
    void (*RefreshTransitionCompanion)(PlayListEntry*) = nullptr;
    // Sets an object's tempo factor (SetPlayListEntryTSPSResParams).
    void (*SetObjectTempoFactor)(PlayListEntry*, double factor, uint32_t flags) = nullptr;
    void (*DrawTrackInViews)(ProjektInfo*, int32_t trackIndex) = nullptr;
};

ModelServices& GetModelServices();

// The current project and its rates with the documented fallbacks.
ProjektInfo* HookCurrentProject();
double HookProjectFrameRate();
int32_t HookProjectSampleRate();

// Fills the model's entries in the listener registry's and the engine's
// service tables; CreateProjekt calls it, start-up may too.
void InstallModelListenerServices();
