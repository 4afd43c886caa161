// Tempo estimation: the onsets of the detector vote their intervals into a
// histogram of tempi, the strongest peaks seed tempo tracks, every track
// follows the onsets beat by beat and earns a score, and the best track
// gives the tempo, two alternatives and a beat anchor, with a confidence
// that grows while the same track stays best. Tempi are in beats per
// minute; periods and positions in frames of the material's rate.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

class OnsetDetector;
class TempoEstimation;

struct TempoTrack {
    static constexpr int32_t kOnsets = 100;
    static constexpr int32_t kHistory = 99;

    // Follows the onsets from the last beat up to 120000 frames behind the
    // analysed position.
    void Follow(TempoEstimation& estimation);
    // The score of the beats followed so far; also sets the beat strength.
    float Score();
    [[nodiscard]] bool Active() const { return active != 0; }

    float seedTempo = 0;
    int32_t anchorPosition = 0;
    int32_t anchorIndex = 0;
    std::array<int32_t, 3> missedByRetry{};
    int32_t beatsFollowed = 0;
    float currentTempo = 0;
    float tempoDeviation = 0;
    float periodDrift = 0;
    float score = 0;
    int32_t classSum = 0, classChanges = 0;
    int32_t levelSum = 0, levelChanges = 0;
    int32_t locked = 0;
    float extraOnsets = 0;
    float beatStrength = 0;
    int32_t late = 0, missed = 0;
    // Per onset ring slot: the onset this track took as a beat (0: none),
    // so a slot refilled by a later onset is not taken as hit.
    std::array<int32_t, kOnsets> hits{};
    std::array<int32_t, kOnsets> predicted{};
    int32_t predictedAt = 0;
    int32_t beatCounter = 0;
    int32_t running = 0;
    int32_t beats = 0;
    float intervalSum = 0;
    int32_t period = 0;
    int32_t stablePeriod = 0;
    int32_t seedPeriod = 0;
    int32_t lastBeat = 0;
    int32_t previousLevel = 0, previousClass = 0, previousIndex = 0;
    int32_t missesInRow = 0;
    std::array<int32_t, kHistory> history{};
    int32_t historyAt = 0;
    int32_t active = 0;
    int32_t needsInit = 0;
    int32_t number = 0;
    int32_t chosenByResult = 0;
    int32_t chosenNow = 0;
    int32_t timesChosen = 0;
    int32_t sticky = 0;
    int32_t inARow = 0;      // calls in a row the lock choice named this track
    int32_t lockChoices = 0; // choices in a row as the locked track

private:
    friend class TempoEstimation;
    struct Candidate {
        int32_t index = -1; // in the onset table
        int32_t position = 0;
    };
    [[nodiscard]] Candidate Choose(const TempoEstimation& estimation, int32_t span) const;
    void TakeBeat(TempoEstimation& estimation, int32_t beat, const Candidate& onset);
    void ClearFollowing();
};

struct TempoResult {
    static constexpr int32_t kBins = 4000; // 0.1 BPM each
    static constexpr int32_t kPeaks = 7;

    std::array<float, kBins> histogram{};
    std::array<float, kBins> longTerm{};
    // The last onsets in time order, with the level and class of each.
    std::array<int32_t, 100> onsets{};
    std::array<int32_t, 100> levels{};
    std::array<int32_t, 100> classes{};
    int32_t ringStart = 0; // the ring slot of the table's first onset
    std::array<float, kPeaks> peakTempi{};
    std::array<float, kPeaks> peakMasses{};
    std::array<float, kPeaks> createdTempi{};
    int32_t created = 0;
    float mainTempo = 0;
    int32_t lock = 0;
    float confidence = 0;
    float chosenTempo = 0;
    int32_t chosenTrack = -1;
    float confirmedTempo = 0;
    float lockedInTempo = 0;
    float finalTempo = 0;
    float alternative1 = 0, alternative2 = 0;
    int32_t bestAnchor = 0, bestAnchorIndex = 0;
    int32_t finalAnchor = 0;
};

// One histogram's peaks: the tempi and masses of its seven heaviest
// clusters, after the noise floor of a full histogram is taken off.
struct HistogramPeaks {
    std::array<float, TempoResult::kPeaks> tempi{};
    std::array<float, TempoResult::kPeaks> masses{};
};
HistogramPeaks PickPeaks(std::span<float, TempoResult::kBins> histogram);
// The fastest of the first four peaks that two of them (one, after the
// first try) divide as 2, 1.5 or 1.25; 0 when none does.
float HarmonicTempo(const HistogramPeaks& peaks);

class TempoEstimation {
public:
    static constexpr int32_t kTracks = 120;
    static constexpr int32_t kSeededTracks = 80; // 20 tempi × 4 bar phases
    // The phase tracks after them: 10 tempo columns × 4 bar phases.
    static constexpr int32_t kPhaseColumns = 10, kPhases = 4;

    explicit TempoEstimation(int32_t sampleRate = 44100)
    {
        SetRate(sampleRate);
        ResetTempoResult();
    }
    void SetRate(int32_t sampleRate);
    // The tempo of a period and the period of a tempo at the material's rate.
    [[nodiscard]] float TempoOf(double period) const;
    [[nodiscard]] int32_t PeriodOf(double tempo) const;

    // Both histograms, the onset table, the peak, lock and result fields and
    // all tracks cleared.
    void ResetTempoResult();
    // After `frames` more frames went through the detector, whose onset
    // ring is `ring`: a full step every 60000 frames or when forced; true
    // when one ran.
    bool Step(const OnsetDetector& detector, std::span<const int32_t, 100> ring, int32_t frames, bool force);
    // The best track's tempo and the alternatives into the result; the final tempo.
    float ChooseTrack();
    [[nodiscard]] float RefineLockedTempo(float tempo) const;

    // Bins gained from the onset table's spans of 4 to 19 onsets, each
    // taken as a bar of four beats.
    void VoteIntervals(int32_t reference);

    std::array<TempoTrack, kTracks> tracks{};
    TempoResult result;
    int32_t strict = 0;
    int32_t analysedPosition = 0;
    int32_t sinceFullStep = 0;
    int32_t fullStepPending = 0;
    // Outside the wizard's analysis the phase tracks are seeded here from
    // the tempo alternatives, in place of the histogram peaks.
    std::function<void(TempoEstimation&)> seedPhaseTracks;

private:
    friend struct TempoTrack;
    // A beat the chosen phase track took while the phase tracks follow the
    // alternatives: its three siblings, the same tempo column in the other
    // bar phases, take it too.
    void AdvanceSiblings(const TempoTrack& track, int32_t beat, const TempoTrack::Candidate& onset);
    void FullStep(const OnsetDetector& detector, std::span<const int32_t, 100> ring);
    void SeedFromPeaks();
    void SeedGroup(float tempo);
    [[nodiscard]] bool HasSeed(float tempo) const;
    [[nodiscard]] bool TakesPart(const TempoTrack& track) const;
    // The track of least drift within `tolerance` of `tempo` scoring above
    // 10, or `fallback`.
    [[nodiscard]] int32_t SteadiestNear(float tempo, float tolerance, int32_t fallback) const;

    double m_framesPerMinute = 60.0 * 44100;
};
