// What the media placement and the edit commands ask of the subsystems above
// them (views, program settings, skin, sound pool, disc, explorer). The
// entries are filled by those subsystems at start-up; an empty entry gives
// the answer written beside it. The model's own tables (ViewServices,
// PlaybackServices, DocumentServices) serve where they already hold an entry.
#pragma once

#include "core/ServiceCall.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct NewProjektParams;
struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
class CVideoEffects;

// Words of the program flags the placement reads (GetProgramFlagWord).
constexpr int PROGRAM_FLAGS_FIRST = 0;
constexpr int PROGRAM_FLAGS_MIDDLE = 1;
constexpr int PROGRAM_FLAGS_SECOND = 2;
constexpr uint32_t PF1_TEMPO_FROM_FOLDER = 0x200000; // first word
constexpr uint32_t PF2_RATE_CONVERSION = 0x800;      // second word

struct EditingServices {
    uint32_t (*GetProgramFlagWord)(int word) = nullptr; // 0
    // A position snapped for a track's view (rounding up with the flags).
    int32_t (*SnapPositionForTrack)(ProjektInfo*, SampleInfo* track, int32_t position, uint32_t flags) = nullptr;
    COLORREF (*GetCommonSkinColor)(int index) = nullptr; // 0
    bool (*IsSoundPoolLoop)(const char* path) = nullptr; // false
    // The arrangement's default fades: true with the time in milliseconds
    // and the two curve kinds; false when the arrangement has none.
    bool (*GetDefaultFades)(ProjektInfo*, int32_t* milliseconds, int8_t* inShape, int8_t* outShape) = nullptr;
    void (*ResetAndRefreshViews)(ProjektInfo*) = nullptr;
    void (*ZoomViewToRange)(ProjektInfo*, int32_t from, int32_t to) = nullptr;
    int32_t (*SamplesPerPixel)(ProjektInfo*) = nullptr; // 0: unknown, no zoom
    void (*RefreshDiscFillLevel)() = nullptr;
    // The title editor after a title was inserted; false when it removed
    // the object.
    bool (*OpenTitleEditor)(ProjektInfo*, PlayListEntry*) = nullptr; // true
    // Usage counters (section, key).
    void (*CountUse)(const char* section, const char* key) = nullptr;
    // The key state of Shift (1), Ctrl (2) and Alt (4).
    uint32_t (*GetKeyState)() = nullptr; // 0
    // Free bytes of the volume that holds a folder; -1 when unknown
    // (the stand-in answers from the file system).
    int64_t (*GetFreeDiskBytes)(const char* folder) = nullptr;
    // The folder of the slide effects (empty: none).
    const char* (*GetSlideFolder)() = nullptr;
    bool (*HasVfxPluginsFolder)() = nullptr; // false
    // The first view slot's band of shown tracks moved so that the track is
    // its last one, and the views reset.
    void (*ScrollStoryboardToObject)(ProjektInfo*, PlayListEntry*) = nullptr;
    // A project file opened into a window of its own (views); first: the
    // first of a dropped list.
    void (*OpenProjectFromFile)(const char* path, bool first) = nullptr;
    // The disc project being authored (disc authoring); none.
    ProjektInfo* (*GetCurrentDiscProject)() = nullptr;
    // The storyboard's own delete of the selected objects.
    void (*DeleteStoryboardSelection)(ProjektInfo*) = nullptr;
    // The movie format: the recorder's and the time-code window's consent,
    // the frame rate a video's reader gives (0 without one), the format
    // applied to the preview monitors and the monitor fitted to the current
    // project.
    bool (*MayAdaptMovieFormat)() = nullptr; // true
    double (*GetVideoReaderFrameRate)(ProjektInfo*) = nullptr;
    void (*ApplyProjectVideoFormat)(ProjektInfo*) = nullptr;
    void (*FitVideoMonitor)() = nullptr;
    // Effect and transition files applied to an object (effect modules,
    // video engine); false: not applied.
    bool (*LoadEffectFileIntoObject)(PlayListEntry*, const char* path) = nullptr;
    bool (*ApplyTransitionFile)(PlayListEntry*, const char* path, int32_t* length) = nullptr;
    // The effect selection dialog: which of the object's video effects to
    // take; false when cancelled (empty: every effect of the object).
    bool (*SelectObjectEffects)(PlayListEntry*, CVideoEffects* chosen) = nullptr;
    // A video media project written anew to a path from its open reader
    // (RGB24, the program's video output flags); false when not written.
    bool (*RewriteVideoFromReader)(ProjektInfo* media, const char* path) = nullptr;
    // The audio of a video file extracted into a new wave project (import
    // layer): 0 or 1 with the project, any other answer a failure.
    int (*ExtractVideoAudio)(const char* path, ProjektInfo* arrangement, ProjektInfo** out) = nullptr; // 2
    // The arranger actions: the layout kind of the first layout window at or
    // above a window (0 none), whether it is the video monitor's window and
    // the monitor's project, the media explorer's selected files, the
    // smart-preview project and its source file, and the preview's own
    // template insertion (true when it handled the file) and end.
    int32_t (*GetLayoutKindOfWindow)(void* window) = nullptr; // 0
    bool (*IsVideoMonitorWindow)(void* window) = nullptr;     // false
    ProjektInfo* (*GetMonitorProject)() = nullptr;
    void (*GetExplorerSelectedFiles)(std::vector<std::string>* files) = nullptr;
    ProjektInfo* (*GetSmartPreviewProject)() = nullptr;
    bool (*GetPreviewSourceFile)(std::string* path) = nullptr; // false: no preview source
    bool (*InsertPreviewIntoTemplate)(const char* path, int32_t start, int32_t end) = nullptr; // false
    void (*EndPreviewInsert)() = nullptr;
    // The mixer's windows and the audio recording window, those that exist
    // (raised when the video monitor is activated).
    void (*GetFloatingWindows)(std::vector<void*>* windows) = nullptr;
    bool (*IsTvRecorderMode)() = nullptr; // false
    // A new movie's document: the program-wide view flag follows its draw
    // mode; the shown documents are tiled and the window layout applied
    // again; the disc maker takes the movie; the mixer switch and the tempo
    // display follow it.
    void (*FollowDrawMode)(int32_t drawMode) = nullptr;
    void (*TileDocumentWindows)() = nullptr;
    void (*ReapplyWindowLayout)() = nullptr;
    void (*DiscMakerAddMovie)(ProjektInfo*) = nullptr;
    void (*SyncMixSwitch)(ProjektInfo*) = nullptr;
    void (*UpdateTempoDisplay)(ProjektInfo*) = nullptr;
    // The explorer's loop collections: whether one claims a file (with the
    // loop's position, -1 when unknown), and the path of the variant it
    // picks for a position.
    bool (*ClaimLoopCollectionFile)(const char* path, int32_t* position) = nullptr;              // false
    bool (*PickLoopVariant)(const char* path, int32_t position, std::string* variant) = nullptr; // false
    // The smart preview: whether it is switched on, and the object it makes
    // of a file (null: the file is inserted as usual).
    bool (*IsSmartPreviewOn)() = nullptr; // false
    PlayListEntry* (*PreviewFileAsObject)(const char* path) = nullptr;
    // Numbered loop series: the sound pool's folders (kind 5) and those it
    // excludes, the program's current hard-disk folder, the files of the
    // explorer's current folder, and the series record of an object.
    bool (*IsSoundPoolFolder)(const char* folder) = nullptr;         // false
    bool (*IsExcludedSoundPoolFolder)(const char* folder) = nullptr; // false
    void (*GetHardDiskFolder)(std::string* folder) = nullptr;        // none
    void (*GetExplorerFolderFiles)(std::vector<std::string>* files) = nullptr;
    void (*RecordLoopSeriesObject)(PlayListEntry*) = nullptr;
    // The project file extension of the sibling audio editor (empty: none),
    // and whether a window belongs to a view (its child windows).
    const char* (*GetSiblingEditorExtension)() = nullptr;
    bool (*IsWindowOfView)(void* view, void* window) = nullptr; // false
    // A new movie with its document window made from parameters; null when
    // none was made.
    ProjektInfo* (*CreateMovieDocument)(const NewProjektParams*) = nullptr;
    // The disc authoring module: a movie's estimated size on the disc in
    // bytes (0 unknown), its window shown for a movie (or none) with the add
    // flag, its edit tab hidden and its edit mode set (0 off).
    int64_t (*EstimateMovieSizeOnDisc)(ProjektInfo*) = nullptr; // 0
    void (*ShowDiscMaker)(ProjektInfo* movie, int add) = nullptr;
    void (*HideDiscMakerEditTab)() = nullptr;
    void (*SetDiscMakerEditMode)(int mode) = nullptr;
    // Disc projects through the disc authoring module (opened through the
    // loader's entry): a new one made in a folder, the open documents asked
    // whether they may close, and the module's entry after an on-disc restore.
    ProjektInfo* (*CreateDiscProject)(const char* folder) = nullptr;
    bool (*QueryCloseDocuments)() = nullptr; // true
    void (*CallDiscMakerFunction)() = nullptr;
    // A notice with one button that the user may hide for good (its answer
    // kept under the key); without it the notice is shown every time.
    void (*ShowHideableNotice)(const char* text, UINT buttonId, const char* key) = nullptr;
    // The file requester with a subject field (title and group files): the
    // subject comes in as the proposal and goes out as the user left it;
    // false when cancelled.
    bool (*AskFileNameWithSubject)(UINT titleId, UINT filterId, const char* proposal, char* path, int size,
                                   std::string* subject) = nullptr;
    // The title editor's side of title presets: whether the user edited the
    // title's text (its user-text flag is set and its text is not empty) and
    // that flag set or cleared; a title file's display text; a text given to
    // a title; room made for a multi-track title file; a new title object
    // made from a title file at a position of a track (null when none).
    bool (*HasUserTitleText)(PlayListEntry*) = nullptr; // false
    void (*SetUserTitleTextFlag)(PlayListEntry*, bool on) = nullptr;
    bool (*ReadTitleFileText)(const char* path, std::string* text) = nullptr; // false
    void (*ApplyTitleText)(PlayListEntry*, const std::string& text, ProjektInfo* current) = nullptr;
    void (*MakeRoomForTitleFile)(PlayListEntry*, const char* path, ProjektInfo* current) = nullptr;
    PlayListEntry* (*InsertTitleFromFile)(ProjektInfo*, const char* path, int32_t track, int32_t start) = nullptr;
};

inline EditingServices& GetEditingServices() { return ServiceTable<EditingServices>(); }

inline uint32_t ProgramFlagWord(int word) { return Call(GetEditingServices().GetProgramFlagWord, 0u, word); }
