// Moving the analysis start and the play position of a tempo dialog, and
// the wave view following them.
#include "tempo/dialogs/TempoRangeView.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

namespace {

TempoRangeView Range()
{
    TempoRangeView r;
    r.startMarker = r.rangeLeft = 10 * kRate;
    r.endMarker = 60 * kRate;
    r.viewLeft = r.startMarker;
    r.viewRight = r.startMarker + r.viewWidth;
    return r;
}

TEST(TempoRangeView, AnalysisStartStaysInsideTheMarkers)
{
    TempoRangeView r = Range();
    EXPECT_FALSE(SetAnalysisStartAt(r, r.endMarker));
    EXPECT_FALSE(SetAnalysisStartAt(r, r.startMarker - 1));
    EXPECT_EQ(r.analysisStart, 0);
    EXPECT_TRUE(SetAnalysisStartAt(r, r.startMarker));
    EXPECT_TRUE(SetAnalysisStartAt(r, 20 * kRate));
    EXPECT_EQ(r.startMarker, 20 * kRate);
    EXPECT_EQ(r.analysisStart, 20 * kRate);
    EXPECT_EQ(r.playPosition, 20 * kRate);
    EXPECT_EQ(r.viewLeft, 20 * kRate);
    EXPECT_EQ(r.viewRight, 20 * kRate + r.viewWidth);
    EXPECT_EQ(r.viewSpan, kRate);
    // A range shorter than a second spans its length.
    EXPECT_TRUE(SetAnalysisStartAt(r, r.endMarker - 1000));
    EXPECT_EQ(r.viewSpan, 1000);
}

TEST(TempoRangeView, PlayPositionMovesTheViewOnlyWhenOutsideIt)
{
    struct Case {
        int32_t p;
        bool keepEdge;
        int32_t left; // expected left edge of the view
    };
    const TempoRangeView base = Range();
    const int32_t w = base.viewWidth;
    const Case cases[] = {
        {12 * kRate, false, base.viewLeft},      // visible: the view stays
        {40 * kRate, false, 40 * kRate - w / 2}, // centred
        {58 * kRate, false, 60 * kRate - w},     // near "E": the view ends there
        {53 * kRate + w / 2, false, 53 * kRate}, // seven seconds before "E": not yet
        {53 * kRate + kRate / 2 + w / 2, false, 60 * kRate - w},
        {90 * kRate, false, 60 * kRate - w}, // clamped to "E"
        {40 * kRate, true, 40 * kRate - w},  // right of the view: just far enough
        {70 * kRate, true, 60 * kRate - w},  // ... with p clamped to "E"
    };
    for (const Case& c : cases) {
        TempoRangeView r = base;
        SetTempoPlayPosition(r, c.p, c.keepEdge);
        EXPECT_EQ(r.viewLeft, c.left) << c.p << " " << c.keepEdge;
        EXPECT_EQ(r.viewRight - r.viewLeft, w);
        EXPECT_EQ(r.analysisStart, std::clamp(c.p, base.startMarker, base.endMarker));
    }
    // Left of the view with the edge kept: the view starts at p.
    TempoRangeView r = base;
    r.viewLeft = 30 * kRate;
    r.viewRight = r.viewLeft + w;
    SetTempoPlayPosition(r, 20 * kRate, true);
    EXPECT_EQ(r.viewLeft, 20 * kRate);
    SetTempoPlayPosition(r, 0, false); // clamped to "S", centred but not before it
    EXPECT_EQ(r.playPosition, 10 * kRate);
    EXPECT_EQ(r.viewLeft, 10 * kRate);
}

TEST(TempoRangeView, ViewFollowsThePlayCursorOutOfSight)
{
    TempoRangeView r = Range();
    r.viewSpan = kRate;
    r.playPosition = -1;
    EXPECT_FALSE(FollowTempoPlayCursor(r));
    r.playPosition = 11 * kRate; // in sight
    EXPECT_FALSE(FollowTempoPlayCursor(r));
    r.playPosition = 30 * kRate;
    EXPECT_TRUE(FollowTempoPlayCursor(r));
    EXPECT_EQ(r.viewLeft, 29 * kRate);
    EXPECT_EQ(r.viewRight, 30 * kRate);
    // Within one span of the range start the view starts at the range.
    r.playPosition = 10 * kRate + 100;
    EXPECT_TRUE(FollowTempoPlayCursor(r));
    EXPECT_EQ(r.viewLeft, 10 * kRate);
    EXPECT_EQ(r.viewRight, 11 * kRate);
    // A whole range in sight never scrolls.
    r.viewLeft = 0;
    r.viewRight = 70 * kRate;
    r.playPosition = 65 * kRate;
    EXPECT_FALSE(FollowTempoPlayCursor(r));
}

} // namespace
