#include "tempo/TapTempo.h"

#include "tempo/TempoAlternatives.h"
#include "tempo/TempoEstimation.h"

#include <gtest/gtest.h>

TEST(TapTempo, TapsGiveATempoThatFiveLockIn)
{
    struct Case {
        int32_t taps, spanMs;
        float tempo, lockedIn;
        const char* status;
    } const cases[] = {
        {5, 2000, 120, 120, "Unlocked, Tapped 120.0"}, {4, 1500, 120, 0, "Unlocked, Tapped 120.0"},
        {6, 500, 300, 300, "Unlocked, Tapped 300.0"},                                       // 100 ms apart: capped
        {0, 0, 0, 0, "Unlocked, Tapped - "},           {1, 0, 0, 0, "Unlocked, Tapped - "}, // one tap has no interval
    };
    for (const Case& c : cases) {
        TapState tap;
        tap.taps = c.taps;
        tap.spanMs = c.spanMs;
        TempoEstimation estimation;
        TempoAlternatives none;
        EXPECT_EQ(UpdateTapAndStatus(tap, estimation, none), c.status) << c.taps;
        EXPECT_FLOAT_EQ(tap.tapTempo, c.tempo) << c.taps;
        EXPECT_FLOAT_EQ(estimation.result.lockedInTempo, c.lockedIn) << c.taps;
    }
}

TEST(TapTempo, TheTapMatchesTheFirstAlternativeWithinAThirdOfTenBeats)
{
    for (auto [alternative, matched] : {std::pair{118.0f, true}, {117.5f, false}, {124.3f, true}}) {
        TempoAlternatives alternatives;
        alternatives.slots[0].tempo = 90;
        alternatives.slots[1].tempo = alternative;
        alternatives.slots[2].tempo = 121.5f;
        alternatives.count = 3;
        TapState tap;
        tap.taps = 3;
        tap.spanMs = 60000 * 2 / 121; // 121 BPM
        TempoEstimation estimation;
        UpdateTapAndStatus(tap, estimation, alternatives);
        EXPECT_EQ(tap.chosenAlternative, matched ? 1 : 2) << alternative;
        EXPECT_FLOAT_EQ(estimation.result.lockedInTempo, matched ? alternative : 121.5f) << alternative;
    }
}

TEST(TapTempo, TheStatusNamesTheLockedTrack)
{
    TempoEstimation estimation;
    estimation.tracks[7].chosenByResult = 1;
    estimation.tracks[7].seedTempo = 128.04f;
    TapState tap;
    TempoAlternatives none;
    EXPECT_EQ(UpdateTapAndStatus(tap, estimation, none), "Locked 128.0, Tapped - ");
    tap.taps = 2;
    tap.spanMs = 500;
    EXPECT_EQ(UpdateTapAndStatus(tap, estimation, none), "Locked 128.0, Tapped 120.0");
}

namespace {

void Track(TempoEstimation& e, int32_t n, float tempo, float strength, int32_t anchor = 0)
{
    TempoTrack& t = e.tracks[static_cast<size_t>(n)];
    t.active = 1;
    t.currentTempo = t.seedTempo = tempo;
    t.beatStrength = strength;
    t.anchorPosition = anchor;
    t.score = 10;
    t.beatsFollowed = 8;
}

} // namespace

TEST(TapTempo, TheLockGoesToTheStrongestTrackNearTheTapOrTheKnownAnchor)
{
    TempoEstimation e;
    Track(e, 1, 120.5f, 3);
    Track(e, 2, 119.8f, 5, 4000);
    Track(e, 3, 125, 9, 8000); // too far from the tap
    Track(e, 4, 90, 7, 4000);
    TrackLock lock;
    EXPECT_EQ(ChooseLockedTrack(lock, e, 120, {}), 2);
    EXPECT_EQ(e.tracks[2].chosenByResult, 1);
    EXPECT_EQ(lock.anchor, 4000);
    EXPECT_EQ(lock.changed, 1);
    EXPECT_EQ(ChooseLockedTrack(lock, e, 120, {}), 2);
    EXPECT_EQ(lock.changed, 0);
    // A known tempo and anchor decide over the tap.
    TrackLock known;
    EXPECT_EQ(ChooseLockedTrack(known, e, 120, {125.5f, 8000}), 3);
    // No track there: the lock stays as it was.
    EXPECT_EQ(ChooseLockedTrack(known, e, 120, {150, 8000}), 3);
    // A known tempo without a matching anchor takes its strongest track.
    TrackLock byTempo;
    EXPECT_EQ(ChooseLockedTrack(byTempo, e, 0, {90.5f, TrackLock::kNone, 1234}), 4);
    EXPECT_EQ(ChooseLockedTrack(byTempo, e, 0, {}), 4); // nothing to choose: the lock stays
}

// A track that held the lock for more than five choices keeps it until a
// new candidate has stood four times in a row.
TEST(TapTempo, ALongHeldLockOutlastsAPassingCandidate)
{
    TempoEstimation e;
    Track(e, 1, 120, 5);
    Track(e, 2, 128, 5);
    TrackLock lock;
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(ChooseLockedTrack(lock, e, 120, {}), 1);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(ChooseLockedTrack(lock, e, 128, {}), 1) << i;
        EXPECT_EQ(lock.hold, 1) << i;
    }
    EXPECT_EQ(ChooseLockedTrack(lock, e, 128, {}), 2);
    EXPECT_EQ(lock.hold, 0);
    // A short-held lock gives way at once.
    TrackLock brief;
    ChooseLockedTrack(brief, e, 120, {});
    EXPECT_EQ(ChooseLockedTrack(brief, e, 128, {}), 2);
}

// Against the track at the known hint, a tapped track wins only when it
// stays clearly stronger for more than eight steps (and then outlasts the
// hold of the lock it takes over).
TEST(TapTempo, AClearlyStrongerTappedTrackWinsOverTheHintAfterAWhile)
{
    for (auto [tapped, wins] : {std::pair{2.0f, true}, {0.6f, false}}) {
        TempoEstimation e;
        Track(e, 1, 120, 0.5f, 3000);
        Track(e, 2, 121, tapped, 9000);
        TrackLock lock;
        const KnownTempo known{120, TrackLock::kNone, 3000};
        for (int step = 1; step <= 8; ++step)
            ASSERT_EQ(ChooseLockedTrack(lock, e, 121, known), 1) << step;
        for (int step = 9; step <= 20; ++step)
            ChooseLockedTrack(lock, e, 121, known);
        EXPECT_EQ(lock.locked, wins ? 2 : 1) << tapped;
    }
}

// With a known tempo and anchor, the first four tracks at that anchor near
// the tempo, or sticking to it, are the candidates; the one found there
// holds the lock even before it has followed a beat.
TEST(TapTempo, TheKnownAnchorsTrackLocksBeforeItHasFollowedABeat)
{
    const KnownTempo known{120, 4000};
    {
        TempoEstimation e;
        Track(e, 1, 120, 0, 4000);
        Track(e, 2, 120, 5, 9000); // stronger, at another anchor
        TrackLock lock;
        EXPECT_EQ(ChooseLockedTrack(lock, e, 0, known), 1);
        EXPECT_EQ(e.tracks[1].chosenByResult, 1);
        EXPECT_EQ(lock.anchor, 4000);
    }
    {
        TempoEstimation e;
        Track(e, 1, 120, 1, 4000);
        Track(e, 2, 140, 3, 4000); // far from the tempo but sticking to it
        e.tracks[2].sticky = 1;
        Track(e, 3, 140, 9, 4000); // far and not sticking
        TrackLock lock;
        EXPECT_EQ(ChooseLockedTrack(lock, e, 0, known), 2);
    }
    {
        TempoEstimation e;
        for (int32_t n = 1; n <= 4; ++n)
            Track(e, n, 120, 0.5f, 4000);
        Track(e, 5, 120, 9, 4000); // a fifth is not collected
        e.tracks[3].beatStrength = 0.7f;
        TrackLock lock;
        EXPECT_EQ(ChooseLockedTrack(lock, e, 0, known), 3);
    }
}
