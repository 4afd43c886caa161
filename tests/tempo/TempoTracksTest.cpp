// Tempo tracks following onsets: a beat the chosen phase track takes while
// the phase tracks follow the alternatives is taken by its three siblings
// too, and by no other track.
#include "tempo/TempoEstimation.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int32_t kAnchor = 100000;
constexpr int32_t kChosen = 81; // phase 0 of column 1; its siblings are 91, 101 and 111

// Onsets every period from the anchor, and the phase tracks of columns 1
// and 2 set up at the anchor.
TempoEstimation Following(bool alternatives)
{
    TempoEstimation e;
    // As in the program's context, which seeds the phase tracks outside the
    // wizard's strict analysis.
    e.seedPhaseTracks = [](TempoEstimation&) {};
    e.strict = alternatives ? 0 : 1;
    for (int32_t i = 0; i < 20; ++i) {
        e.result.onsets[static_cast<size_t>(i)] = kAnchor + i * kPeriod;
        e.result.levels[static_cast<size_t>(i)] = 2;
    }
    for (int32_t track : {81, 91, 101, 111, 82, 92}) {
        TempoTrack& t = e.tracks[static_cast<size_t>(track)];
        t.seedTempo = 120;
        t.anchorPosition = kAnchor;
        t.active = t.needsInit = 1;
        t.number = track;
        e.analysedPosition = 0; // set up only: no beat is due yet
        t.Follow(e);
    }
    e.result.chosenTrack = kChosen;
    e.analysedPosition = kAnchor + 12 * kPeriod + 120000;
    e.tracks[kChosen].Follow(e);
    return e;
}

} // namespace

TEST(TempoTracks, TheChosenPhaseTracksSiblingsTakeItsBeatsWhileFollowingTheAlternatives)
{
    const TempoEstimation e = Following(true);
    const TempoTrack& chosen = e.tracks[kChosen];
    ASSERT_GT(chosen.beatsFollowed, 5);
    for (int32_t sibling : {91, 101, 111}) {
        EXPECT_EQ(e.tracks[static_cast<size_t>(sibling)].beatsFollowed, chosen.beatsFollowed) << sibling;
        EXPECT_EQ(e.tracks[static_cast<size_t>(sibling)].lastBeat, chosen.lastBeat) << sibling;
    }
    for (int32_t other : {82, 92})
        EXPECT_EQ(e.tracks[static_cast<size_t>(other)].beatsFollowed, 0) << "another column: " << other;

    const TempoEstimation strict = Following(false);
    EXPECT_EQ(strict.tracks[kChosen].beatsFollowed, chosen.beatsFollowed);
    EXPECT_EQ(strict.tracks[91].beatsFollowed, 0) << "the peaks' tracks follow alone";
}

// Of two onsets as far from the expected beat, one early and one late, the
// first in the table is the beat.
TEST(TempoTracks, OfTwoEquallyNearOnsetsTheFirstIsTheBeat)
{
    TempoEstimation e;
    e.seedPhaseTracks = [](TempoEstimation&) {};
    e.strict = 1;
    e.result.onsets[0] = kAnchor + kPeriod - 100;
    e.result.onsets[1] = kAnchor + kPeriod + 100;
    TempoTrack& t = e.tracks[kChosen];
    t.seedTempo = 120;
    t.anchorPosition = kAnchor;
    t.active = t.needsInit = 1;
    t.number = kChosen;
    constexpr int32_t followBehind = 120000;                            // how far a track stays behind the analysis
    e.analysedPosition = kAnchor + followBehind + kPeriod * 6 / 5 + 10; // one beat due
    t.Follow(e);
    EXPECT_EQ(t.lastBeat, kAnchor + kPeriod - 100);
}
