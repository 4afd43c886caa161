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
