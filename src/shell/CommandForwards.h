// The work of project-window commands that belongs to subsystems of their
// own: the transport window, the media explorer, disc authoring, capture
// and the TV recorder, the video tools, the effect and tool dialogs, the
// settings dialogs, the main frame's layouts and the online services. One
// table per provider; each provider fills its table at start-up, and an
// empty entry leaves the command without effect (or answers the value
// beside it). The command table (DocumentCommandTable.cpp) decides which
// entry a command reaches, with which arguments and after which guards.
#pragma once

#include "core/ServiceCall.h"

#include <cstdint>

struct ProjektInfo;
struct PlayListEntry;
class CWnd;

// The transport window.
struct TransportCommandHost {
    void (*Play)(ProjektInfo*) = nullptr;
    void (*Stop)(ProjektInfo*) = nullptr;
    void (*Cancel)(ProjektInfo*) = nullptr;
    void (*StopAndRewind)(ProjektInfo*) = nullptr;
    void (*MoveEndToProjektEnd)(ProjektInfo*) = nullptr;
    void (*FastForward)(ProjektInfo*) = nullptr;
    void (*Rewind)(ProjektInfo*) = nullptr;
    void (*ShuttleForward)(int fast, int step) = nullptr;
    void (*ShuttleBackward)(int fast, int step) = nullptr;
    // The preview state of the transport; 0.
    uint32_t (*GetPreviewState)() = nullptr;
    // The transport's run mode (2: loop play); 0.
    int (*GetRunMode)() = nullptr;
};

// Folders the media explorer is asked to show.
enum class ExplorerFolder { AudioEffects, VideoMixEffects, VisualEffects, SpecialFolder1 };

// The media explorer pane.
struct ExplorerCommandHost {
    void (*ActivateTab)(int tabId) = nullptr;
    void (*ClickButton)(const char* buttonName) = nullptr;
    void (*ShowFolder)(int mode, ExplorerFolder folder) = nullptr;
    void (*ExecuteCommand)(int command) = nullptr;
    // The video effects tab with the sub-page of the command (52600..52699).
    void (*OpenEffectSubPage)(unsigned command) = nullptr;
};

// Disc authoring and the burning programs.
struct DiscCommandHost {
    void (*OpenProjectIntoDisc)() = nullptr;
    void (*OpenBurnFilesDialog)() = nullptr;
    void (*BurnMovieFiles)(ProjektInfo*) = nullptr;
    void (*BurnProjectAndFiles)() = nullptr;
    void (*BurnBackupCopy)() = nullptr;
    void (*BurnDiscImageAgain)() = nullptr;
    void (*StartDiscCopy)() = nullptr;
    void (*StartDiscShrink)() = nullptr;
    bool (*IsDiscMakerVisible)() = nullptr; // false
};

// Capture, the DV device and the TV recorder's commercial search.
struct CaptureCommandHost {
    void (*RunCaptureCommand)(ProjektInfo*, int mode, unsigned command, unsigned id, int flags) = nullptr;
    // Set while a DV capture runs from the DV command.
    void (*SetDvRecording)(bool on) = nullptr;
    void (*PlayFullScreenOnDevice)(ProjektInfo*) = nullptr;
    // The copy-decision dialog; it sends the chosen command to the main window.
    void (*AskCopyDecision)() = nullptr;
    void (*FindAndCutCommercials)(ProjektInfo*) = nullptr;
    void (*CommercialSearchWholeMovie)(ProjektInfo*, int showWholeMovie) = nullptr;
    void (*DeleteCommercialBreaks)(ProjektInfo*) = nullptr;
    void (*DeleteCommercialMarkers)(ProjektInfo*) = nullptr;
};

// The frame cache, the video engine and the video monitor.
struct VideoCommandHost {
    void (*ShowFrameCacheSettingsDialog)() = nullptr;
    void (*ShowFrameCacheDebugWindow)() = nullptr;
    void (*MeasureFrameCacheSpeed)(ProjektInfo*, int, int, int) = nullptr;
    void (*TestFrameCacheReaders)(ProjektInfo*) = nullptr;
    void (*RemoveAllVideoEffects)(ProjektInfo*, int mode) = nullptr;
    // The object's transition copied to all objects (or the following ones).
    void (*CopyTransitionToAllObjects)(ProjektInfo*, PlayListEntry*, int following) = nullptr;
    void (*ApplyTransitionsToAllObjects)(ProjektInfo*, PlayListEntry*) = nullptr;
    void (*CutsToBeats)(ProjektInfo*) = nullptr;
    void (*SetVideoInPoint)(ProjektInfo*) = nullptr;
    void (*SetVideoOutPoint)(ProjektInfo*) = nullptr;
    void (*GoToVideoInPoint)(ProjektInfo*) = nullptr;
    void (*GoToVideoOutPoint)(ProjektInfo*) = nullptr;
    void (*VideoMonitorDefaultAction)() = nullptr;
    bool (*HasObjectVideoEffect)(PlayListEntry*) = nullptr;        // false
    bool (*IsPictureZoomMode)(PlayListEntry*, int mode) = nullptr; // false
    // 0 when the object's reader answers and no analysis is attached; -1.
    int (*GetVideoAnalysisState)(PlayListEntry*) = nullptr;
};

// The effect pages, the audio tools and the music tools.
struct EffectCommandHost {
    void (*ToggleInterlaceInterpolation)(ProjektInfo*) = nullptr;
    void (*ToggleAntiFlickerFilter)(ProjektInfo*) = nullptr;
    void (*ToggleCropEdgeStabilisation)(ProjektInfo*) = nullptr;
    void (*OpenVideoEffectsPage)(ProjektInfo*, PlayListEntry*) = nullptr;
    void (*OpenMovieEffectsDialog)(ProjektInfo*, PlayListEntry*, int page) = nullptr;
    // The freehand filter's settings; false: cancelled.
    bool (*AskFreehandFilter)(ProjektInfo*) = nullptr; // false
    void (*OpenAudioCleaningDialog)(ProjektInfo*) = nullptr;
    void (*RunGaterCommand)(ProjektInfo*) = nullptr;
    void (*OpenBpmFinder)(ProjektInfo*) = nullptr;
    void (*RunBpmFinderDialog)(ProjektInfo*) = nullptr;
    void (*OpenBpmWizard)(PlayListEntry*, ProjektInfo*, int mode) = nullptr;
    void (*OpenMixerPanel)(ProjektInfo*, int panel) = nullptr;
    void (*OpenMixerWindow)(ProjektInfo*) = nullptr;
    bool (*IsMixerOpen)() = nullptr;             // false
    ProjektInfo* (*GetMixerProject)() = nullptr; // none
    void (*CreateSlideshowSubtitles)(ProjektInfo*) = nullptr;
    void (*OpenCadrelle)(ProjektInfo*) = nullptr;
};

// The settings and property dialogs.
struct SettingsDialogHost {
    void (*ShowMovieSettingsDialog)(ProjektInfo*, int page) = nullptr;
    void (*ApplyProjectVideoSettings)(ProjektInfo*, int fromDefaults, int redraw) = nullptr;
    void (*SetObjectSourceAspect4To3)(ProjektInfo*) = nullptr;
    void (*SetObjectSourceAspectFromPicture)(ProjektInfo*) = nullptr;
    void (*ShowObjectProperties)(ProjektInfo*) = nullptr;
    void (*ShowObjectLengthDialog)(ProjektInfo*, PlayListEntry*) = nullptr;
    void (*ShowObjectLengthDialogMulti)(ProjektInfo*, PlayListEntry*) = nullptr;
    // The object editor's tick for an aspect command (34978, 34979); false.
    bool (*IsSourceAspectChecked)(ProjektInfo*, unsigned command) = nullptr;
};

// The main frame: its screens, layout windows and download links.
struct FrameCommandHost {
    void (*MainFrameScreenCommand)(int screen) = nullptr;
    void (*SetMainScreenMode)(int mode, int redraw) = nullptr;
    void (*ToggleLayoutWindows)(int window) = nullptr;
    void (*ToggleStandardLayout)() = nullptr;
    uint32_t (*GetCurrentLayoutOptions)() = nullptr; // 0
    int (*GetCurrentLayoutNumber)() = nullptr;       // 0
    void (*SetCurrentLayout)(int number) = nullptr;
    bool (*IsLayoutWindowVisible)(int window) = nullptr; // false
    // The download page of an installation key ("BurnerDownloadLink", ...).
    void (*OpenDownloadLink)(const char* key) = nullptr;
    void (*RunMainFrameProjectTool)(ProjektInfo*) = nullptr;
};

// The online services.
struct OnlineCommandHost {
    void (*OpenContentServiceBrowser)() = nullptr;
    void (*ExportMovieMediaToAlbum)(ProjektInfo*, int mode, int all, int flags) = nullptr;
    void (*ExportMovieToAlbum)(ProjektInfo*, int mode, int video, int movie, int a, int b) = nullptr;
    void (*OpenAlbumDownloadDialog)() = nullptr;
    void (*OpenOnlineAlbumPage)() = nullptr;
    void (*RunAlbumServicesDialog)() = nullptr;
    void (*ImportMediaBackup)() = nullptr;
    void (*RunAlbumRangeCommand)(unsigned command, ProjektInfo*) = nullptr;
    void (*OpenContentCatalogue)(CWnd* owner, int a, int b) = nullptr;
    void (*RunContentServiceDialog)(CWnd* owner, int mode, int request, int subKind, int flags) = nullptr;
};

// The arrangement work of commands that no built part does yet: the views'
// object choices and cursor moves, the movie export and the object dialogs.
struct ArrangementCommandHost {
    void (*LoadMovieIntoProject)(ProjektInfo*) = nullptr;
    void (*ApplyObjectChoice)(ProjektInfo*, int choice) = nullptr;
    void (*StepObjectChoice)(ProjektInfo*, int step) = nullptr;
    bool (*HasObjectChoices)(ProjektInfo*) = nullptr; // false
    void (*StoryboardJoinWithNext)(ProjektInfo*) = nullptr;
    void (*ShowFromStartMarker)(ProjektInfo*) = nullptr;
    void (*ShowToEndMarker)(ProjektInfo*) = nullptr;
    // To the next (1) or previous (2) edge of a kind, with two media masks.
    void (*MoveCursorToEdge)(ProjektInfo*, int kind, int direction, int mask, int mask2) = nullptr;
    void (*ToggleObjectDisplay)(ProjektInfo*) = nullptr;
    void (*ExportMovieFile)(ProjektInfo*) = nullptr;
    // A new movie made of the part of the project from `position` to `end`,
    // named after the project with "_%02ld" and a free number; none when
    // it could not be made.
    ProjektInfo* (*SplitMovieAtPosition)(ProjektInfo*, int32_t position, int32_t end, int undo, int flags) = nullptr;
    void (*SwitchSelectedObjectsOption)(ProjektInfo*, int on) = nullptr;
    void (*RemoveGapsOfSelection)(ProjektInfo*) = nullptr;
    void (*CreateWaveformImages)(ProjektInfo*) = nullptr;
    void (*ShowAudioVideoOffsetDialog)(ProjektInfo*) = nullptr;
    // The object whose audio-video offset the dialog shows; none.
    PlayListEntry* (*GetAudioVideoOffsetObject)(ProjektInfo*) = nullptr;
    void (*ImportProjectsDialog)() = nullptr;
    void (*LoadObjectVideoEffects)(ProjektInfo*, PlayListEntry*) = nullptr;
    void (*SaveObjectEffectsAsIfx)(PlayListEntry*, int mode) = nullptr;
    void (*OpenBarcadonDialog)(ProjektInfo*) = nullptr;
};

// The engines behind the object tools: picture zoom and motion, video
// cleaning, scene recognition, frame tables, picture files, the stereo
// split, titles, transitions and chapter markers.
struct ObjectToolHost {
    void (*SetPictureZoomMode)(PlayListEntry*, ProjektInfo*, int mode) = nullptr;
    void (*ApplyMotionEffect)(PlayListEntry*, int number) = nullptr;
    void (*OpenVideoCleaningDialog)(ProjektInfo*, PlayListEntry*) = nullptr;
    void (*RunSceneRecognition)(PlayListEntry*) = nullptr;
    void (*CreateFrameTable)(PlayListEntry*) = nullptr;
    void (*SaveObjectsAsPictures)(PlayListEntry* const* objects, int count, int flags) = nullptr;
    // The two channels of [start, end) written as "<name>_Left.WAV" and
    // "<name>_Right.WAV"; the last argument is the project's memory flag.
    void (*SplitStereoToMono)(ProjektInfo*, int32_t start, int32_t end, bool inMemory) = nullptr;
    void (*OpenTitleEditor)(PlayListEntry*, ProjektInfo*) = nullptr;
    void (*EditObjectTitle)(PlayListEntry*, ProjektInfo*) = nullptr;
    void (*InsertDefaultTitle)(ProjektInfo*, int flags) = nullptr;
    void (*UpdateTitleObjectBitmap)(PlayListEntry*, ProjektInfo*, int flags) = nullptr;
    // The 3D value of the object's title record; false without a record.
    bool (*SetTitle3DValue)(PlayListEntry*, double value) = nullptr; // false
    // The kind of the last dynamic pop-up menu built (48: the transitions); 0.
    int (*GetPopupMenuKind)() = nullptr;
    void (*ApplyTransitionBetweenObjects)(ProjektInfo*, PlayListEntry*, int number, int flags) = nullptr;
    // The first object with the transition mark; none.
    PlayListEntry* (*FindTransitionFocusObject)(ProjektInfo*) = nullptr;
    // The transition after the object written as a transition file; false.
    bool (*SaveTransitionFile)(ProjektInfo*, PlayListEntry*, const char* path) = nullptr;
    // The chapter-marker settings edited (false: cancelled), stored as the
    // new defaults, and the markers made from them (true on success).
    bool (*EditChapterMarkerSettings)(ProjektInfo*) = nullptr;         // false
    bool (*GenerateChapterMarkers)(ProjektInfo*, int flags) = nullptr; // false
    // The whole movie drawn into the video monitor, one band per track,
    // with the part the arranger shows framed; nothing without a monitor.
    void (*DrawMovieOverview)(ProjektInfo*) = nullptr;
};

inline TransportCommandHost& GetTransportCommandHost() { return ServiceTable<TransportCommandHost>(); }
inline ExplorerCommandHost& GetExplorerCommandHost() { return ServiceTable<ExplorerCommandHost>(); }
inline DiscCommandHost& GetDiscCommandHost() { return ServiceTable<DiscCommandHost>(); }
inline CaptureCommandHost& GetCaptureCommandHost() { return ServiceTable<CaptureCommandHost>(); }
inline VideoCommandHost& GetVideoCommandHost() { return ServiceTable<VideoCommandHost>(); }
inline EffectCommandHost& GetEffectCommandHost() { return ServiceTable<EffectCommandHost>(); }
inline SettingsDialogHost& GetSettingsDialogHost() { return ServiceTable<SettingsDialogHost>(); }
inline FrameCommandHost& GetFrameCommandHost() { return ServiceTable<FrameCommandHost>(); }
inline OnlineCommandHost& GetOnlineCommandHost() { return ServiceTable<OnlineCommandHost>(); }
inline ObjectToolHost& GetObjectToolHost() { return ServiceTable<ObjectToolHost>(); }
inline ArrangementCommandHost& GetArrangementCommandHost() { return ServiceTable<ArrangementCommandHost>(); }
