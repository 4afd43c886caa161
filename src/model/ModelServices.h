// The model's calls to the subsystems above it, one table per provider. Each
// provider fills its own table from its Install function at start-up
// (shell/ProgramServices.cpp) and empties it again on the way out. The model
// calls through `Call` (core/ServiceCall.h): an empty entry is skipped, or
// gives the neutral answer written beside it, so the model works without the
// provider (tests, batch use, subsystems not built yet).
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

// Filled by the arranger's and storyboard's views (not built yet).
struct ViewServices {
    void (*UpdateTrackOverlaps)(ProjektInfo*, SampleInfo* track) = nullptr;
    void (*ProjektViewSizeChanged)(ProjektInfo*, int32_t from, int32_t to, int mode) = nullptr;
    bool (*IsStoryboardMode)(ProjektInfo*) = nullptr; // false
    // Draw mode of a new arrangement: with the multi-track layout the view's
    // choice (time unit 6), otherwise the first storyboard mode (unit 3).
    bool (*IsMultiTrackLayoutActive)() = nullptr;             // false
    int32_t (*ChooseViewMode)(ProjektInfo*) = nullptr;        // 0
    int32_t (*FirstStoryboardDrawMode)() = nullptr;           // 0
    bool (*IsStoryboardDrawMode)(int32_t drawMode) = nullptr; // false
    uint32_t (*GetDrawModeFlags)(int32_t drawMode) = nullptr; // 0; the flag word of a draw mode 0..3
    // The current view mode's own handling of a block edit (old length, a,
    // b, the BlockEditKind number, factor); false when the mode has none or
    // did not handle it, so that the model keeps its views in step itself.
    bool (*ViewModeHandlesBlockEdit)(ProjektInfo*, int32_t oldLength, int32_t a, int32_t b, int kind,
                                     double factor) = nullptr;
    void (*SetStoryboardIndicator)(bool on) = nullptr;
    void (*RefreshStoryboard)(ProjektInfo*) = nullptr;
    int (*RedrawAllMarkers)(ProjektInfo*) = nullptr; // 1
    void (*RedrawArrangement)(ProjektInfo*, int mode) = nullptr;
    void (*MarkTrackForRedraw)(SampleInfo* track, int view) = nullptr;
    double (*GetSamplesPerFrameUnit)(ProjektInfo*) = nullptr; // pi_Periods / pi_FrameRate (25 fps without one)
    double (*GetGridLengthInSamples)(ProjektInfo*) = nullptr; // pi_SamplesPerUnit stays
    void (*ReleaseProjektView)(ProjektInfo*) = nullptr;       // tooltip, drawing handles
    void (*DeleteTempDC)(void* dc, void* bitmap) = nullptr;
    void (*SetPlayCursorPos)(ProjektInfo*, int32_t position, int32_t margin, uint32_t flags) = nullptr;
    // The position snapped to the raster of the active view (mode 6 and the
    // rounding argument as the caller gives); the position itself when empty.
    int32_t (*SnapPositionInCurrentView)(ProjektInfo*, int32_t position, double rounding, int mode) = nullptr;
    void (*ScaleCurrentTrackView)(ProjektInfo*, double factor) = nullptr;
    // The displayed extent of an object; [start, end) when empty.
    void (*GetObjectDisplayExtent)(ProjektInfo*, PlayListEntry*, int32_t* from, int32_t* to) = nullptr;
    void (*DrawTrackInViews)(ProjektInfo*, int32_t trackIndex) = nullptr;
    void (*RefreshProjectsUsingSample)(ProjektInfo*) = nullptr;
    void (*RefreshProjectInfoTexts)(ProjektInfo*) = nullptr;
    // Arranger edit state: insert ripple, the edit mode.
    bool (*IsArrangerInsertRipple)() = nullptr; // false
    void (*SetRippleCursorPosition)(ProjektInfo*, int32_t position) = nullptr;
    int32_t (*GetArrangerEditMode)() = nullptr; // 0
    // Snaps a position with the active view's snapping: direction 0 to the
    // nearest point, 1 upward, -1 downward. The position itself when empty.
    int32_t (*SnapPosition)(ProjektInfo*, int32_t position, int direction) = nullptr;
    // Ruler steps of the active view (kind 3..6 as GetMarkerStep); 0 unknown.
    double (*GetRulerStep)(ProjektInfo*, int kind) = nullptr;
    // The visible span of the active view; false without a view.
    bool (*GetVisibleRange)(ProjektInfo*, int32_t* from, int32_t* to) = nullptr;
    // Scrolls the active view so that a marker moving from `old` to
    // `position` stays inside the margin (percent of the width; 0: only when
    // it left the view). True when the view scrolled; false when empty.
    bool (*AutoScrollToMarker)(ProjektInfo*, int32_t position, int32_t old, int32_t margin) = nullptr;
    void (*ScrollToPosition)(ProjektInfo*, int32_t position) = nullptr;
    void (*RedrawPlayCursor)(ProjektInfo*) = nullptr;
    void (*ResetTrackObjectStates)(ProjektInfo*) = nullptr;
    void (*ZoomToProjekt)(ProjektInfo*) = nullptr;
    // The title bound to an object by the views; null when none.
    PlayListEntry* (*GetBoundTitle)(ProjektInfo*, PlayListEntry*) = nullptr;
};

// Filled by the application's main frame and its documents (not built yet).
struct DocumentServices {
    ProjektInfo* (*GetActiveDocumentProjekt)() = nullptr; // none
    ProjektInfo* (*GetCurrentProjekt)() = nullptr;        // the arrangement being worked on; none
    // The current project's frame rate; without a project 30000/1001 where
    // the country uses NTSC, else 25 (HookProjectFrameRate).
    double (*GetProjectFrameRate)() = nullptr;
    // The current project's sample rate; 48000 without one (HookProjectSampleRate).
    int32_t (*GetProjectSampleRate)() = nullptr;
    void (*UpdateProjektTitleWindows)(ProjektInfo*) = nullptr;
    void (*RefreshMainFrame)(int flags) = nullptr;
    void (*CloseFrameWindow)(ProjektInfo*) = nullptr; // sends WM_CLOSE
    void (*EndSmartPreview)() = nullptr;              // the music tools' preview of the current range
    void (*ActivateMdiWindow)(ProjektInfo*) = nullptr;
    void (*UpdateDocumentPath)(ProjektInfo*) = nullptr;
    void (*AddToRecentFiles)(ProjektInfo*) = nullptr;
    void (*NotifyArrangementSelectors)() = nullptr;
    void (*RefreshExplorerUsedFiles)() = nullptr;
    void (*UpdateCaptionTexts)() = nullptr;
    // A command of the main window's menu (33114: a new movie, which then
    // is the current project).
    void (*SendMainWindowCommand)(UINT command) = nullptr;
    // A block command of the document on the arrangement's marked (selected)
    // objects, such as 32817: render their effects into their samples.
    int (*RunBlockCommand)(ProjektInfo*, int32_t command) = nullptr; // 0
};

// Filled by playback, the transport and the export engine (not built yet).
struct PlaybackServices {
    bool (*IsPlaybackRunning)() = nullptr;          // false
    ProjektInfo* (*GetPlaybackProjekt)() = nullptr; // none
    void (*StopPlayback)() = nullptr;
    bool (*IsExportRunning)() = nullptr;                // false
    int32_t (*GetPlayPosition)(ProjektInfo*) = nullptr; // ri_Left
    void (*RequestStopIfPlaying)(ProjektInfo*, int32_t position, bool withPosition) = nullptr;
    void (*LocatePlayback)(ProjektInfo*, int32_t position) = nullptr; // stops and locates
    void (*BroadcastPlayPosition)(ProjektInfo*, int32_t position) = nullptr;
};

// Filled by the requesters of the application shell (not built yet).
struct RequesterServices {
    // The file requester fills `path` (folder and name) and tells whether the
    // user changed the proposal; false: cancelled.
    bool (*AskFileName)(UINT titleId, UINT filterId, const char* proposal, char* path, int size,
                        bool* changed) = nullptr;
    // The text requester fills `text`; false: cancelled.
    bool (*AskText)(UINT titleId, const char* proposal, char* text, int size) = nullptr;
    int (*AskTwoButtons)(const char* text, UINT firstButtonId, UINT secondButtonId) = nullptr; // 1 or 2
    void (*ShowMessageId)(UINT id) = nullptr;
    bool (*ConfirmOverwrite)(const char* path) = nullptr; // true
    // The colour dialog; false: cancelled (or no dialog).
    bool (*ChooseColor)(COLORREF initial, COLORREF* out) = nullptr;
    // The folder requester (title and label strings) starting in `start`;
    // fills `folder`, false: cancelled.
    bool (*AskFolder)(UINT titleId, UINT labelId, const char* start, char* folder, int size) = nullptr;
};

// Filled by the program settings in the shell (InstallProgramServices).
struct SettingsServices {
    int32_t (*GetProgramSetting)(const char* section, const char* key, int32_t defaultValue) = nullptr; // the default
    void (*SetProgramSettingString)(const char* section, const char* key, const char* value) = nullptr;
    void (*GetWorkFolder)(int number, char* out, int size) = nullptr; // empty
    int32_t (*GetDefaultTrackCount)() = nullptr;                      // 4
    bool (*IsTempoMatchingOff)() = nullptr;                           // bit 0x8000 of the program flags; false
    // The program-wide track layout type (2 and 4 have fixed tracks).
    int32_t (*GetTrackLayoutType)() = nullptr;       // 0
    void* (*GetEffectiveSystemSettings)() = nullptr; // none
};

// Filled by the project files (InstallProjectFileServices).
struct ProjectFileServices {
    bool (*SaveWaveProjektHeaderFile)(ProjektInfo*) = nullptr;               // true
    bool (*SaveProjectChecked)(ProjektInfo*, int mode) = nullptr;            // true
    bool (*SaveWaveProjektCopyAs)(ProjektInfo*, const char* path) = nullptr; // false
    void (*DeleteSampleFiles)(ProjektInfo*, bool firstHadReference, const char* lastFileName) = nullptr;
    void (*LoadVideoDescriptionFile)(ProjektInfo*) = nullptr;
    bool (*CheckDiskSpaceForNewSample)(ProjektInfo*, const NewProjektParams*) = nullptr; // true
    void (*MakeProjectName)(ProjektInfo*, char* out, int size) = nullptr;
    // The objects that share an object's effect link (the effect search);
    // fills at most `max` entries and returns the count (0 when empty).
    int32_t (*FindObjectsSharingLink)(ProjektInfo*, PlayListEntry*, PlayListEntry** out, int32_t max) = nullptr;
    // Linked removal of objects sharing a place-holder record.
    void (*RemoveObjectWithPlaceHolder)(ProjektInfo*, SampleInfo*, PlayListEntry*) = nullptr;
    // The applied-effect-file records of an object (ple_AppliedEffectFiles):
    // freed with it, deep-copied into a copy of it.
    void (*FreeAppliedEffectFiles)(PlayListEntry*) = nullptr;
    void (*CopyAppliedEffectFiles)(PlayListEntry* target, const PlayListEntry* source) = nullptr;
};

// Filled by media import (InstallImportServices).
struct ImportServices {
    void (*ReleaseCompressedAudioReader)(SampleInfo*) = nullptr;
    // Frees the media reader's data record (pi_ReaderFrameBuffer).
    void (*ReleaseReaderData)(ProjektInfo*) = nullptr;
};

// Filled by the mixer console (not built yet).
struct MixerServices {
    void (*InitArrangementAudio)(ProjektInfo*) = nullptr;
    void (*PrepareMixer)(ProjektInfo*) = nullptr;
    void (*MixerReadTracks)(ProjektInfo*) = nullptr;
    void (*MixerLoadSettings)(ProjektInfo*) = nullptr;
    void (*ResetTrackAudio)(ProjektInfo*, SampleInfo*) = nullptr;
    void (*FreeTrackAudioBuffers)(SampleInfo*) = nullptr;
    SampleInfo* (*GetCurrentTrack)(ProjektInfo*) = nullptr; // the arrangement's current track; none
};

// Filled by the shell's start-up links (shell/ProgramServices.cpp), which
// join the model to subsystems it does not link.
struct ShellServices {
    void (*ReleaseProjektResources)(ProjektInfo*) = nullptr; // mixer, effects, caches, readers, music
};

// Filled by the audio effects framework (not built yet).
struct EffectServices {
    void (*InitMasterEffects)(ProjektInfo*) = nullptr;
    void (*InitObjectEffectDefaults)(PlayListEntry*) = nullptr;
    void (*ReleaseObjectResources)(PlayListEntry*) = nullptr; // effect data, chains, graphs, title data
    void (*CopyObjectResources)(PlayListEntry* target, PlayListEntry* source, uint32_t mode) = nullptr;
    void (*BackupObjectEffects)(PlayListEntry*) = nullptr;
    // The object's audio effect slots go with the object and are copied with it.
    void (*ReleaseObjectAudioFX)(PlayListEntry*) = nullptr;
    void (*CloneObjectAudioFX)(PlayListEntry* target, const PlayListEntry* source) = nullptr;
    // Rebuilds the object's audio effect chain and switches its 3D module
    // (kind 8, id 244) on or off.
    void (*Switch3dAudioModule)(PlayListEntry*, bool on) = nullptr;
};

// Filled by tempo matching and time stretching (not built yet).
struct TempoServices {
    float (*GetPlayListEntryTimeFactor)(PlayListEntry*, uint32_t flags) = nullptr; // from ple_Tsps
    void (*RecomputeTimeFactor)(PlayListEntry*) = nullptr;
    double (*GetSampleTempo)(ProjektInfo*) = nullptr; // -1: none
    // Sets an object's time-stretch factor with an operation code
    // (SetPlayListEntryTSPSResParams); default: ple_Tsps.ts_TempoFactor.
    void (*SetTempoFactor)(PlayListEntry*, double factor, int operation) = nullptr;
    // Sets an object's tempo factor (SetPlayListEntryTSPSResParams) with flags.
    void (*SetObjectTempoFactor)(PlayListEntry*, double factor, uint32_t flags) = nullptr;
    void (*RefreshObjectBeatMarkers)(PlayListEntry*) = nullptr;
    bool (*SetMidiObjectTempo)(PlayListEntry*, double tempo) = nullptr;   // false: unchanged
    int32_t (*LimitObjectDelta)(PlayListEntry*, int32_t delta) = nullptr; // the delta itself
    void (*MoveObjectContent)(PlayListEntry*, int32_t delta) = nullptr;
    bool (*IsTempoFinderOpen)() = nullptr; // false
};

// Filled by the video engine (not built yet).
struct VideoServices {
    // Drops cached frames of an object at a level (1 all, 2 red-eye,
    // 4 geometry, 5 image effects).
    void (*InvalidateObjectFrameCache)(PlayListEntry*, int level) = nullptr;
    // Hands a relative source record to the object's effect data or effect
    // instance.
    void (*SetRelativeSourceRecord)(PlayListEntry*, const void* record, int32_t size) = nullptr;
    void (*ResetVideoMonitor)() = nullptr;
    // The length of the transition in front of the object.
    int32_t (*GetPrecedingTransitionLength)(PlayListEntry*) = nullptr; // 0
    void (*RefreshTransitionCompanion)(PlayListEntry*) = nullptr;
    // The transition of an object for the disc maker: length in samples,
    // type and sub-number; false when it has none.
    bool (*GetObjectTransition)(ProjektInfo*, PlayListEntry*, int32_t* length, int32_t* type, int32_t* sub) = nullptr;
    void (*ShowVideoFrameAt)(ProjektInfo*, int32_t position, bool cached) = nullptr;
    void (*ReleaseTrackVideoPlugin)(SampleInfo*) = nullptr;
    // The plug-in state and host record of an object: released when it is
    // freed, copied with it; and a plug-in source project's record.
    void (*ReleaseObjectVfxPlugin)(PlayListEntry*) = nullptr;
    void (*CopyObjectVfxPlugin)(PlayListEntry* target, const PlayListEntry* source) = nullptr;
    void (*ReleaseProjectVfxPlugin)(ProjektInfo*) = nullptr;
    // The JPEG-2000 companion a picture project keeps open.
    void (*ReleaseProjectJpxHandle)(ProjektInfo*) = nullptr;
    void (*FlushVideoFrameCache)() = nullptr;

    // The object geometry, which the old size and position interpretation
    // (model/OldGeometry.h) builds on. The object's placement area in an
    // output of the size; the whole output.
    RECT (*ComputeObjectPlacement)(PlayListEntry*, const ProjektInfo*, SIZE output) = nullptr;
    // Its source fitted into the placement, before the size and position
    // effects; false: the placement.
    bool (*GetObjectBaseRect)(PlayListEntry*, const ProjektInfo*, int32_t position, SIZE output, double aspect,
                              DoubleRect* out) = nullptr;
    // The rectangle under the current interpretation (exact or rounded);
    // false: the old interpretation's.
    bool (*GetObjectDestQuad)(PlayListEntry*, const ProjektInfo*, int32_t position, SIZE output, double aspect,
                              bool exact, DoubleRect* out) = nullptr;
    // The current interpretation's writers: static values, or curve points
    // at the position, that give the object the rectangle.
    void (*SetObjectSizePosFromScale)(PlayListEntry*, const ProjektInfo*, int32_t position, SIZE output, double aspect,
                                      double left, double top, double width, double height) = nullptr;
    void (*SetObjectSizePosFromRect)(PlayListEntry*, const ProjektInfo*, int32_t position, SIZE output, double aspect,
                                     const DoubleRect& rect) = nullptr;
    SIZE (*GetSourceVideoSize)(PlayListEntry*) = nullptr; // 0 x 0
};

// Filled by the titles (not built yet).
struct TitleServices {
    // The paragraph alignment of the title's text: 1 left, 2 right, else
    // centred.
    int32_t (*GetTitleAlignment)(PlayListEntry*) = nullptr; // 0
    // Fonts of titles written before the font sizes were scaled.
    void (*RescaleOldTitleFonts)(PlayListEntry*, ProjektInfo*) = nullptr;
};

// Filled by the skin (not built yet).
struct SkinServices {
    // A colour (red | green << 8 | blue << 16) or a rectangle; false: the
    // skin does not set it.
    bool (*GetSkinColor)(const char* section, const char* key, COLORREF* out) = nullptr;
    bool (*GetSkinRect)(const char* section, const char* key, int32_t rect[4]) = nullptr;
    int32_t (*GetCurrentSkinIndex)() = nullptr; // 0
};

// Filled by the disc maker (not built yet).
struct DiscServices {
    void (*ReleaseChapterData)(MarkerListEntry*) = nullptr;
    void (*CopyChapterData)(MarkerListEntry* target, const MarkerListEntry* source) = nullptr;
};

// Filled by the MIDI engine (not built yet).
struct MidiServices {
    void (*ResetTrackMidiState)(SampleInfo*, int32_t value) = nullptr;
    void (*AgeMidiProjects)(ProjektInfo*) = nullptr;
};

inline ViewServices& GetViewServices() { return ServiceTable<ViewServices>(); }
inline DocumentServices& GetDocumentServices() { return ServiceTable<DocumentServices>(); }
inline PlaybackServices& GetPlaybackServices() { return ServiceTable<PlaybackServices>(); }
inline RequesterServices& GetRequesterServices() { return ServiceTable<RequesterServices>(); }
inline SettingsServices& GetSettingsServices() { return ServiceTable<SettingsServices>(); }
inline ProjectFileServices& GetProjectFileServices() { return ServiceTable<ProjectFileServices>(); }
inline ImportServices& GetImportServices() { return ServiceTable<ImportServices>(); }
inline MixerServices& GetMixerServices() { return ServiceTable<MixerServices>(); }
inline ShellServices& GetShellServices() { return ServiceTable<ShellServices>(); }
inline EffectServices& GetEffectServices() { return ServiceTable<EffectServices>(); }
inline TempoServices& GetTempoServices() { return ServiceTable<TempoServices>(); }
inline VideoServices& GetVideoServices() { return ServiceTable<VideoServices>(); }
inline TitleServices& GetTitleServices() { return ServiceTable<TitleServices>(); }
inline SkinServices& GetSkinServices() { return ServiceTable<SkinServices>(); }
inline DiscServices& GetDiscServices() { return ServiceTable<DiscServices>(); }
inline MidiServices& GetMidiServices() { return ServiceTable<MidiServices>(); }

// The current project and its rates. Without a provider: no project; the
// current project's rates, else the country's frame rate (25 or 29.97 fps)
// and 48000 Hz.
ProjektInfo* HookCurrentProject();
double HookProjectFrameRate();
int32_t HookProjectSampleRate();

// The model's own entries: the listener registry's model lookups, the
// engine's sample header writes and the curves and time factors the mixer
// applies. Start-up calls them (and fixtures that start the model).
void InstallModelServices();
void RemoveModelServices();
