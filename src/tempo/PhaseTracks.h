// The phase tracks: tempo tracks 80..119, ten tempo columns of four bar
// phases each, seeded from the tempo alternatives. Each places its output
// beats over the analysed blocks, keeps statistics of how its beats lie
// against a reference grid and against the same beat a bar earlier, and
// the chosen one emits its beats: bar starts and other beats to a ring of
// beat events and the wizard's lists, and as a click into played audio.
#pragma once

#include "tempo/BeatOutput.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class OnsetDetector;
class TempoEstimation;
struct TempoAlternatives;

struct PhaseTrack {
    static constexpr int32_t kBeats = 100;
    static constexpr int32_t kNone = -999;

    // Output beats, a ring; each backed by an onset (1) or placed between (0).
    std::array<int32_t, kBeats> beats{};
    std::array<int32_t, kBeats> backed{};
    int32_t beatAt = 0;
    int32_t written = 0;
    int32_t lastWritten = kNone;
    int32_t barCounter = 0;
    int32_t barShift = kNone;
    // Emitted beats with the bar counter each had.
    std::array<int32_t, kBeats> barRing{};
    std::array<int32_t, kBeats> barRingCounter{};
    int32_t barRingAt = 0;
    int32_t emitted = 0;
    int32_t lastEmitted = kNone;

    // Against the reference grid: beats on it, a quarter, a half and three
    // quarters of a period after it.
    std::array<int32_t, 4> nearReference{};
    int32_t counted = 0;
    double distanceSum = 0;
    int32_t latestReferenceBeat = 0; // once more than 12 beats were counted; 0 before
    int32_t beat25 = 0;
    int32_t dominantBin = 0; // 1..4
    float phaseQuality = 0;

    // Per beat of the bar, against the same beat a bar earlier.
    struct BarBeat {
        int32_t counted = 0;
        float classDifference = 0;
        float levelDifference = 0;
        float positionDifference = 0;
    };
    std::array<BarBeat, 4> bar{};
};

struct BeatEvents {
    static constexpr int32_t kSize = 100;
    enum Kind : int32_t { kEmpty = 0, kBarStart = 1, kBeat = 2 };

    std::array<int32_t, kSize> positions{};
    std::array<int32_t, kSize> kinds{};
    std::array<int32_t, kSize> onsetFlags{}; // not 0 for a beat backed by an onset
    std::array<int32_t, kSize> bars{};
    int32_t at = 0;
    int32_t barNumber = 0;
};

// The tempo wizard's beat lists.
struct WizardBeats {
    enum Kind : int32_t { kBeat = 2, kBarStart = 3 };
    std::vector<int32_t> positions;
    std::vector<int32_t> kinds;
};

// The bar references a bar-phase correction starts from: tapped downbeats.
struct BarReferences {
    static constexpr int32_t kNone = -999;
    int32_t newReference = kNone;
    int32_t previous = kNone;
    int32_t saved = kNone;
    int32_t pending = 0;
    int32_t pendingTrack = kNone;
    int32_t lastReference = kNone;
    int32_t lastPeriod = 0;
};

struct ClickSettings {
    ClickTones tones;
    float gain = 1.0f;
    float musicGain = 0.5f;
    int32_t clickOff = 0;
    int32_t accentOff = 0;
    int32_t highIndex = 0, lowIndex = 0;
};
// The click gain of the finder's click fader position.
float ClickGainOf(int32_t faderPosition);

// One block of audio the beats are written into: interleaved frames in
// 16-bit scale, starting at frame `start` of the analysis.
struct EmitBlock {
    float* frames = nullptr; // null: no audio to click into
    int32_t channels = 2;
    int32_t start = 0;
    int32_t end = 0;
};

class PhaseTracks {
public:
    static constexpr int32_t kFirst = 80;
    static constexpr int32_t kCount = 40;
    static constexpr int32_t kColumns = 10;
    static constexpr int32_t kNone = PhaseTrack::kNone;

    // Track 80 + 10 × phase + column.
    static constexpr int32_t TrackOf(int32_t phase, int32_t column) { return kFirst + kColumns * phase + column; }
    static constexpr bool IsPhaseTrack(int32_t track) { return track >= kFirst && track < kFirst + kCount; }

    void Reset();
    // Alternative k (0..8) seeds the four phases of column k + 1 with the
    // anchors of its chosen, second and further entries.
    static void Seed(TempoEstimation& estimation, const TempoAlternatives& alternatives);
    // Places the output beats of `track` in [blockStart, blockEnd) from its
    // hit onsets and its predicted beats.
    void Update(TempoEstimation& estimation, const OnsetDetector& detector, std::span<const int32_t, 100> ring,
                int32_t blockStart, int32_t blockEnd, int32_t track);
    // The beats of `track` in the block: bar phase kept, beats emitted and
    // clicked when the track is the chosen one; `taps` is the tap count.
    void Emit(const TempoEstimation& estimation, EmitBlock block, int32_t track, bool chosen, int32_t taps);
    // Every phase track's bar shift against the reference; the chosen track's.
    int32_t EstimateBarPhase(const TempoEstimation& estimation, int32_t chosen, int32_t reference);
    // The tracks whose beats change least in class and level from a bar
    // before, into the first alternative.
    void MarkBestBarTracks(const TempoEstimation& estimation, TempoAlternatives& alternatives) const;

    PhaseTrack& operator[](int32_t track) { return m_tracks[static_cast<size_t>(track - kFirst)]; }
    const PhaseTrack& operator[](int32_t track) const { return m_tracks[static_cast<size_t>(track - kFirst)]; }

    BeatEvents events;
    int32_t barStart = 0;
    int32_t lastChosen = kNone;
    int32_t unchanged = 0;
    BarReferences references;
    int32_t beatAnchor = 0;        // beats before it are not emitted
    int32_t referencePosition = 0; // the grid the reference statistics count against
    WizardBeats* wizard = nullptr;
    ClickSettings click;

private:
    void Write(PhaseTrack& t, int32_t period, int32_t beat, int32_t backed);
    void EmitOne(PhaseTrack& t, EmitBlock block, bool chosen, int32_t beat, bool backed, bool filledIn);

    std::array<PhaseTrack, kCount> m_tracks{};
};
