// The phase tracks' beat output: skipped beats filled in, bar starts from
// the bar counter, the click levels written into the block, the bar phase
// a tapped downbeat sets, and the tapped phase chosen among the entries.
#include "tempo/PhaseTracks.h"

#include "tempo/OnsetDetector.h"
#include "tempo/TapTempo.h"
#include "tempo/TempoAlternatives.h"
#include "tempo/TempoEstimation.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kTrack = PhaseTracks::TrackOf(0, 1);

struct Fixture {
    TempoEstimation estimation;
    PhaseTracks phases;
    WizardBeats wizard;

    Fixture()
    {
        estimation.tracks[kTrack].currentTempo = 120;
        estimation.tracks[kTrack].active = 1;
        phases.wizard = &wizard;
    }
    void Beats(std::initializer_list<std::pair<int32_t, int32_t>> beats)
    {
        PhaseTrack& t = phases[kTrack];
        for (auto [at, backed] : beats) {
            t.beats[static_cast<size_t>(t.beatAt)] = at;
            t.backed[static_cast<size_t>(t.beatAt)] = backed;
            t.beatAt = (t.beatAt + 1) % PhaseTrack::kBeats;
            ++t.written;
        }
    }
};

} // namespace

// Beats at 0, 1 and 4 periods: the two skipped ones are filled in, every
// fourth beat starts a bar, and each click has its level: the anchor's
// fixed one, the gain's for the others, full scale for filled-in beats.
TEST(PhaseTracks, SkippedBeatsAreFilledInAndEachBeatClicksAtItsLevel)
{
    Fixture f;
    f.Beats({{0, 1}, {kPeriod, 1}, {4 * kPeriod, 1}, {5 * kPeriod, 0}});
    f.phases.click.gain = 0.25f;
    const int32_t frames = 6 * kPeriod;
    std::vector<float> audio(static_cast<size_t>(frames), 1000.0f);
    f.phases.Emit(f.estimation, EmitBlock{audio.data(), 1, 0, frames}, kTrack, true, 0);
    const std::vector<int32_t> positions{0, kPeriod, 2 * kPeriod, 3 * kPeriod, 4 * kPeriod, 5 * kPeriod};
    EXPECT_EQ(f.wizard.positions, positions);
    EXPECT_EQ(f.wizard.kinds, (std::vector<int32_t>{3, 2, 2, 2, 3, 2}));
    EXPECT_EQ(f.phases.events.at, 6);
    EXPECT_EQ(f.phases.events.bars[4], 2);
    EXPECT_EQ(f.phases.events.onsetFlags[2], 0);
    EXPECT_EQ(f.phases.events.onsetFlags[1], 1);
    const ClickTones tones;
    const int32_t i = 11; // the eleventh sample of each click
    const float levels[] = {29788.182f * tones.high[i],    0.25f * 25800.787f * tones.low[i],
                            0.25f * 32767 * tones.low[i],  0.25f * 32767 * tones.low[i],
                            0.25f * 32767 * tones.high[i], 0.25f * 25800.787f * tones.low[i]};
    for (size_t b = 0; b < positions.size(); ++b)
        EXPECT_NEAR(audio[static_cast<size_t>(positions[b] + i)], levels[b], 0.01f) << b;
    EXPECT_FLOAT_EQ(audio[kPeriod / 2], 500.0f); // the music at half gain
}

// The click-off flag silences every beat but the anchor; with the accent
// off the bar start clicks low.
TEST(PhaseTracks, ClickOffLeavesOnlyTheAnchorAndAccentOffClicksLow)
{
    Fixture f;
    f.Beats({{0, 1}, {kPeriod, 1}, {4 * kPeriod, 1}});
    f.phases.click.clickOff = 1;
    f.phases.click.accentOff = 1;
    f.phases.click.musicGain = 1.0f;
    std::vector<float> audio(static_cast<size_t>(5 * kPeriod), 0.0f);
    f.phases.Emit(f.estimation, EmitBlock{audio.data(), 1, 0, 5 * kPeriod}, kTrack, true, 0);
    const ClickTones tones;
    EXPECT_NEAR(audio[11], 29788.182f * tones.low[11], 0.01f);
    EXPECT_EQ(audio[kPeriod + 11], 0.0f);
    EXPECT_EQ(audio[4 * kPeriod + 11], 0.0f);
}

// A downbeat tapped on the tenth beat moves the bar start there, once a
// bar start within a bar before it was emitted to compare with.
TEST(PhaseTracks, ATappedDownbeatMovesTheBarStart)
{
    Fixture f;
    f.phases.references.newReference = 9 * kPeriod + 200;
    f.Beats({{0, 1},
             {kPeriod, 1},
             {2 * kPeriod, 1},
             {3 * kPeriod, 1},
             {4 * kPeriod, 1},
             {5 * kPeriod, 1},
             {6 * kPeriod, 1},
             {7 * kPeriod, 1},
             {8 * kPeriod, 1},
             {9 * kPeriod, 1},
             {10 * kPeriod, 1}});
    f.phases.Emit(f.estimation, EmitBlock{nullptr, 1, 0, 5 * kPeriod}, kTrack, true, 0);
    EXPECT_EQ(f.phases.references.newReference, 9 * kPeriod + 200); // the bar start at 4 lies too early
    f.phases.Emit(f.estimation, EmitBlock{nullptr, 1, 5 * kPeriod, 9 * kPeriod}, kTrack, true, 0);
    f.phases.Emit(f.estimation, EmitBlock{nullptr, 1, 9 * kPeriod, 11 * kPeriod}, kTrack, true, 0);
    EXPECT_EQ(f.phases.references.newReference, BarReferences::kNone);
    EXPECT_EQ(f.phases.references.previous, 9 * kPeriod + 200);
    EXPECT_EQ(f.phases.barStart, 1);
    EXPECT_EQ(f.wizard.kinds, (std::vector<int32_t>{3, 2, 2, 2, 3, 2, 2, 2, 3, 3, 2}));
}

// The tapped downbeat picks the entry whose phase track beats nearest to
// it (modulo a period), publishes its anchor and is consumed.
TEST(PhaseTracks, ATappedDownbeatChoosesTheNearestPhaseEntry)
{
    TempoEstimation estimation;
    PhaseTracks phases;
    TempoAlternatives alternatives;
    TempoAlternative& a = alternatives.slots[0];
    a.tempo = 120;
    a.valid = 1;
    a.entryCount = 4;
    for (int32_t e = 0; e < 4; ++e)
        a.entries[static_cast<size_t>(e)].anchor = 1000 + e;
    a.chosenEntry = 0;
    a.secondEntry = 1;
    a.further = {2, 3, TempoAlternative::kNone};
    alternatives.count = 1;
    const int32_t beats[] = {5000, 9000, 400000 + 3 * kPeriod + 100, 0};
    for (int32_t phase = 0; phase < 4; ++phase)
        phases[PhaseTracks::TrackOf(phase, 1)].latestReferenceBeat = beats[phase];
    TapState tap;
    tap.taps = 2;
    tap.spanMs = 500;
    tap.newDownbeat = 400000;
    UpdateTapAndStatus(tap, estimation, alternatives, &phases);
    EXPECT_EQ(tap.chosenAlternative, 0);
    EXPECT_EQ(a.chosenEntry, 2);
    EXPECT_EQ(tap.chosenAnchor, 1002);
    EXPECT_EQ(tap.newDownbeat, -999);
    EXPECT_EQ(tap.previousDownbeat, 400000);
}

// A track's output beats: its anchor and hit onsets, backed; predicted
// beats where no hit lies near, placed between; none closer than a third
// of a period to the beat before, none at or before the reference. Each
// counts against the reference's grid.
TEST(PhaseTracks, TheOutputBeatsAreTheHitsAndThePredictedBeatsBetween)
{
    Fixture f;
    OnsetDetector detector;
    std::array<int32_t, 100> ring{};
    TempoTrack& follow = f.estimation.tracks[kTrack];
    follow.anchorPosition = 50;
    const int32_t onsets[] = {kPeriod, 2 * kPeriod, 2 * kPeriod + 5000, 4 * kPeriod + 100};
    for (size_t i = 0; i < std::size(onsets); ++i) {
        ring[i] = onsets[i];
        follow.hits[i] = onsets[i];
    }
    follow.hits[2] = 0;                       // the off-beat onset is no beat of the track
    follow.predicted[0] = 3 * kPeriod;        // at the reference: not placed
    follow.predicted[1] = 4 * kPeriod;        // the hit at 4P + 100 stands for it
    follow.predicted[2] = 2 * kPeriod + 6000; // too close to the beat before
    follow.predictedAt = 3;
    f.phases.referencePosition = 3 * kPeriod;
    f.phases.Update(f.estimation, detector, ring, 0, 5 * kPeriod + 1000, kTrack);
    const PhaseTrack& t = f.phases[kTrack];
    // The last is the beat the search placed after the last hit, where no
    // onset follows.
    ASSERT_EQ(t.written, 5);
    const int32_t beats[] = {50, kPeriod, 2 * kPeriod, 4 * kPeriod + 100,
                             static_cast<int32_t>(4 * kPeriod + 100 + 0.9 * kPeriod + kPeriod / 11.0)};
    const int32_t backed[] = {1, 1, 1, 1, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(t.beats[i], beats[i]) << i;
        EXPECT_EQ(t.backed[i], backed[i]) << i;
    }
    EXPECT_EQ(t.counted, 5);
    EXPECT_EQ(t.nearReference[0], 5); // all within an eighth of a period of the grid
    EXPECT_EQ(t.dominantBin, 1);
    EXPECT_FLOAT_EQ(t.phaseQuality, 1.0f);
    EXPECT_EQ(t.latestReferenceBeat, 0); // before the thirteenth beat
    EXPECT_EQ(t.beat25, 0);
}

// A beat predicted on the block's first frame is placed in it; one on the
// frame after the block's last is left to the next block. The block is
// shorter than a period: no beat follows in it.
TEST(PhaseTracks, APredictedBeatBelongsToTheBlockItFallsIn)
{
    constexpr int32_t blockEnd = kPeriod + kPeriod / 2;
    for (const auto& [at, written] : {std::pair{kPeriod, 1}, std::pair{blockEnd, 0}}) {
        Fixture f;
        OnsetDetector detector;
        std::array<int32_t, 100> ring{};
        TempoTrack& follow = f.estimation.tracks[kTrack];
        follow.anchorPosition = 0;
        follow.predicted[0] = at;
        follow.predictedAt = 1;
        f.phases.Update(f.estimation, detector, ring, kPeriod, blockEnd, kTrack);
        EXPECT_EQ(f.phases[kTrack].written, written) << at;
    }
}

// The reference statistics name the beat after the twelfth and the 25th;
// beats half a period off the grid make the half bin dominant.
TEST(PhaseTracks, TheReferenceStatisticsFollowTheBeats)
{
    Fixture f;
    OnsetDetector detector;
    std::array<int32_t, 100> ring{};
    TempoTrack& follow = f.estimation.tracks[kTrack];
    follow.anchorPosition = kPeriod / 2;
    for (int32_t i = 0; i < 30; ++i) {
        ring[static_cast<size_t>(i)] = (i + 1) * kPeriod + kPeriod / 2;
        follow.hits[static_cast<size_t>(i)] = ring[static_cast<size_t>(i)];
    }
    f.phases.Update(f.estimation, detector, ring, 0, 31 * kPeriod, kTrack);
    const PhaseTrack& t = f.phases[kTrack];
    ASSERT_EQ(t.written, 31);
    EXPECT_EQ(t.nearReference[2], 31);
    EXPECT_EQ(t.dominantBin, 3);
    EXPECT_EQ(t.beat25, 24 * kPeriod + kPeriod / 2);
    EXPECT_EQ(t.latestReferenceBeat, 30 * kPeriod + kPeriod / 2);
    EXPECT_FLOAT_EQ(t.phaseQuality, (2.0f * 31 + 31) / (31 + 31));
}

// A downbeat tapped on the second beat, with only the first beat emitted
// before it: the bar then starts on the tapped beat.
TEST(PhaseTracks, TheFirstEmittedBeatServesTheBarPhase)
{
    Fixture f;
    f.phases.references.newReference = kPeriod + 100;
    f.Beats({{0, 1}, {kPeriod, 1}, {2 * kPeriod, 1}});
    f.phases.Emit(f.estimation, EmitBlock{nullptr, 1, 0, kPeriod}, kTrack, true, 0);
    f.phases.Emit(f.estimation, EmitBlock{nullptr, 1, kPeriod, 3 * kPeriod}, kTrack, true, 0);
    EXPECT_EQ(f.phases.barStart, 1);
    EXPECT_EQ(f.wizard.kinds, (std::vector<int32_t>{3, 3, 2}));
}
