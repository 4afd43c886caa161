// The cursor range commands as a table: each kind backward and forward from
// one range, held inside the project, and the play cursor as the START marker.
#include "ProjectViewFixture.h"

#include "views/RangeCursor.h"

#include "model/Markers.h"

namespace {

// Drives the two range move functions from a fixed start range and compares both ends, then checks
// that play cursor and START marker read the same position. Every test works on the one project
// that SetUp opens, so the range and size a step leaves behind carry into the next.
struct RangeCursor : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        OpenView(1);
        // Has to follow OpenView, since p is null until then; 1000 is the upper limit the expected
        // ends below are held to.
        p->pi_Size = 1000;
    }
};

TEST_F(RangeCursor, EachKindMovesItsEnds)
{
    struct Case {
        bool forward;
        RangeMove kind;
        int32_t amount;
        // The expected ends: BothBy -300 gives -100 and 100, and the left is held at 0; RightBy
        // -250 puts the right at 150, which pulls the left down from 200.
        int32_t left, right;
    } cases[] = {
        {false, RangeMove::BothBy, -50, 150, 350},     {false, RangeMove::BothBy, -300, 0, 100},
        {false, RangeMove::LeftBy, -250, 0, 400},      {false, RangeMove::RightBy, -250, 150, 150},
        {false, RangeMove::LeftTo, 77, 77, 400},       {false, RangeMove::Collapse, 0, 200, 200},
        {false, RangeMove::ByLength, 0, 0, 200},       {false, RangeMove::BothToEnd, 0, 0, 0},
        {false, RangeMove::ToProjectEnd, 0, 0, 400},   {false, RangeMove::WholeProject, 0, 200, 400},
        {true, RangeMove::BothBy, 700, 900, 1000},     {true, RangeMove::RightBy, 50, 200, 450},
        {true, RangeMove::ToProjectEnd, 0, 200, 1000}, {true, RangeMove::LeftBy, 300, 500, 500},
        {true, RangeMove::Collapse, 0, 400, 400},      {true, RangeMove::ByLength, 0, 400, 600},
        {true, RangeMove::BothToEnd, 0, 1000, 1000},   {true, RangeMove::WholeProject, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        // Each call changes the range in place, so every row starts again from 200..400.
        p->RangeInfo.ri_Left = 200;
        p->RangeInfo.ri_Right = 400;
        if (c.forward)
            MoveCursorRangeForward(p, c.kind, c.amount);
        else
            MoveCursorRangeBackward(p, c.kind, c.amount);
        EXPECT_EQ(p->RangeInfo.ri_Left, c.left) << c.forward << " kind " << static_cast<int>(c.kind);
        EXPECT_EQ(p->RangeInfo.ri_Right, c.right) << c.forward << " kind " << static_cast<int>(c.kind);
    }
    // A range that cannot move its own length stays.
    p->RangeInfo.ri_Left = 700;
    p->RangeInfo.ri_Right = 900;
    // The length of 200 would put the right end at 1100, past 1000; unlike BothBy, ByLength then
    // leaves the range alone instead of cutting it.
    MoveCursorRangeForward(p, RangeMove::ByLength, 0);
    EXPECT_EQ(p->RangeInfo.ri_Left, 700);
    p->pi_Size = 0;
    MoveCursorRangeForward(p, RangeMove::WholeProject, 0);
    EXPECT_EQ(p->RangeInfo.ri_Right, 900) << "an empty project changes nothing";
}

TEST_F(RangeCursor, ThePlayCursorIsTheStartMarker)
{
    EXPECT_EQ(GetPlayCursorPos(nullptr), 0);
    SetStartEndMarkers(p, 100, 500);
    SetPlayCursorPos(p, 300, -1, 0);
    EXPECT_EQ(GetStartMarkerPosition(p), 300);
    EXPECT_EQ(GetPlayCursorPos(p), 300);
}

} // namespace
