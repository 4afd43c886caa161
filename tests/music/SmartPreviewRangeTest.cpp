// Ctrl with a keypad digit makes the movie's range that many whole bars;
// while the movie plays, a start moved later waits until it was played.
#include "ModelFixture.h"
#include "ToneArrangement.h"

#include "music/SmartPreviewRange.h"

#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "model/Markers.h"
#include "platform/user/Input.h"

#include <gtest/gtest.h>

namespace {

class RangeKeys : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        NewList(&movie.project.pi_CursorList, &movie.project.pi_CursorCount);
        movie.project.pi_BPM = 120.0;
        CreateSmartPreviewRange();
    }
    void TearDown() override
    {
        InjectKey(VK_CONTROL, false);
        DeleteSmartPreviewRange();
        FreeCursorList(&movie.project.pi_CursorList, &movie.project.pi_CursorCount);
        ModelFixture::TearDown();
    }
    ToneArrangement movie{1, 44100, 2000000};
};

TEST_F(RangeKeys, CtrlAndAKeypadDigitMakeTheRangeThatManyBars)
{
    EXPECT_EQ(BarLengthOf(&movie.project), 88200);
    EXPECT_EQ(BarLengthOf(nullptr), 88200);
    SetStartEndMarkers(&movie.project, 100000, 300000);
    ASSERT_EQ(GetStartMarkerPosition(&movie.project), 100000);
    // Without Ctrl the key goes on.
    EXPECT_FALSE(HandleSmartPreviewRangeKey(VK_NUMPAD0 + 4, &movie.project));
    EXPECT_EQ(GetEndMarkerPosition(&movie.project), 300000);
    InjectKey(VK_CONTROL, true);
    EXPECT_FALSE(HandleSmartPreviewRangeKey(VK_NUMPAD0, &movie.project));
    ASSERT_TRUE(HandleSmartPreviewRangeKey(VK_NUMPAD0 + 4, &movie.project));
    EXPECT_EQ(GetStartMarkerPosition(&movie.project), 88200);
    EXPECT_EQ(GetEndMarkerPosition(&movie.project), 88200 + 4 * 88200);
    ASSERT_TRUE(HandleSmartPreviewRangeKey(VK_NUMPAD0 + 1, &movie.project));
    EXPECT_EQ(GetEndMarkerPosition(&movie.project) - GetStartMarkerPosition(&movie.project), 88200);
    ASSERT_TRUE(HandleSmartPreviewRangeKey(VK_NUMPAD9, &movie.project));
    EXPECT_EQ(GetEndMarkerPosition(&movie.project) - GetStartMarkerPosition(&movie.project), 9 * 88200);
    EXPECT_EQ(GetSmartPreviewRange()->PendingStart(), -1);
}

// At 130 BPM a bar is 81415.38 samples: the markers land on the first
// whole sample of each bar, where the timeline's bar grid puts them, and
// not on multiples of a rounded bar length.
TEST_F(RangeKeys, TheRangeLandsOnTheBarGridWhenABarIsNoWholeNumberOfSamples)
{
    movie.project.pi_BPM = 130.0;
    SetStartEndMarkers(&movie.project, 100000, 300000);
    InjectKey(VK_CONTROL, true);
    ASSERT_TRUE(HandleSmartPreviewRangeKey(VK_NUMPAD0 + 4, &movie.project));
    EXPECT_EQ(GetStartMarkerPosition(&movie.project), 81416); // bar 1 at 81415.38
    EXPECT_EQ(GetEndMarkerPosition(&movie.project), 407077);  // bar 5 at 407076.92
    ASSERT_TRUE(HandleSmartPreviewRangeKey(VK_NUMPAD9, &movie.project));
    EXPECT_EQ(GetStartMarkerPosition(&movie.project), 81416);
    EXPECT_EQ(GetEndMarkerPosition(&movie.project), 814154); // bar 10 at 814153.85
}

TEST_F(RangeKeys, WhilePlayingALaterStartWaitsUntilThePlayPositionPassesIt)
{
    static ProjektInfo* s_current;
    s_current = &movie.project;
    GetMainFrameServices().GetCurrentProject = [] { return s_current; };
    SetStartEndMarkers(&movie.project, 150000, 500000);
    SetPlayingProject(&movie.project);
    SetPlayingFlag(true);
    InjectKey(VK_CONTROL, true);
    ASSERT_TRUE(HandleSmartPreviewRangeKey(VK_NUMPAD0 + 2, &movie.project));
    // The start snaps to bar 2, later than the marker: it waits. The end is
    // set at once.
    EXPECT_EQ(GetStartMarkerPosition(&movie.project), 150000);
    EXPECT_EQ(GetSmartPreviewRange()->PendingStart(), 2 * 88200);
    EXPECT_EQ(GetEndMarkerPosition(&movie.project), 4 * 88200);
    UpdateSmartPreviewRange(170000);
    EXPECT_EQ(GetStartMarkerPosition(&movie.project), 150000);
    UpdateSmartPreviewRange(180000);
    EXPECT_EQ(GetStartMarkerPosition(&movie.project), 2 * 88200);
    EXPECT_EQ(GetSmartPreviewRange()->PendingStart(), -1);
    SetPlayingFlag(false);
    SetPlayingProject(nullptr);
    GetMainFrameServices().GetCurrentProject = nullptr;
}

// The two markers end up in one group; a pending start is dropped when
// another project becomes the current one, and nothing moves then.
TEST_F(RangeKeys, TheMarkersAreGroupedAndAnotherCurrentProjectDropsWhatWaits)
{
    static ProjektInfo* s_current;
    s_current = &movie.project;
    GetMainFrameServices().GetCurrentProject = [] { return s_current; };
    SetStartEndMarkers(&movie.project, 150000, 500000);
    SetPlayingProject(&movie.project);
    SetPlayingFlag(true);
    InjectKey(VK_CONTROL, true);
    ASSERT_TRUE(HandleSmartPreviewRangeKey(VK_NUMPAD0 + 2, &movie.project));
    ASSERT_NE(FindStartMarker(&movie.project)->mle_Group, 0);
    EXPECT_EQ(FindEndMarker(&movie.project)->mle_Group, FindStartMarker(&movie.project)->mle_Group);
    ASSERT_EQ(GetSmartPreviewRange()->PendingStart(), 2 * 88200);
    ToneArrangement other{1, 44100, 1000};
    s_current = &other.project;
    UpdateSmartPreviewRange(400000);
    EXPECT_EQ(GetSmartPreviewRange()->PendingStart(), -1);
    EXPECT_EQ(GetStartMarkerPosition(&movie.project), 150000);
    // A start that would snap onto the snapped end goes back to the bar
    // before it.
    s_current = &movie.project;
    SetPlayingFlag(false);
    SetStartEndMarkers(&movie.project, 88200, 88250);
    ASSERT_TRUE(HandleSmartPreviewRangeKey(VK_NUMPAD0 + 1, &movie.project));
    EXPECT_EQ(GetStartMarkerPosition(&movie.project), 0);
    EXPECT_EQ(GetEndMarkerPosition(&movie.project), 88200);
    SetPlayingProject(nullptr);
    GetMainFrameServices().GetCurrentProject = nullptr;
}

TEST_F(RangeKeys, AMovieWithoutMarkersTakesTheKeyAndStaysAsItIs)
{
    InjectKey(VK_CONTROL, true);
    EXPECT_TRUE(HandleSmartPreviewRangeKey(VK_NUMPAD0 + 3, &movie.project));
    EXPECT_EQ(FindStartMarker(&movie.project), nullptr);
}

} // namespace
