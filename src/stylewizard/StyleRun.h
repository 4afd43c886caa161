// One application of a style to the first track of an arrangement: the
// styled range and its marks, the plan of lengths, the balance volumes, the
// undo snapshot that lets every run start from the unstyled objects, and
// the test run that logs each entry once.
#pragma once

#include "model/records/ModelRecords.h"
#include "stylewizard/VideoStyles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The "Annulla" button of the wizard's questions.
constexpr UINT IDS_CANCEL = 1583;

// vsw_Mode: given when the wizard opens.
constexpr uint32_t VSW_MODE_AUTOMATIC = 0x1;
constexpr uint32_t VSW_MODE_NO_ADVANCED = 0x2;
constexpr uint32_t VSW_MODE_BLINK = 0x4;
constexpr uint32_t VSW_MODE_RANGE_GIVEN = 0x8;
constexpr uint32_t VSW_MODE_NO_MUSIC = 0x10;
constexpr uint32_t VSW_MODE_NO_INTRO = 0x20;
constexpr uint32_t VSW_MODE_NO_OUTRO = 0x40;
constexpr uint32_t VSW_MODE_NO_MUSIC_FIT = 0x80;

// vsw_RunFlags: the current run.
constexpr uint32_t VSW_RUN_CANCELLED = 0x1;
constexpr uint32_t VSW_RUN_BEAT_FITTING = 0x2;
constexpr uint32_t VSW_RUN_DELETING = 0x4;
constexpr uint32_t VSW_RUN_TEST = 0x8;
constexpr uint32_t VSW_RUN_MUSIC_INSERT = 0x10;
constexpr uint32_t VSW_RUN_FINISHED = 0x20;
constexpr uint32_t VSW_RUN_NOT_STARTED = 0x40;

// vsw_ApplyState: kept between runs.
constexpr uint32_t VSW_APPLY_CLEAR_RANGE = 0x1;
constexpr uint32_t VSW_APPLY_SCALE_FROM_SNAPSHOT = 0x2;
constexpr uint32_t VSW_APPLY_RESTORE_FIRST = 0x4;

// The wizard's fields a run reads and writes.
struct StyleRunState {
    ProjektInfo* vsw_Project = nullptr;
    ProjektInfo* vsw_UndoSnapshot = nullptr;
    int32_t vsw_MarkerStart = 0, vsw_MarkerEnd = 0;
    int32_t vsw_RangeStart = 0, vsw_RangeEnd = 0;
    int32_t vsw_FirstStart = 0, vsw_LastEnd = 0;
    int32_t vsw_SampleRate = 0;
    int32_t vsw_Intensity = 50;
    int32_t vsw_Balance = 50;
    int32_t vsw_UseMusic = 0, vsw_FitToMusic = 0, vsw_IntroText = 0, vsw_UseMarkerRange = 0, vsw_DetectScenes = 0;
    int32_t vsw_AnalyseScenes = 1;
    int32_t vsw_UseFirst = 0, vsw_UseLast = 0;
    uint32_t vsw_Mode = 0;
    uint32_t vsw_RunFlags = 0;
    uint32_t vsw_ApplyState = VSW_APPLY_CLEAR_RANGE;
    int32_t vsw_Busy = 0;
    int32_t vsw_Progress = 0;
    // The music list: full paths, laid in this order.
    std::vector<std::string> vsw_MusicFiles;
    // The dialog's intro text, used while vsw_IntroText is on.
    std::string vsw_IntroTitle;
    // The progress line: what the current step does.
    std::string vsw_StatusText;
    // The progress bar of the step running: its range and position.
    int32_t vsw_BarLower = 0, vsw_BarUpper = 1, vsw_BarPos = 0;
    // Shows the line and the bar where a dialog runs the style.
    std::function<void(const StyleRunState&)> vsw_ShowProgress;
    // The dialog's buttons a run must not be left to: off while it changes
    // the arrangement, back as they were when it ends or gives up.
    std::function<void(bool)> vsw_EnableButtons;
    // Stops the style's preview animation of the dialog once a run starts.
    std::function<void()> vsw_StopAnimation;
    double vsw_OrigVolume = -1.0, vsw_MusicVolume = -1.0;
    int32_t vsw_PlanTotal = 0, vsw_PlanVideo = 0, vsw_PlanPictures = 0, vsw_PlanTransitions = 0;
    int32_t vsw_AvgTransition = 0, vsw_PlanInserts = 0, vsw_PlanExtra = 0;
    int32_t vsw_MusicFitState = 0, vsw_MusicFitState2 = 0;
    // The length slider (0..200, 100 the middle), the value its last scaling
    // started from, and whether moving it scales (0 while the dialog resets it).
    int32_t vsw_LengthSlider = 100, vsw_LengthPrevious = 100, vsw_LengthSliderOn = 1;
    // The seed of the run's random choices; 0: the time in seconds.
    uint32_t vsw_Seed = 0;
    // The wave projects the music files were loaded into, with each file's
    // size and change time then: a next run keeps them open while the files
    // stay as they were.
    struct LoadedMusic {
        std::string path;
        ProjektInfo* project = nullptr;
        int64_t size = 0, changed = 0;
    };
    std::vector<LoadedMusic> vsw_LoadedMusic;
};

// The style's factor of the intensity slider: 1.0 up to 50, then 0.1 more
// for each step.
double StyleIntensityFactor(int32_t intensity);
void ComputeBalanceVolumes(StyleRunState& run);

// The run (the apply button, the automatic timer and the test button).
void ApplyStyle(StyleRunState& run);
// Marker types of the range.
constexpr int32_t MARKER_TYPE_START = 1;
constexpr int32_t MARKER_TYPE_END = 2;

MarkerListEntry* FindMarkerOfType(ProjektInfo* project, int32_t type);
// The start and end markers moved to the two positions.
void MoveRangeMarkers(ProjektInfo* project, int32_t start, int32_t end);
// The marker range as the range of a wizard opened without one: both
// markers moved to the movie when no picture or video lies between them,
// and switched off when they span the whole movie (true: its check box
// is hidden).
bool InitRangeFromMarkers(StyleRunState& run);
// The wizard's cancel: the arrangement as before the last run and the
// markers where they were when the wizard opened.
void RevertStyleRuns(StyleRunState& run);
// The styled range: between the markers, videos cut there with their
// partners, or from the first picture or video to the end of the first
// track.
void PrepareRange(StyleRunState& run);
// Marks the objects of the first track lying inside the range as styled.
void MarkRangeObjects(StyleRunState& run);
void UpdateRangeBounds(StyleRunState& run);
void ShiftTrailingObjects(StyleRunState& run, int32_t delta);
// Whether objects foreign to the style lie in [from, to) below the first
// track; without testOnly they are removed.
bool ClearRange(StyleRunState& run, int32_t from, int32_t to, bool testOnly);
void PlanStyleLengths(StyleRunState& run, VideoStyleListEntry* style);
// Keeps the progress and lets the waiting timers run (the preview and the
// animation move on during a run).
void PumpTimerMessages(StyleRunState& run, int32_t progress);
// The step's progress bar: a new range (at its lower end), a position, a
// step forward; each shown at once.
void SetStyleProgressRange(StyleRunState& run, int32_t lower, int32_t upper);
void SetStyleProgressPos(StyleRunState& run, int32_t position);
void StepStyleProgress(StyleRunState& run, int32_t by = 1);
// True (and the run marked cancelled) once Escape is held down.
bool IsStyleRunCancelled(StyleRunState& run);
// A step's status line in the log channel "ASP: StyleWizard", its text in
// the dialog's progress line.
void ShowStyleStep(StyleRunState& run, const char* status, UINT text);
// Gives each object of the first track the next unused entry and logs it
// in "test.tst" of the project folder.
void RunStyleTest(StyleRunState& run, VideoStyleListEntry* style);
