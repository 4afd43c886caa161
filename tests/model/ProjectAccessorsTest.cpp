/*
 * Looks up tracks, view records and objects in small arrangements and checks what the lookups
 * answer at their edges. An ArrangementBuilder makes the tracks and places objects by track, start
 * and end; the tests then set flags, link slots or view fields directly on the records and query
 * them. An index out of range gives a null pointer or a zero time.
 */
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "model/ProjectAccessors.h"

#include <memory>

namespace {

using ProjectAccessorsTest = ModelFixture;

TEST_F(ProjectAccessorsTest, TracksAndViewRecordsByIndexStopAtTheTrackCount)
{
    ArrangementBuilder b(3);
    EXPECT_EQ(GetTrackViewRecordsAt(b.vip, 3), nullptr);
    EXPECT_EQ(GetTrackViewRecordsAt(b.vip, -1), nullptr);
    EXPECT_EQ(GetTrackViewRecordsAt(b.vip, 2), b.Track(2)->si_Views);
    EXPECT_EQ(GetLastObjectOnTrack(b.vip, 3), nullptr);
    PlayListEntry* last = b.Add(2, 0, 100);
    EXPECT_EQ(GetLastObjectOnTrack(b.vip, 2), last);
    b.vip->pi_FirstVisibleTrack[1] = 1;
    b.vip->pi_ActiveView = 1;
    EXPECT_EQ(GetFirstShownTrack(b.vip, 1), b.Track(1));
    EXPECT_EQ(GetFirstShownTrack(b.vip, 3), nullptr);
    EXPECT_EQ(GetCurrentTrackViewData(b.vip), &b.Track(1)->si_Views[1]);
    EXPECT_EQ(GetActiveViewRecordOfTrack(b.vip, b.Track(0)), &b.Track(0)->si_Views[1]);
    // This track belongs to no list, so no view record can be found through it.
    SampleInfo loose{};
    EXPECT_EQ(GetViewRecordOfTrack(&loose, 0), nullptr); // not in a list
    // Tracks without height are skipped in the count: with track 1 at no height, track 2 is shown
    // as number 1, not 2.
    b.Track(0)->si_Views[0].tv_Height = 40;
    b.Track(2)->si_Views[0].tv_Height = 40;
    EXPECT_EQ(GetShownTrackNumber(b.vip, b.Track(2), 0), 1);
    EXPECT_EQ(GetShownTrackNumber(b.vip, b.Track(1), 0), -1); // no height
    EXPECT_EQ(FindTrackIndexInAllVIPs(last), 2);
}

TEST_F(ProjectAccessorsTest, TrackEndsSkipAPreviewObjectAndLinkSlotsAreCollectedInOrder)
{
    ArrangementBuilder b(2);
    PlayListEntry* preview = b.Add(0, 0, 500);
    preview->ple_Flags |= PLE_HIDDEN;
    EXPECT_EQ(GetTrackEndTimeAt(b.vip, 0), 0); // the preview object alone
    b.Add(0, 0, 300)->ple_LinkSlot = 4;
    EXPECT_EQ(GetTrackEndTimeAt(b.vip, 0), 300);
    EXPECT_EQ(GetTrackEndTimeAt(b.vip, 2), 0);
    PlayListEntry* second = b.Add(1, 0, 200);
    second->ple_LinkSlot = 4;
    EXPECT_EQ(CountObjectsWithLinkSlot(4, b.vip, nullptr), 2);
    EXPECT_EQ(CountObjectsWithLinkSlot(4, b.vip, b.Track(1)), 1);
    int32_t count = 0;
    // The caller owns the returned array, which is released with delete[].
    std::unique_ptr<PlayListEntry*[]> linked(CollectObjectsWithLinkSlot(&count, 4, b.vip, nullptr));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(linked[1], second);
    // The marker value shows that the count is left untouched when nothing matches, so a caller
    // must test the pointer before using the count.
    count = -7;
    EXPECT_EQ(CollectObjectsWithLinkSlot(&count, 9, b.vip, nullptr), nullptr);
    EXPECT_EQ(count, -7);
}

TEST_F(ProjectAccessorsTest, PickingOneObjectAnswersTheLastSelected)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 0, 100);
    PlayListEntry* c = b.Add(0, 100, 200);
    PlayListEntry* d = b.Add(0, 200, 300);
    a->ple_Flags |= PLE_SELECTED;
    c->ple_Flags |= PLE_SELECTED;
    c->ple_Flags3 |= PLE3_CURRENT;
    // The object passed in ends up selected, while the others lose both the selection and the
    // current mark.
    EXPECT_EQ(ClearSelectionGetLastSelected(b.vip, d), c);
    EXPECT_FALSE(a->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(c->ple_Flags3 & PLE3_CURRENT);
    EXPECT_TRUE(d->ple_Flags & PLE_SELECTED);
}

TEST_F(ProjectAccessorsTest, StylePreviewsLastFourOrSixteenBars)
{
    // A bar is 96000 samples here, so 16 bars give 1536000 and 4 bars 384000; a missing path gets
    // the shorter length.
    EXPECT_EQ(GetStylePreviewLength("/styles/KERUN.ini"), 1536000);
    EXPECT_EQ(GetStylePreviewLength("/styles/pop.ini"), 384000);
    EXPECT_EQ(GetStylePreviewLength(nullptr), 384000);
}

} // namespace
