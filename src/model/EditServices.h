// Services of the views, the transport, the skin, playback and the video
// engine that the markers, ranges, undo copies, moves and per-track
// commands call. Those subsystems sit above the model; each fills its
// entries when it starts. An empty entry is skipped or gives the neutral
// answer named beside it, so the model works headless (tests, batch use).
#pragma once

#include "model/records/ModelRecords.h"

struct EditServices {
    // Playback and the transport.
    int32_t (*GetPlayPosition)(ProjektInfo*) = nullptr;                  // ri_Left
    void (*RequestStopIfPlaying)(ProjektInfo*, int32_t position, bool withPosition) = nullptr;
    void (*LocatePlayback)(ProjektInfo*, int32_t position) = nullptr;    // stops and locates
    void (*BroadcastPlayPosition)(ProjektInfo*, int32_t position) = nullptr;
    void (*ShowVideoFrameAt)(ProjektInfo*, int32_t position, bool cached) = nullptr;

    // The arranger and its views.
    bool (*IsArrangerInsertRipple)() = nullptr;                          // false
    void (*SetRippleCursorPosition)(ProjektInfo*, int32_t position) = nullptr;
    int32_t (*GetArrangerEditMode)() = nullptr;                          // 0
    bool (*IsTempoFinderOpen)() = nullptr;                               // false
    // Snaps a position with the active view's snapping: direction 0 to the
    // nearest point, 1 upward, -1 downward. The position itself when empty.
    int32_t (*SnapPosition)(ProjektInfo*, int32_t position, int direction) = nullptr;
    // Ruler steps of the active view (kind 3..6 as GetMarkerStep); 0 unknown.
    double (*GetRulerStep)(ProjektInfo*, int kind) = nullptr;
    // The visible span of the active view; false without a view.
    bool (*GetVisibleRange)(ProjektInfo*, int32_t* from, int32_t* to) = nullptr;
    // Scrolls the active view so that a marker moving from `old` to
    // `position` stays inside the margin (percent of the width; 0: only when
    // it left the view). True when the view scrolled.
    bool (*AutoScrollToMarker)(ProjektInfo*, int32_t position, int32_t old, int32_t margin) = nullptr;
    void (*ScrollToPosition)(ProjektInfo*, int32_t position) = nullptr;
    void (*RedrawPlayCursor)(ProjektInfo*) = nullptr;
    void (*ResetTrackObjectStates)(ProjektInfo*) = nullptr;
    void (*ZoomToProjekt)(ProjektInfo*) = nullptr;
    // The title bound to an object by the views; null when none.
    PlayListEntry* (*GetBoundTitle)(ProjektInfo*, PlayListEntry*) = nullptr;
    // The objects that share an object's effect link (effect search of the
    // project files); fills at most `max` entries and returns the count.
    int32_t (*FindObjectsSharingLink)(ProjektInfo*, PlayListEntry*, PlayListEntry** out, int32_t max) = nullptr;

    // Skin values: a colour (red | green << 8 | blue << 16) or a rectangle.
    bool (*GetSkinColor)(const char* section, const char* key, COLORREF* out) = nullptr;
    bool (*GetSkinRect)(const char* section, const char* key, int32_t rect[4]) = nullptr;
    int32_t (*GetCurrentSkinIndex)() = nullptr; // 0

    // Dialogs: the colour dialog (false: cancelled).
    bool (*ChooseColor)(COLORREF initial, COLORREF* out) = nullptr;

    // Other subsystems touched by removals and copies.
    void (*ReleaseChapterData)(MarkerListEntry*) = nullptr;
    void (*CopyChapterData)(MarkerListEntry* target, const MarkerListEntry* source) = nullptr;
    void (*ReleaseTrackVideoPlugin)(SampleInfo*) = nullptr;
    void (*ResetTrackMidiState)(SampleInfo*, int32_t value) = nullptr;
    // Linked removal of objects sharing a place-holder record.
    void (*RemoveObjectWithPlaceHolder)(ProjektInfo*, SampleInfo*, PlayListEntry*) = nullptr;
    void (*FlushVideoFrameCache)() = nullptr;
    void (*RefreshExplorerUsedFiles)() = nullptr;
    void (*MixerReadTracks)(ProjektInfo*) = nullptr;
    void (*MixerLoadSettings)(ProjektInfo*) = nullptr;
    void (*ResetTrackAudio)(ProjektInfo*, SampleInfo*) = nullptr;
    void (*FreeTrackAudioBuffers)(SampleInfo*) = nullptr;
    void (*AgeMidiProjects)(ProjektInfo*) = nullptr;
    // The transition of an object for the disc maker: length in samples,
    // type and sub-number; false when it has none.
    bool (*GetObjectTransition)(ProjektInfo*, PlayListEntry*, int32_t* length, int32_t* type, int32_t* sub) = nullptr;
    void (*UpdateCaptionTexts)() = nullptr;
    uint32_t (*GetProgramOptionFlags)() = nullptr; // 0
    void* (*GetEffectiveSystemSettings)() = nullptr;
};

EditServices& GetEditServices();
