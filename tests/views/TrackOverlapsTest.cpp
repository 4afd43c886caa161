// Effective ends and fades of the objects of a track: cuts, crossfades and
// transitions between, each keeping the mixer's rule that fade-in and
// fade-out fit into the object.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "views/TrackOverlaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Placed {
    int32_t start, end, fadeIn, fadeOut;
    bool crossfadePrev = false;
    bool transition = false;
};

struct Effective {
    int32_t end, fadeIn, fadeOut;
};

struct TrackOverlaps : ModelFixture {
    std::vector<Effective> Run(const std::vector<Placed>& objects)
    {
        ArrangementBuilder built(1);
        SampleInfo* track = built.Track(0);
        for (const Placed& placed : objects) {
            PlayListEntry* o = built.Add(0, placed.start, placed.end);
            o->ple_StartOffset = placed.fadeIn;
            o->ple_EndOffset = placed.fadeOut;
            if (placed.crossfadePrev)
                o->ple_Flags |= PLE_CROSSFADE_PREV;
            if (placed.transition)
                o->ple_Flags2 |= PLE2_PARKED;
        }
        UpdateTrackOverlaps(built.vip, track);
        std::vector<Effective> result;
        for (PlayListEntry* o : ObjectsOf(track)) {
            result.push_back({o->ple_TempEndZeit, o->ple_TempStartOffset, o->ple_TempEndOffset});
            EXPECT_LE(o->ple_TempStartOffset + o->ple_TempEndOffset, o->ple_TempEndZeit - o->ple_StartZeit)
                << o->ple_StartZeit;
        }
        return result;
    }
};

void ExpectEffective(const std::vector<Effective>& got, const std::vector<Effective>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].end, want[i].end) << i;
        EXPECT_EQ(got[i].fadeIn, want[i].fadeIn) << i;
        EXPECT_EQ(got[i].fadeOut, want[i].fadeOut) << i;
    }
}

TEST_F(TrackOverlaps, ASingleObjectKeepsItsEndAndFitsItsFades)
{
    ExpectEffective(Run({{0, 1000, 800, 400}}), {{1000, 600, 400}});
}

TEST_F(TrackOverlaps, AnOverlapWithoutCrossfadeCutsTheFirstObject)
{
    // The second starts inside the first's fade-out region: 100 of it remain.
    ExpectEffective(Run({{0, 1000, 0, 300}, {800, 2000, 50, 0}}), {{800, 0, 100}, {2000, 50, 0}});
    // It starts before that region: no fade-out at all.
    ExpectEffective(Run({{0, 1000, 0, 100}, {500, 2000, 0, 0}}), {{500, 0, 0}, {2000, 0, 0}});
}

TEST_F(TrackOverlaps, ACrossfadeFadesBothOverTheOverlap)
{
    Placed second{700, 2000, 0, 0};
    second.crossfadePrev = true;
    ExpectEffective(Run({{0, 1000, 0, 0}, second}), {{1000, 0, 300}, {2000, 300, 0}});
}

TEST_F(TrackOverlaps, ATransitionBetweenTakesNoTime)
{
    Placed transition{700, 900, 0, 0};
    transition.transition = true;
    Placed after{800, 950, 0, 0};
    after.crossfadePrev = true;
    // The object before ends with the one after the transition, which gets
    // no fade-in over the overlap.
    ExpectEffective(Run({{0, 1000, 0, 0}, transition, after}), {{950, 0, 0}, {700, 0, 0}, {950, 0, 0}});
}

TEST_F(TrackOverlaps, ACrossfadeIntoAShortObjectLetsItsFadeOutGiveWay)
{
    Placed shortOne{100, 200, 0, 50};
    shortOne.crossfadePrev = true;
    ExpectEffective(Run({{0, 190, 0, 0}, shortOne}), {{100 + 90, 0, 90}, {200, 90, 10}});
}

} // namespace
