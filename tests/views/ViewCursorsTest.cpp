// The cursor over a laid-out view: sizing shapes over an object's edges and
// fades, the program's shapes over its body by mouse mode and button, the
// arrow beside it, and the sizing shape while a marker drag runs.
#include "ProjectViewFixture.h"

#include "views/ArrangerMouse.h"
#include "views/DrawingContexts.h"
#include "views/RangeMouse.h"
#include "views/TimeRuler.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewCursors.h"
#include "views/ObjectHandles.h"
#include "views/TransitionPictures.h"

#include "model/Sample.h"
#include "Picture24.h"

#include "audio/MouseModes.h"
#include "platform/user/Input.h"

namespace {

// Asks ViewCursorAt which cursor belongs to chosen points of a laid-out view and compares the ids.
// System ids such as IDC_ARROW are numbers dressed as string pointers, so they are turned back
// into integers to compare with the program's own. The fixture lays out one object and measures
// its rectangle, from which most points are taken. Mouse mode, object editing and transition
// pictures are shared settings: tests change them before asking and put them back after.
uintptr_t Shape(LPCSTR id) { return reinterpret_cast<uintptr_t>(id); }

// The object covers 20000 to 60000 of a window from 0 to 100000, so there is free track on both
// sides for the arrow, the marker drag and the ruler label.
struct ViewCursors : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        OpenView(1);
        p->pi_Size = 100000;
        object = built->Add(0, 20000, 60000, MF_STEREO);
        DrawStrips();
        SetWindow(0, 100000);
        p->pi_ViewCount = 1;
        p->pi_FirstVisibleTrack[0] = 0;
        p->pi_EndVisibleTrack[0] = 1;
        SetMouseModeWord(0x2);
        // Measured last, since the rectangle depends on the window and the visible tracks set
        // above.
        ASSERT_TRUE(GetObjectViewRect(&rect, Strip(0), object, built->Track(0), p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, 0));
    }
    void TearDown() override
    {
        SetMouseModeWord(0x402);
        ProjectViewFixture::TearDown();
    }
    int MidY() const { return rect.tv_Top + rect.tv_Height / 2; }

    PlayListEntry* object = nullptr;
    TrackViewRect rect{};
};

TEST_F(ViewCursors, EdgesBodyAndOutside)
{
    EXPECT_EQ(ViewCursorAt(p, rect.tv_X + 1, MidY(), false), Shape(IDC_SIZEWE));
    // The right edge is exclusive: the object's last column is tv_X + tv_Width - 1, and this point
    // lies one further in.
    EXPECT_EQ(ViewCursorAt(p, rect.tv_X + rect.tv_Width - 2, MidY(), false), Shape(IDC_SIZEWE));
    // Beside the object, and without the object mouse mode, the arrow.
    EXPECT_EQ(ViewCursorAt(p, rect.tv_X - 5, MidY(), false), Shape(IDC_ARROW));
    SetMouseModeWord(0);
    // The same point gave the sizing shape above, so the arrow here comes from the mouse mode
    // alone.
    EXPECT_EQ(ViewCursorAt(p, rect.tv_X + 1, MidY(), false), Shape(IDC_ARROW));
    EXPECT_EQ(ViewCursorAt(nullptr, 0, 0, false), Shape(IDC_ARROW));
}

TEST_F(ViewCursors, MouseModesChooseTheProgramsShapes)
{
    const int x = rect.tv_X + rect.tv_Width / 2;
    struct Case {
        uint32_t word;
        uintptr_t cursor;
    };
    // Each word is the object mode bit 0x2 plus one more: 0x1002 is 0x1000, or 4096, and 0x2. The
    // last id carries the hexadecimal digits of its bit, 0x8000, where the others have the decimal
    // value.
    for (const Case& c : {Case{0x1002, IDC_VIEW_MODE_4096}, Case{0x802, IDC_VIEW_MODE_2048},
                          Case{0x2002, IDC_VIEW_MODE_8192}, Case{0x8002, IDC_VIEW_MODE_8000}}) {
        SetMouseModeWord(c.word);
        EXPECT_EQ(ViewCursorAt(p, x, MidY(), false), c.cursor) << c.word;
    }
    // A locked object shows it over its body.
    SetMouseModeWord(0x2);
    const uintptr_t plain = ViewCursorAt(p, x, MidY(), false);
    // This bit of ple_Flags marks the object as locked. Clearing it must bring back the shape
    // noted before.
    object->ple_Flags |= 0x40000000;
    EXPECT_EQ(ViewCursorAt(p, x, MidY(), false), IDC_VIEW_LOCKED_OBJECT);
    object->ple_Flags &= ~0x40000000u;
    EXPECT_EQ(ViewCursorAt(p, x, MidY(), false), plain);
}

// Over a selected video object's transition buttons the hand; the first
// button hands its rectangle on for its tip, the partner's none.
TEST_F(ViewCursors, TheTransitionButtonGivesItsRectangleForTheTip)
{
    // The shared table keeps plain pointers to these local pictures, which is why it is emptied at
    // the end of the test.
    Picture24 large{24, 24, [](int, int) { return RGB(250, 120, 10); }};
    Picture24 small{12, 12, [](int, int) { return RGB(250, 120, 10); }};
    GetTransitionPictures().arrangerDefault = &large.dib;
    GetTransitionPictures().arrangerSmall = &small.dib;
    // The old sample is unlocked and the new one locked around the exchange, so that the lock goes
    // with the sample the object holds.
    UnLockSample(object->ple_SI);
    object->ple_SI = built->SampleOf(MF_VIDEO);
    LockSample(object->ple_SI);
    object->ple_Flags |= PLE_SELECTED;
    const TrackViewRect& strip = Strip(0);
    ObjectHandles h{};
    ComputeObjectHandles(&h, object, strip, built->Track(0), p);
    ASSERT_TRUE(h.Has(HANDLE_TRANSITION_LEFT) && h.Has(HANDLE_TRANSITION_RIGHT));
    // Handle rectangles count from the strip's corner, while ViewCursorAt takes and returns view
    // coordinates; the offset brings them together.
    const auto inView = [&](ObjectHandle which) {
        RECT r = h.rects[which];
        OffsetRect(&r, strip.tv_X, strip.tv_Top);
        return r;
    };
    const RECT first = inView(HANDLE_TRANSITION_LEFT), partner = inView(HANDLE_TRANSITION_RIGHT);
    RECT tipRect{1, 1, 2, 2};
    EXPECT_EQ(ViewCursorAt(p, first.left + 2, first.top + 2, false, &tipRect), IDC_VIEW_HAND);
    EXPECT_TRUE(EqualRect(&tipRect, &first));
    // tipRect still holds the first button's rectangle here, so an empty one afterwards shows that
    // the call cleared it.
    EXPECT_EQ(ViewCursorAt(p, partner.left + 2, partner.top + 2, false, &tipRect), IDC_VIEW_HAND);
    EXPECT_TRUE(IsRectEmpty(&tipRect)) << "the partner's button has no tip";
    ViewCursorAt(p, rect.tv_X + rect.tv_Width / 2, rect.tv_Top + 2, false, &tipRect);
    EXPECT_TRUE(IsRectEmpty(&tipRect));
    object->ple_Flags &= ~PLE_SELECTED;
    GetTransitionPictures() = TransitionPictures{};
}

TEST_F(ViewCursors, MarkerDragShowsTheSizingShape)
{
    SetObjectEditing(false); // the press on the track drags the range
    // The capture comes before the drag and is ended after it.
    BeginRangeViewCapture(p, &Strip(0), false);
    BeginMarkerDrag(p, rect.tv_X - 5, MidY(), RANGE_MOUSE_LBUTTON, false);
    ASSERT_TRUE(IsMarkerDragActive());
    // Asked over the middle of the object, far from its edges, so the sizing shape can only come
    // from the running drag.
    EXPECT_EQ(ViewCursorAt(p, rect.tv_X + rect.tv_Width / 2, MidY(), false), Shape(IDC_SIZEWE));
    EndMarkerDrag(p, rect.tv_X - 5, MidY(), RANGE_MOUSE_LBUTTON, 10);
    EndRangeViewCapture();
    EXPECT_FALSE(IsMarkerDragActive());
    SetObjectEditing(true);
}

} // namespace

namespace {

TEST_F(ViewCursors, TheRulersLabelsShowTheirCursor)
{
    const TrackViewRect& strip = Strip(0);
    const RECT ruler = GetRulerRect(p, strip, 0);
    CDC* dc = GetViewDC(p, 0);
    const RulerStep labels = CalcRulerLabelStep(dc, p, strip, 0);
    ReleaseViewDC(p, 0, dc);
    // A step of zero would keep the loop below from ending.
    ASSERT_GT(labels.step, 0);
    // The first label after the object's end.
    double position = labels.first;
    // Stops at the first label strictly after 60000: with labels from 0 in steps of 10000 it would
    // be 70000. There no object lies under the label.
    while (position <= 60000)
        position += labels.step;
    const int x = SampleToViewX(static_cast<int32_t>(position), strip, p);
    const int y = (ruler.top + ruler.bottom) / 2;
    ASSERT_LT(x, strip.tv_X + strip.tv_Width);
    // The label answers up to four pixels to either side of its position; the fifth gives the
    // arrow again.
    EXPECT_EQ(ViewCursorAt(p, x + 4, y, false), IDC_VIEW_RULER_LABEL);
    EXPECT_EQ(ViewCursorAt(p, x - 4, y, false), IDC_VIEW_RULER_LABEL);
    EXPECT_EQ(ViewCursorAt(p, x + 5, y, false), Shape(IDC_ARROW));
    // Below the ruler the label's x is no label.
    EXPECT_EQ(ViewCursorAt(p, x, ruler.bottom + 2, false), Shape(IDC_ARROW));
}

} // namespace
