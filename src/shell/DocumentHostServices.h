// What the project document and its commands ask of the subsystems above
// the model that are not built yet: the views, the main frame, the engines'
// windows, the disc maker, the settings record, the number requester and
// the usage counters. One table per provider, each entry with its neutral
// answer beside it; the provider fills its table at start-up. Calls go
// through `Call` (core/ServiceCall.h), so an empty entry is skipped or
// answers the neutral value. The model's own tables (model/ModelServices.h)
// serve what they already name: the current project, playback, redraws.
#pragma once

#include "core/ServiceCall.h"

#include <cstdint>

struct ProjektInfo;
class CFrameWnd;

// Zoom and scroll steps of a project's current view; what `a` and `b` mean
// is said beside each.
enum class ViewMotion {
    ZoomToProject,
    ZoomToCursorRange,
    ZoomInAtCursor,
    ZoomOutAtCenter,
    ZoomToWholeMovie,
    ZoomToTimeSpan, // a: seconds
    ZoomToPictureObject,
    ZoomWaveViewVerticallyIn,
    ZoomWaveViewVerticallyOut,
    ShiftWaveViewUp,
    ShiftWaveViewDown,
    ScrollToStart,
    ScrollToEnd,
    ScrollPageLeft,
    ScrollHalfPageLeft,
    ScrollHalfPageRight,
    ScrollPageRight,
    FitViewEndToProject,
    ScrollBy,   // a, b: the view's scroll codes
    ShiftRange, // a, b: the view's shift codes
};

// The arranger and storyboard views.
struct DocumentViewHost {
    void (*MoveView)(ProjektInfo*, ViewMotion, int32_t a, int32_t b) = nullptr;
    void (*SetViewTrackSelection)(ProjektInfo*) = nullptr;
    void (*ResetViewScrollPositions)(ProjektInfo*) = nullptr;
    void (*UpdateProjectInfoTexts)(ProjektInfo*, int mode) = nullptr;
    // The flag word of draw mode 0..3 of the views' table; 0.
    uint64_t (*GetDrawModeFlags)(int32_t index) = nullptr;
    // Whether the project's view shows video objects (an arrangement's does);
    // empty: true for an arrangement.
    bool (*IsVideoModeActive)(ProjektInfo*) = nullptr;
    void (*SetViewActive)(ProjektInfo*, bool active) = nullptr;
    void (*UpdateToolWindows)(ProjektInfo*) = nullptr;
    void (*UpdateProjectModeFlag)(ProjektInfo*) = nullptr;
    void (*RedrawDirtyTracks)(ProjektInfo*) = nullptr;
    void (*RefreshProjectViews)(ProjektInfo*, int mode) = nullptr;
    // The window of the current view mode repainted whole when it is an
    // arranger window.
    void (*RepaintArrangerWindow)(ProjektInfo*) = nullptr;
    void (*DrawMarkersInViews)(ProjektInfo*) = nullptr;
    // Moves the start and end markers to the range and redraws them.
    void (*SetStartAndEndMarkers)(ProjektInfo*, int32_t left, int32_t right) = nullptr;
    void (*SwitchViewMode)(ProjektInfo*, int32_t drawMode, int redraw) = nullptr;
    void (*ZoomToTimeSpan)(ProjektInfo*, double seconds) = nullptr;
    // What the frame zoom measures in the current view: the widest picture
    // thumbnail of the objects at their track heights, the first track's
    // visible area (pixels and samples) and a text's width in the view's
    // font; 0 (nothing visible) without a view.
    int (*GetWidestThumbnailWidth)(ProjektInfo*) = nullptr;
    bool (*GetVisibleTrackArea)(ProjektInfo*, int* pixels, int32_t* first, int32_t* last) = nullptr; // false
    int (*MeasureViewText)(ProjektInfo*, const char* text) = nullptr;
    // The select-all of the current view mode: true lets the model select.
    bool (*SelectAllInViewMode)(ProjektInfo*) = nullptr; // true
    void (*FocusViewWindow)(ProjektInfo*) = nullptr;
    // The storyboard's own clipboard.
    bool (*StoryboardClipboardHasObjects)() = nullptr; // false
    void (*StoryboardCut)(ProjektInfo*) = nullptr;
    void (*StoryboardCopy)(ProjektInfo*) = nullptr;
    void (*StoryboardPaste)(ProjektInfo*) = nullptr;
    void (*StoryboardDeleteSelection)(ProjektInfo*) = nullptr;
};

// The main frame and its window layout.
struct DocumentFrameHost {
    void (*FocusMainFrame)() = nullptr;
    void (*UpdateDiscFillLevel)() = nullptr;
    // 0 in the record screen, 1 in the edit screen; 1.
    int (*GetMainScreenMode)() = nullptr;
    void (*UpdateSceneCountDisplay)(ProjektInfo*) = nullptr;
    // A new project frame joins the layout as the "Arranger" window and the
    // active layout's windows are shown again.
    void (*RegisterArrangerFrame)(CFrameWnd*) = nullptr;
    // The file of the explorer's double-click (recent files); false: not opened.
    bool (*HandleExplorerFileAction)(const char* path, int32_t index, uint32_t flags) = nullptr;
};

// The engines' windows: recording, mixer, disc maker.
struct DocumentEngineHost {
    void (*CloseRecordWindowFor)(ProjektInfo*) = nullptr;
    void (*SetMixerProject)(ProjektInfo*) = nullptr;
    void (*SetPlayingProject)(ProjektInfo*) = nullptr;
    void (*DetachPlayingProject)(ProjektInfo*) = nullptr;
    void (*ReleaseOtherProjectsObjectData)(ProjektInfo*) = nullptr;
    // The movie the disc maker works on; empty: the first movie shown.
    ProjektInfo* (*GetOpenMovieProject)(int mode) = nullptr;
    void (*DiscMakerRemoveMovie)(ProjektInfo*) = nullptr;
    bool (*ReplaceDiscWorkingMovie)(ProjektInfo*) = nullptr; // false
    bool (*IsBurnerInstalled)() = nullptr;                   // false
};

// The settings record's flag words that document commands read and switch.
enum class SettingWord {
    FactorsFlags,     // [Factors] Flags
    FactorsFlags2,    // [Factors] Flags2
    FactorsFlags3,    // [Factors] Flags3
    SpecialGridFlags, // [Special] GridFlags
    ColorsTimeWindow, // [Colors] TimeWindowFlags
    DrawModeArranger, // [DrawModeOptions] DrawModeArranger
    SettingsFlags,    // [Settings] Flags
};

struct DocumentSettingsHost {
    uint32_t (*GetWord)(SettingWord) = nullptr; // 0
    void (*SetWord)(SettingWord, uint32_t value) = nullptr;
    // [ContentPath] AudioPath: where the audio file dialog starts; empty.
    void (*GetAudioFolder)(char* out, int size) = nullptr;
};

// Requesters and usage counters of the application shell.
struct DocumentShellHost {
    // The number requester: the value in and out, title, caption and text
    // ids, bounds; false: cancelled (or no requester).
    bool (*AskNumberValue)(double* value, unsigned titleId, unsigned captionId, unsigned textId, double minimum,
                           double maximum) = nullptr;
    // A use counted in [section] key, with a value (flags 0x24: set, not add).
    void (*CountUse)(const char* section, const char* key, int32_t value, uint32_t flags) = nullptr;
};

inline DocumentViewHost& GetDocumentViewHost() { return ServiceTable<DocumentViewHost>(); }
inline DocumentFrameHost& GetDocumentFrameHost() { return ServiceTable<DocumentFrameHost>(); }
inline DocumentEngineHost& GetDocumentEngineHost() { return ServiceTable<DocumentEngineHost>(); }
inline DocumentSettingsHost& GetDocumentSettingsHost() { return ServiceTable<DocumentSettingsHost>(); }
inline DocumentShellHost& GetDocumentShellHost() { return ServiceTable<DocumentShellHost>(); }

// A settings word and one of its bits, read and switched.
inline uint32_t GetSettingWord(SettingWord word) { return Call(GetDocumentSettingsHost().GetWord, 0u, word); }
inline bool IsSettingBitSet(SettingWord word, uint32_t bit) { return (GetSettingWord(word) & bit) != 0; }
void ToggleSettingBit(SettingWord word, uint32_t bit);
void CountDocumentUse(const char* section, const char* key, int32_t value = 1, uint32_t flags = 0);
