// The big cursor read back from the view window's pixels: it moves without
// drawing a strip, gives back the strip it leaves, is stretched from the drag
// picture in three or nine pieces, and stays inside the tracks.
#include "ProjectViewFixture.h"
#include "SolidDib.h"

#include "views/BigCursor.h"
#include "views/DrawingContexts.h"
#include "views/SkinPieces.h"
#include "views/ViewModes.h"

namespace {

constexpr COLORREF kDrag = RGB(10, 200, 30);
// Four times -1 in si_BigCursorRect marks a track with no cursor over it.
constexpr RECT kNoCursor{-1, -1, -1, -1};

// RECT has no comparison of its own. The checks use EXPECT_TRUE(a == b) because argument-dependent
// lookup from inside gtest would not find an operator in this unnamed namespace.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct BigCursor : ProjectViewFixture {
    void SetUp() override
    {
        // Set up from ModelFixture directly, as the next line opens the view itself, with the
        // three tracks that Strip(2) and the loop over tracks rely on.
        ModelFixture::SetUp();
        OpenView(3);
        built->Add(0, 0, 20000);
        // Drawn after the object is added, so the strips' pixels and cached pictures exist before
        // a cursor covers them.
        DrawStrips();
        FillDib(&drag, 64, 48, kDrag);
        DragObjectPicture() = &drag;
    }
    void TearDown() override
    {
        // The shared pointer refers to a member of this fixture, so it must be cleared before the
        // fixture is destroyed.
        DragObjectPicture() = nullptr;
        ProjectViewFixture::TearDown();
    }
    // A point inside track n's strip, dx and dy from its top left.
    POINT In(int32_t n, int dx, int dy) { return POINT{Strip(n).tv_X + dx, Strip(n).tv_Top + dy}; }
    void DrawAt(CBigCursor* cursor, POINT at, int w, int h)
    {
        // Width and height become exclusive right and bottom edges. The nulls stand for a handler
        // without additions.
        cursor->Draw(p, at.x, at.y, at.x + w, at.y + h, nullptr, nullptr);
    }
    using ProjectViewFixture::Pixel;
    // Declaring this overload would hide the base's Pixel(x, y), hence the using-declaration.
    COLORREF Pixel(POINT at) { return Pixel(at.x, at.y); }

    CDIB drag;
};

TEST_F(BigCursor, MovingItDrawsNoStripAndGivesBackTheStripItLeft)
{
    // The two places on the second track do not overlap: 40 wide, they take columns 100 to 139 and
    // 180 to 219. Pixels are read at +20, +15, the middle of the cursor.
    const POINT onFirst = In(0, 30, 10), onSecond = In(1, 100, 10), further = In(1, 180, 10);
    const COLORREF first = Pixel(onFirst.x + 20, onFirst.y + 15), second = Pixel(onSecond.x + 20, onSecond.y + 15);
    // If the strip already had the drag colour, the later comparisons would prove nothing.
    ASSERT_NE(first, kDrag);
    // Counted after SetUp has drawn the strips, so a strip drawn again by a cursor move would show
    // as a difference.
    const int64_t drawn = GetStripDrawCount();
    CBigCursor cursor;
    DrawAt(&cursor, onFirst, 40, 30);
    EXPECT_TRUE(cursor.IsShown());
    EXPECT_EQ(Pixel(onFirst.x + 20, onFirst.y + 15), kDrag);
    EXPECT_TRUE(built->Track(0)->si_BigCursorRect == (RECT{onFirst.x, onFirst.y, onFirst.x + 40, onFirst.y + 30}));

    DrawAt(&cursor, onSecond, 40, 30);
    EXPECT_EQ(Pixel(onFirst.x + 20, onFirst.y + 15), first) << "the first track's strip is back";
    EXPECT_TRUE(built->Track(0)->si_BigCursorRect == kNoCursor);
    EXPECT_EQ(Pixel(onSecond.x + 20, onSecond.y + 15), kDrag);

    DrawAt(&cursor, further, 40, 30);
    EXPECT_EQ(Pixel(onSecond.x + 20, onSecond.y + 15), second) << "moved along the same track";
    EXPECT_EQ(Pixel(further.x + 20, further.y + 15), kDrag);
    EXPECT_EQ(GetStripDrawCount(), drawn);

    cursor.Hide(p);
    EXPECT_FALSE(cursor.IsShown());
    EXPECT_NE(Pixel(further.x + 20, further.y + 15), kDrag);
    for (int32_t n = 0; n < 3; ++n)
        EXPECT_TRUE(built->Track(n)->si_BigCursorRect == kNoCursor) << n;
    EXPECT_EQ(GetStripDrawCount(), drawn);
}

TEST_F(BigCursor, TheDragPictureIsStretchedAroundItsCornersOrItsEndColumns)
{
    constexpr COLORREF kCorner = RGB(250, 0, 0), kEdge = RGB(0, 0, 250), kMiddle = RGB(250, 250, 0);
    // Nine pieces: 4-pixel corners, edges, a centre.
    PaintDib(&drag, 16, 16, [&](int x, int y) {
        // Columns and rows 0 to 3 and 12 to 15 are the sides, 4 to 11 the middle.
        const bool sideX = x < 4 || x >= 12, sideY = y < 4 || y >= 12;
        return sideX && sideY ? kCorner : (sideX || sideY ? kEdge : kMiddle);
    });
    const POINT at = In(0, 30, 10);
    CBigCursor nine;
    DrawAt(&nine, at, 40, 30);
    // At 40 x 30 the corners keep their 4 pixels: (3, 3) is the last pixel of the top left one,
    // (36, 26) the first of the bottom right one.
    const struct {
        int dx, dy;
        COLORREF colour;
    } nineCases[] = {{0, 0, kCorner}, {3, 3, kCorner}, {36, 26, kCorner}, {39, 0, kCorner}, {20, 1, kEdge},
                     {1, 15, kEdge},  {38, 15, kEdge}, {20, 28, kEdge},   {20, 15, kMiddle}};
    for (const auto& c : nineCases)
        EXPECT_EQ(Pixel(at.x + c.dx, at.y + c.dy), c.colour) << c.dx << "," << c.dy;
    // Hidden before the next cursor is drawn, so that one starts from the strip and not from this
    // picture.
    nine.Hide(p);
    // At 8 pixels high still nine pieces: the lower half is the bottom edge.
    CBigCursor low;
    // Two corner heights of 4 use up all 8 rows, leaving none for the centre; row 4 is the first
    // of the bottom edge.
    DrawAt(&low, at, 40, 8);
    EXPECT_EQ(Pixel(at.x + 20, at.y + 4), kEdge);
    low.Hide(p);
    CBigCursor lower;
    // Seven rows cannot hold two 4-pixel corners. The middle columns are then stretched over the
    // full height, so row 3 comes from the middle of the picture.
    DrawAt(&lower, at, 40, 7);
    EXPECT_EQ(Pixel(at.x + 20, at.y + 3), kMiddle) << "three slices";
    lower.Hide(p);

    // Three slices below 8 pixels: the end columns kept, the middle stretched.
    PaintDib(&drag, 16, 16, [&](int x, int) { return x == 0 ? kCorner : (x == 15 ? kEdge : kMiddle); });
    CBigCursor three;
    DrawAt(&three, at, 6, 30);
    EXPECT_EQ(Pixel(at.x, at.y + 15), kCorner);
    EXPECT_EQ(Pixel(at.x + 5, at.y + 15), kEdge);
    EXPECT_EQ(Pixel(at.x + 2, at.y + 15), kMiddle);
    EXPECT_EQ(three.GetSize().cx, 6);
    // The hot spot is minus half the size: 6 / 2 = 3 and 30 / 2 = 15.
    EXPECT_EQ(three.GetHotSpot().x, -3);
    EXPECT_EQ(three.GetHotSpot().y, -15);
}

TEST_F(BigCursor, TheKeyColourLeavesTheStripShowing)
{
    constexpr COLORREF kKey = RGB(255, 0, 255);
    PaintDib(&drag, 16, 16, [&](int x, int) { return x < 8 ? kKey : kDrag; });
    const POINT at = In(0, 30, 10);
    const COLORREF strip = Pixel(at.x + 5, at.y + 10);
    CBigCursor cursor(kKey);
    DrawAt(&cursor, at, 40, 30);
    // Source columns 4 to 11 are stretched over 4 to 35, four pixels for one. Column 5 thus comes
    // from source column 4, which has the key colour, and column 35 from 11, which has the drag
    // colour.
    EXPECT_EQ(Pixel(at.x + 5, at.y + 10), strip);
    EXPECT_EQ(Pixel(at.x + 35, at.y + 10), kDrag);
}

TEST_F(BigCursor, ARectangleAboveTheTracksIsMovedDownIntoThemKeepingItsSize)
{
    CDC* dc = view.GetDC();
    CBigCursor cursor;
    const int x = Strip(0).tv_X + 30, top = Strip(0).tv_Top - 10;
    // The top asked for is 10 pixels above the first strip. The rectangle is read after both
    // calls, and its height must still be 30.
    cursor.BuildPicture(dc, x, top, x + 40, top + 30);
    cursor.SaveBackground(dc);
    EXPECT_TRUE(cursor.GetRect() == (RECT{x, Strip(0).tv_Top, x + 40, Strip(0).tv_Top + 30}));
    // Past the right end and below the last track likewise.
    const RECT area = cursor.GetTrackArea(dc);
    EXPECT_EQ(area.bottom, Strip(2).tv_Top + Strip(2).tv_Height);
    cursor.BuildPicture(dc, area.right - 10, area.bottom - 5, area.right + 30, area.bottom + 25);
    cursor.SaveBackground(dc);
    // Asked for 30 pixels too far right and 25 too low, it is shifted by just that much, so its
    // right and bottom edges meet the area's.
    EXPECT_TRUE(cursor.GetRect() == (RECT{area.right - 40, area.bottom - 30, area.right, area.bottom}));
    view.ReleaseDC(dc);
    // A DC of no project's view takes a screen of 1024 x 768.
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    EXPECT_TRUE(cursor.GetTrackArea(&memory) == (RECT{0, 0, 1024, 768}));
}

TEST_F(BigCursor, OverAStripWithoutACachedPictureNothingIsDrawn)
{
    // The window still shows the strip drawn in SetUp; what is gone is the cached picture the
    // cursor needs to compose over it.
    FreeTrackBitmaps(p, 0);
    const POINT at = In(0, 30, 10);
    const COLORREF before = Pixel(at.x + 20, at.y + 15);
    CBigCursor cursor;
    DrawAt(&cursor, at, 40, 30);
    EXPECT_EQ(Pixel(at.x + 20, at.y + 15), before);
    EXPECT_TRUE(built->Track(0)->si_BigCursorRect == kNoCursor);
}

TEST_F(BigCursor, ItGivesBackEveryBitmapByteAndDrawsTheHandlersAdditionsUnderIt)
{
    // Taken before the cursor exists. The inner block ends its life before the second count, so
    // bitmaps freed by its destructor are included.
    const int32_t held = GetBitmapMemoryCount();
    constexpr COLORREF kAddition = RGB(1, 2, 250);
    const POINT at = In(0, 30, 10);
    {
        CBigCursor cursor;
        // The mouse handler's own additions go into the strip's copy first.
        cursor.Draw(
            p, at.x, at.y, at.x + 40, at.y + 30, [](CDC* dc, void*) { dc->FillSolidRect(0, 0, 5, 5, kAddition); },
            nullptr);
        // The callback fills from (0, 0) of its DC, and the colour turns up at the strip's top
        // left: the DC's origin is the strip's, not the window's.
        EXPECT_EQ(Pixel(Strip(0).tv_X + 2, Strip(0).tv_Top + 2), kAddition);
        DrawAt(&cursor, In(1, 30, 10), 40, 30);
        // Hidden through a saved background, which the cursor keeps.
        CDC* dc = view.GetDC();
        cursor.SaveBackground(dc);
        view.ReleaseDC(dc);
        cursor.Hide(p);
    }
    EXPECT_EQ(GetBitmapMemoryCount(), held);
}

TEST_F(BigCursor, InTheSlideLayoutTheTracksCursorRectangleSpansASlidePlace)
{
    // The accessors give references to shared settings, so copies are kept and written back at the
    // end for the tests that follow.
    const StoryboardSlideMetrics saved = GetStoryboardSlideMetrics();
    const ViewModeEntry savedMode = *GetViewModeEntry(p->pi_DrawMode);
    GetStoryboardSlideMetrics() = {60, 50, 10, {4, 4, 56, 30}};
    GetViewModeEntry(p->pi_DrawMode)->flags = VM_SLIDES;
    const POINT at = In(0, 30, 10);
    CBigCursor cursor;
    DrawAt(&cursor, at, 20, 30);
    // 70 pixels centred on the 20 of the cursor.
    EXPECT_TRUE(built->Track(0)->si_BigCursorRect == (RECT{at.x - 25, at.y, at.x + 45, at.y + 30}));
    EXPECT_TRUE(cursor.GetRect() == (RECT{at.x, at.y, at.x + 20, at.y + 30})) << "the cursor keeps its own";
    *GetViewModeEntry(p->pi_DrawMode) = savedMode;
    GetStoryboardSlideMetrics() = saved;
}

} // namespace
