// Points of the view window against the laid-out tracks: the track under a
// point, the distance to a track (straight or to a corner), the nearest
// track, the track by its top or bottom edge, and the marker area.
#include "ProjectViewFixture.h"

#include "views/ViewHitTests.h"

namespace {

struct ViewHitTests : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        OpenView(3);
        p->pi_Size = 100000;
        DrawStrips();
        p->pi_ViewCount = 1;
        p->pi_FirstVisibleTrack[0] = 0;
        p->pi_EndVisibleTrack[0] = 3;
        for (int32_t n = 0; n < 3; ++n)
            Strip(n).tv_Top += 30; // room for the marker area
    }
};

TEST_F(ViewHitTests, TracksUnderAndNearAPoint)
{
    const TrackViewRect& second = Strip(1);
    const int x = second.tv_X + 5, y = second.tv_Top + 2;
    SampleInfo* track = nullptr;
    EXPECT_EQ(HitTestObject(p, x, y, &track), &Strip(1));
    EXPECT_EQ(track, built->Track(1));
    EXPECT_EQ(HitTestTrackIndex(p, x, y), 1);
    EXPECT_EQ(HitTestTrackIndex(p, x, 5), -1);

    const TrackViewRect& first = Strip(0);
    EXPECT_EQ(DistanceToTrackArea(&first, first.tv_X + 3, first.tv_Top), 0) << "edges count as inside";
    EXPECT_EQ(DistanceToTrackArea(&first, first.tv_X + 3, first.tv_Top - 7), 7);
    EXPECT_EQ(DistanceToTrackArea(&first, first.tv_X - 3, first.tv_Top - 4), 5) << "to the corner";
    EXPECT_EQ(DistanceToTrackArea(nullptr, 0, 0), INT_MAX);

    TrackViewRect* view = nullptr;
    EXPECT_EQ(FindNearestTrack(p, -1, first.tv_X - 40, first.tv_Top + 1, &track, &view), 0);
    EXPECT_EQ(view, &Strip(0));
    const TrackViewRect& last = Strip(2);
    EXPECT_EQ(FindNearestTrack(p, 0, last.tv_X + 3, last.tv_Top + last.tv_Height + 50, &track, &view), 2);
    EXPECT_EQ(FindTrackByTop(p, 0, last.tv_Top + 1, &track), 2);
    EXPECT_EQ(FindTrackByBottom(p, 0, first.tv_Top + first.tv_Height - 1, &track), 0);
    EXPECT_EQ(FindTrackByTop(p, 2, 0, &track), 0) << "a view the project does not show";
}

TEST_F(ViewHitTests, TheMarkerAreaRunsFromTheWindowTopToTheTrack)
{
    RECT area{};
    const TrackViewRect& first = Strip(0);
    EXPECT_EQ(IsInMarkerArea(p, first.tv_X - 10, first.tv_Top - 2, &area), 1);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.left, first.tv_X - 11);
    EXPECT_EQ(IsInMarkerArea(p, first.tv_X, first.tv_Top + 1, &area), 0);
}

} // namespace
