#include "effectpages/CameraMotions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

constexpr double kFrame = 1920.0; // 25 frames per second at 48 kHz

TEST(CameraMotions, TimeSpansPlaceTheKeys)
{
    const struct {
        int32_t length, span, start, end;
    } cases[] = {
        {480000, MOTION_SPAN_WHOLE, 0, 480000 - 1920},            // the end key one frame before the end
        {480000, MOTION_SPAN_TWO_SECONDS, 96000, 384000},         // 10 s: two seconds in from both ends
        {144000, MOTION_SPAN_TWO_SECONDS, 64800, 144000 - 64800}, // 3 s: 2 s would pass the middle
        {192000, MOTION_SPAN_TWO_SECONDS, 96000, 96000},          // 4 s: 2 s reach the middle, not past it
        {144002, MOTION_SPAN_TWO_SECONDS, 64800, 144002 - 64800}, // 45 % is 64800.9: truncated
        {480000, MOTION_SPAN_MIDDLE, 168000, 312000},
        {480000, MOTION_SPAN_USER, 0, 480000 - 1920},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " span " + std::to_string(c.span));
        const MotionKeyPositions keys = GetMotionKeyPositions(1000, 1000 + c.length, 48000, kFrame, c.span);
        EXPECT_EQ(keys.start, 1000 + c.start);
        EXPECT_EQ(keys.end, 1000 + c.end);
    }
}

TEST(CameraMotions, APictureOfFourToThreeInAWideArrangementPansRight)
{
    const RECT picture{0, 0, 640, 480};
    const RECT fitted = FitSegmentToAspect(picture, picture, 16.0 / 9.0, 1.0);
    EXPECT_EQ(Text(fitted), "0,60,640,420");
    const RECT start = PlaceStartSegment(MOTION_RIGHT, fitted, picture, false);
    EXPECT_EQ(Text(start), "0,96,512,384");
    EXPECT_EQ(Text(GetPanEndSegment(MOTION_RIGHT, start, picture)), "128,96,640,384");
}

TEST(CameraMotions, PansRunFromTheStartEdgeToTheOppositeOneAtTheSameSize)
{
    const RECT picture{0, 0, 1000, 500};
    const struct {
        int32_t kind;
        const char* start;
        const char* end;
    } cases[] = {
        {MOTION_LEFT, "200,50,1000,450", "0,50,800,450"},     {MOTION_RIGHT, "0,50,800,450", "200,50,1000,450"},
        {MOTION_UP, "100,100,900,500", "100,0,900,400"},      {MOTION_DOWN, "100,0,900,400", "100,100,900,500"},
        {MOTION_UP_LEFT, "200,100,1000,500", "0,0,800,400"},  {MOTION_DOWN_LEFT, "200,0,1000,400", "0,100,800,500"},
        {MOTION_UP_RIGHT, "0,100,800,500", "200,0,1000,400"}, {MOTION_DOWN_RIGHT, "0,0,800,400", "200,100,1000,500"},
        {MOTION_ZOOM_IN, "100,50,900,450", "100,50,900,450"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const RECT start = PlaceStartSegment(c.kind, picture, picture, false);
        EXPECT_EQ(Text(start), c.start);
        EXPECT_EQ(Text(GetPanEndSegment(c.kind, start, picture)), c.end);
    }
    // A pan of a segment at most half the picture keeps it; a user's
    // segment is never moved to the edge.
    const RECT narrow{300, 0, 700, 500};
    EXPECT_EQ(Text(PlaceStartSegment(MOTION_RIGHT, narrow, picture, false)), "0,0,400,500");
    EXPECT_EQ(Text(PlaceStartSegment(MOTION_LEFT, RECT{250, 0, 750, 500}, picture, false)), "500,0,1000,500");
    EXPECT_EQ(Text(PlaceStartSegment(MOTION_RIGHT, narrow, picture, true)), "300,0,700,500");
    // From a user's segment the pan mirrors it across the centre.
    EXPECT_EQ(Text(GetPanEndSegment(MOTION_RIGHT, RECT{100, 0, 300, 500}, picture)), "700,0,900,500");
    EXPECT_EQ(Text(GetPanEndSegment(MOTION_LEFT, RECT{700, 0, 900, 500}, picture)), "100,0,300,500");
    // A segment already at the far edge stays there.
    EXPECT_EQ(Text(GetPanEndSegment(MOTION_DOWN_LEFT, RECT{600, 300, 1000, 500}, picture)), "0,300,400,500");
    // A segment whose far side lies exactly on the centre line: only a pan
    // to the left mirrors it, every other kind runs to the picture's edge.
    const struct {
        int32_t kind;
        RECT start;
        const char* end;
    } centred[] = {
        {MOTION_LEFT, {500, 100, 700, 300}, "300,100,500,300"},
        {MOTION_RIGHT, {300, 100, 500, 300}, "800,100,1000,300"},
        {MOTION_UP, {100, 250, 300, 450}, "100,0,300,200"},
        {MOTION_DOWN, {100, 50, 300, 250}, "100,300,300,500"},
        {MOTION_UP_LEFT, {300, 150, 700, 350}, "0,0,400,200"},
        {MOTION_DOWN_LEFT, {300, 150, 700, 350}, "0,300,400,500"},
        {MOTION_UP_RIGHT, {300, 150, 700, 350}, "600,0,1000,200"},
        {MOTION_DOWN_RIGHT, {300, 150, 700, 350}, "600,300,1000,500"},
    };
    for (const auto& c : centred)
        EXPECT_EQ(Text(GetPanEndSegment(c.kind, c.start, picture)), c.end) << c.kind;
}

TEST(CameraMotions, EdgeAnchorsNameTheEdgesTouchedOnOneSideOnly)
{
    const RECT p{0, 0, 640, 480};
    EXPECT_EQ(GetEdgeAnchorFlags(p, p), 0u);
    EXPECT_EQ(GetEdgeAnchorFlags(RECT{0, 10, 100, 480}, p), 0x10u | 0x80u);
    EXPECT_EQ(GetEdgeAnchorFlags(RECT{10, 0, 640, 400}, p), 0x20u | 0x40u);
    EXPECT_EQ(GetEdgeAnchorFlags(RECT{10, 10, 100, 100}, p), 0u);
}

TEST(CameraMotions, QuickCommandsChooseTheirMotion)
{
    const int32_t kinds[] = {MOTION_RIGHT, MOTION_LEFT, MOTION_DOWN, MOTION_UP, MOTION_ZOOM_OUT, MOTION_ZOOM_IN};
    for (int32_t command = 0; command < 6; ++command)
        EXPECT_EQ(QuickMotionKind(command), kinds[command]);
    EXPECT_EQ(QuickMotionKind(6), MOTION_RESET);
    EXPECT_EQ(QuickMotionKind(-1), MOTION_RESET);
}

} // namespace
