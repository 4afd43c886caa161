// The tempo analysis runs: a range of audio read block by block through
// the onset detector, with tempo steps over the onsets found, and the
// search for the start of the music before the main pass. The one global
// context holds the run's detector, estimation and flags; one run at a
// time.
#pragma once

#include "tempo/OnsetDetector.h"
#include "tempo/PhaseTracks.h"
#include "tempo/TapTempo.h"
#include "tempo/TempoAlternatives.h"
#include "tempo/TempoEstimation.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class CAudioEffect;
struct ProjektInfo;
struct SampleInfo;
struct VPointer;

// The progress display of the open tempo dialog, which an offline run
// drives: started with the number of steps and its text, the step reached
// after each block (false when the user cancelled: the run stops), and at
// the end an empty text and step 0. Unset: no display. The dialog also
// learns where the music start search found the music to begin.
struct AnalysisProgress {
    std::function<void(int32_t steps, const std::string& text)> start;
    std::function<bool(int32_t step)> step;
    std::function<void(const std::string& text)> text;
    std::function<void(int32_t position)> musicStart;

    [[nodiscard]] bool Shown() const { return start && step && text; }
};

// Audio as interleaved frames in 16-bit scale: in memory, or read a block
// at a time from where it lies (`read` fills `frames` frames from `at`).
struct AnalysisSource {
    const float* frames = nullptr;
    int32_t channels = 2;
    int32_t length = 0; // frames
    int32_t sampleRate = 44100;
    std::function<void(int32_t at, int32_t frames, float* out)> read{};
};

// Live analysis: the played buffers of a range, analysed ahead on the
// source sample, the music lowered and the beats clicked into them.
struct LiveAnalysis {
    std::vector<float> frames; // the played object's sample, in 16-bit scale
    AnalysisSource source;     // over `frames`
    std::vector<float> block;  // the played buffer while it is clicked, kept for the next
    bool starting = false;     // the next buffer is the first of the run
    int32_t reference = 0;     // the play start: the source frame the positions count from
    int32_t played = 0;        // frames from the reference the next buffer plays from
    int32_t detected = 0;      // frames from the reference the detector consumed
    bool stepped = false;      // the first tempo step ran
    int32_t firstBeat = -999;  // the source frame of the first beat clicked; -999 before
    // For the finder's beat drawing: the source frame played up to and the
    // time of that buffer in milliseconds.
    int32_t playPosition = 0;
    uint32_t playedAtMs = 0;
};

struct TempoStretchContext {
    static constexpr int32_t kBlockSize = 16000;
    static constexpr int32_t kNoStart = -999;
    // The detector's beat table after a general reset, and for an analysis.
    static constexpr int32_t kGeneralBeatTable = 15000, kAnalysisBeatTable = 100;

    OnsetDetector detector;
    TempoEstimation estimation;
    TempoAlternatives alternatives;
    PhaseTracks phases;
    TapState tap;
    TrackLock lock;
    KnownTempo known;
    std::string statusLine; // for the tempo dialogs
    int32_t sinceDisplay = 0;
    int32_t phasePosition = 0; // the phase tracks placed their beats up to here
    std::array<int32_t, OnsetDetector::kRing> onsetRing{};
    int32_t blockSize = kBlockSize;
    int32_t strict = 0;
    float sensitivity = 50.0f;
    int32_t processType = 1;
    int32_t referencePosition = kNoStart; // where the music starts, once known
    int32_t runStart = 0;                 // the source frame the last run's positions count from
    // The first beat the last live run clicked, as the dialog's result
    // keeps it: the alternatives keep the phase heard. kNoStart: none.
    int32_t firstBeat = kNoStart;
    // Cleared to stop a run (Escape, a cancelled progress display); set while one runs.
    std::atomic<int32_t> continueRun{1};
    std::atomic<int32_t> busy{0};
    AnalysisProgress progress;
    LiveAnalysis live;
    // A block read from the source and the block after it, for a source
    // read a block at a time.
    std::vector<float> block, followingBlock;
    // The tempo effect the stretch pass gives the pitch marks to (its
    // buffer 27); null: none.
    CAudioEffect* tempoEffect = nullptr;
};

// Taken by the live analysis for each played buffer and by the tempo
// dialogs while they read the context: the play buffers may be refilled
// on another thread than the dialogs'.
std::recursive_mutex& TempoDialogLock();

// The text of an offline run's progress display.
std::string AnalysisProgressText();

TempoStretchContext& GetTempoStretchContext();

// The context ready for an analysis: process type 1, the sensitivity of
// analysis runs, the detector, estimation and phase tracks reset for the
// rate. The alternatives of the analysis before stay.
void ResetAnalysisOnly(TempoStretchContext& context, int32_t sampleRate);
// Everything cleared, as before the first analysis; the tap and click
// settings and the wizard's lists too.
void ResetAll(TempoStretchContext& context);

enum class AnalysisPass : int32_t { kMain = 0, kMusicStart = 1 };

// Live analysis from the source frame `reference` on (the start of the
// played range): the context reset for the source's rate, the click at
// the finder's fader position and the music at half level. The tempo
// alternatives of the analysis before stay: the phase tracks follow them.
void StartLiveAnalysis(TempoStretchContext& context, const AnalysisSource& source, int32_t reference,
                       int32_t clickFader);
// What a live run found, for the dialog's result when its playback stops.
struct LiveOutcome {
    float tempo = 0; // the followed phase track's, else the estimation's; 0: none
    int32_t bestAnchor = 0, finalAnchor = 0;
    int32_t firstBeat = -999;
};
LiveOutcome GetLiveOutcome(const TempoStretchContext& context);

enum class LiveCommand { kNone, kStarted, kStopped };
// The tempo finder's live command, a toggle: while nothing plays, the wave
// project of the arrangement's first selected audio object plays over its
// marked range as a preview of kind 39, analysed live from the range's
// start with the click at the fader position and the music at half level;
// the second use stops the playback and the analysis, `stopped` learning
// first what the run found.
LiveCommand StartOrStopLiveAnalysis(TempoStretchContext& context, ProjektInfo* arrangement, int32_t clickFader,
                                    const std::function<void(const LiveOutcome&)>& stopped = {});
// The project's audio as the live source played from the source frame
// `reference` on: its first sample, a second mono sample joining it as the
// right channel; false without audio. The next played buffer starts the run.
bool UseLiveSource(TempoStretchContext& context, ProjektInfo* project, int32_t reference);

// The played buffer the playback engine hands on (the provider of the
// audio engine's live tempo entry).
void OnLivePlayBuffer(int16_t* buffer, int32_t frames, int32_t channels);

// One played buffer of `frames` frames in the source's channel layout: the
// analysis runs ahead on the source, the buffer's frames are read from the
// source at the play position, lowered, clicked at the chosen phase
// track's beats and written into `buffer` as 16-bit samples.
void ProcessLiveBuffer(TempoStretchContext& context, const AnalysisSource& source, int16_t* buffer, int32_t frames);

// After `frames` more frames were analysed: the tempo step (every 60000
// frames, or when forced), and the display step with the taps, the status
// line and the locked track after each tempo step and every 20000 frames.
void TempoStep(TempoStretchContext& context, int32_t frames, bool force);
// The block loop over [start, end) frames of the source; the music start
// the start search found, or kNoStart.
int32_t RunAnalysis(TempoStretchContext& context, const AnalysisSource& source, int32_t start, int32_t end,
                    AnalysisPass pass);
// The first onset that eight more follow within 120000 frames, less 1000
// frames (0 near the start); kNoStart when the music has not started.
int32_t FindMusicStart(std::span<const int32_t, OnsetDetector::kRing> ring);
// ---- Ranges of projects ----

enum class AnalysisType : int32_t {
    kBeatMarkers = 0, // the stretch pass: the onsets become the target's "Beat" markers
    kMarkedRange = 1, // the tempo of the marked range
    kWholeSample = 2, // the beat markers of the whole sample, the old ones deleted first
};

// The project's audio as frames in 16-bit scale: its first sample, a second
// mono sample joining a mono first one as the right channel (split
// stereo); false without audio.
bool ReadProjectFrames(ProjektInfo* project, std::vector<float>& frames, AnalysisSource& source);
// The same audio read a block at a time from the project's samples while
// the reader lives.
class ProjectBlockReader {
public:
    explicit ProjectBlockReader(ProjektInfo* project);
    ~ProjectBlockReader();
    ProjectBlockReader(const ProjectBlockReader&) = delete;
    ProjectBlockReader& operator=(const ProjectBlockReader&) = delete;
    // False without audio.
    [[nodiscard]] bool Open() const { return m_channels[0].reader != nullptr; }
    // Reads from here; valid while the reader lives.
    [[nodiscard]] const AnalysisSource& Source() const { return m_source; }

private:
    struct Channel {
        VPointer* reader = nullptr;
        float scale = 1.0f;
        int32_t values = 1; // interleaved values per frame
    };
    void Read(int32_t at, int32_t frames, float* out);
    std::array<Channel, 2> m_channels{};
    AnalysisSource m_source;
};
// A sample's frames in 16-bit scale at its rate (else `rate`); false when empty.
bool ReadSampleFrames(SampleInfo* sample, int32_t rate, std::vector<float>& frames, AnalysisSource& source);

// Analyses [start, end) of the source (the whole sample when null; the
// marked range for kMarkedRange, at most its first 50 seconds with the
// limit); false when cancelled.
bool AnalyseRange(TempoStretchContext& context, ProjektInfo* source, ProjektInfo* target, AnalysisType type,
                  const int32_t* start, const int32_t* end, bool limit);

struct WizardAnalysis {
    enum Status : int32_t { kFound = 0, kKeptTempo = 1, kNoTempo = 2, kNoPhase = 3 };
    static constexpr int32_t kNoBarStart = -999;
    float tempo = 0;
    int32_t status = kFound;
    int32_t bestAnchor = 0;
    int32_t finalAnchor = 0;
    int32_t key = 0;                // the bar hint of the phase the anchors belong to
    int32_t barStart = kNoBarStart; // the beat of four that starts a bar, when the kept tempo's track knows it
    int32_t alternative = -1;       // the alternative chosen in the dialog; -1: the main one
    int32_t chosenEntry = TempoAlternative::kNone;
    int32_t firstBeat = TempoStretchContext::kNoStart; // of the live run before, if any
};
// The wizard's analysis of the project's marked range: its tempo, or the
// kept tempo, or 120 when none was found; false when cancelled.
bool AnalyseForWizard(TempoStretchContext& context, ProjektInfo* project, float keptTempo, WizardAnalysis& result);
// The wizard's result of the analysis that ran: the final tempo and anchors
// (the kept tempo from the main track's beats and bars, else 120, with the
// alternatives built for it), then those of the chosen phase of the
// alternative the result names (the main one when none), which becomes
// the main alternative.
void TakeWizardResult(TempoStretchContext& context, float keptTempo, WizardAnalysis& result);

// The beats of the tempo an earlier analysis found, placed over the
// project's whole marked range by the phase tracks into the wizard's
// lists (`beats`, may be null); kNoPhase when the result chose no phase.
// False when cancelled.
bool AnalyseWithKnownTempo(TempoStretchContext& context, ProjektInfo* project, WizardAnalysis& result,
                           WizardBeats* beats);

// The phase track the beat output follows: the locked one, else the chosen
// one, else the main alternative's first phase; kNone when none is seeded.
int32_t ChosenPhaseTrack(const TempoStretchContext& context);
// The track the analysis settled on for `tempo` from `anchor`: one at that
// very tempo, else the first within 2.5 BPM of it, anchored there; else
// the chosen track of the last tempo step.
int32_t FindMainTrack(const TempoEstimation& estimation, float tempo, int32_t anchor);

// The wizard's analysis of a range: the music start (unless a reference
// position is known), then the main pass from there, and the tempo
// alternatives of the result, which keep the phase of a locked track
// while a reference position is set; the final tempo, 0 when cancelled.
float AnalyseRangeTempo(TempoStretchContext& context, const AnalysisSource& source, int32_t start, int32_t end);
