// The object maps of an arrangement: every object with its track, and the
// difference, overlap and intersection of two maps.
#include "EffectPagesFixture.h"

#include "effectpages/ObjectTrackMaps.h"

#include <gtest/gtest.h>

namespace {

using ObjectTrackMapsTest = EffectPagesFixture;

TEST_F(ObjectTrackMapsTest, MapsOfTheArrangementsObjectsAndTheirTracks)
{
    // Track 0: object (48000..96000), touching (96000..120000); track 1: under (60000..70000).
    PlayListEntry* touching = builder->Add(0, 96000, 120000);
    PlayListEntry* under = builder->Add(1, 60000, 70000);
    ObjectTrackMap all;
    CollectObjectTracks(all, nullptr);
    EXPECT_TRUE(all.empty());
    CollectObjectTracks(all, builder->vip);
    EXPECT_EQ(all,
              (ObjectTrackMap{{object, builder->Track(0)}, {touching, builder->Track(0)}, {under, builder->Track(1)}}));

    const ObjectTrackMap one{{object, builder->Track(0)}};
    ObjectTrackMap map{{under, builder->Track(1)}};
    BuildObjectDifference(map, all, one);
    EXPECT_EQ(map, (ObjectTrackMap{{touching, builder->Track(0)}, {under, builder->Track(1)}}))
        << "the old content goes";

    // Only objects of the same track that really overlap: touching ends are no overlap.
    BuildOverlappingObjects(map, one, all);
    EXPECT_TRUE(map.empty());
    touching->ple_StartZeit = 95999;
    BuildOverlappingObjects(map, one, all);
    EXPECT_EQ(map, (ObjectTrackMap{{touching, builder->Track(0)}}));
    // The same before the object: ending where it starts is no overlap.
    touching->ple_StartZeit = 24000;
    touching->ple_EndZeit = 48000;
    BuildOverlappingObjects(map, one, all);
    EXPECT_TRUE(map.empty());
    touching->ple_EndZeit = 48001;
    BuildOverlappingObjects(map, one, all);
    EXPECT_EQ(map, (ObjectTrackMap{{touching, builder->Track(0)}}));
    touching->ple_StartZeit = 96000;
    touching->ple_EndZeit = 120000;

    map = all;
    KeepCommonObjects(map, ObjectTrackMap{{under, builder->Track(1)}, {touching, builder->Track(0)}});
    EXPECT_EQ(map, (ObjectTrackMap{{touching, builder->Track(0)}, {under, builder->Track(1)}}));
    KeepCommonObjects(map, ObjectTrackMap{});
    EXPECT_TRUE(map.empty());
}

} // namespace
