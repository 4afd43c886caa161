/*
 * Tests CTimeLineMarkerCtrl by itself, with real mouse messages going in and screen pixels coming
 * out. FakeRange converts between source and arrangement positions, FakeRow holds key frames and
 * answers hits, and Owner is the parent window that logs the strip's notifications. The skin is
 * written to a temporary folder with one plain colour for each part, so a pixel's colour tells
 * what was drawn there. The user clock is set by hand, which makes the drag delay exact. Create
 * must come before rows are added, and a row before positions are turned into pixels.
 */
#include "PlainWindowClass.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "effectpages/TimeLineMarkerCtrl.h"
#include "gui/core/ControlTemplate.h"

#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An object whose material runs from source 1000 on; it lies in the
// arrangement from 48000 on.
struct FakeRange : IRangeObject {
    // The source does not start at 0, so an offset that is forgotten or applied twice shows up:
    // source 3000 is time 50000.
    int32_t sourceStart = 1000, sourceEnd = 11000;
    int32_t visibleStart = 1000, visibleEnd = 11000;
    int32_t cursor = 48000;
    int videoShown = 0;
    // Keeps the redraw flag of each move as well, which the cursor position alone could not show.
    std::vector<std::pair<int32_t, bool>> cursorMoves;

    int32_t GetSourceStart() override { return sourceStart; }
    int32_t GetSourceEnd() override { return sourceEnd; }
    int32_t GetVisibleSourceStart() override { return visibleStart; }
    int32_t GetVisibleSourceEnd() override { return visibleEnd; }
    int32_t GetStart() override { return SourceToTime(sourceStart); }
    int32_t GetEnd() override { return SourceToTime(sourceEnd); }
    int32_t SourceToTime(int32_t p) override { return p - 1000 + 48000; }
    int32_t TimeToSource(int32_t t) override { return t - 48000 + 1000; }
    void SetCursor(int32_t position, bool redraw, int32_t, int32_t) override
    {
        cursor = position;
        cursorMoves.emplace_back(position, redraw);
    }
    int32_t GetCursor() override { return cursor; }
    void ShowVideoAtCursor() override { ++videoShown; }
    ProjektInfo* GetProject() override { return project; }
    ProjektInfo* project = nullptr;
};

// Key frames at source positions; a hit within 4 pixels grabs one.
struct FakeRow : ITimeLineMarkerData {
    std::vector<TLMarker> markers;
    // Index of the grabbed marker, or -1. It is set on button down, used by OnDrag and cleared on
    // button up, so no marker may be erased during a drag.
    int dragged = -1;
    int deselects = 0, drags = 0;
    // Called after a marker is gone, which lets a test change the strip's rows in the middle of
    // its delete walk.
    std::function<void(int32_t)> onDelete;

    explicit FakeRow(std::vector<int32_t> positions)
    {
        for (int32_t p : positions)
            markers.push_back(TLMarker{p, TL_MARKER_KEYFRAME, false, 0, 0});
    }
    int Find(int32_t position) const
    {
        for (size_t i = 0; i < markers.size(); ++i)
            if (markers[i].position == position)
                return int(i);
        return -1;
    }
    int Under(POINT point, const TLView& row) const
    {
        // The reach is 4 pixels to either side, both ends included. The row's lower edge belongs
        // to the next row, and where markers overlap the first in the list wins.
        for (size_t i = 0; i < markers.size(); ++i)
            if (std::abs(TLPositionToPixel(row, markers[i].position) - point.x) <= 4 && point.y >= row.y &&
                point.y < row.y + row.height)
                return int(i);
        return -1;
    }
    bool Copy(TLMarker& out, int i) const
    {
        if (i < 0 || i >= int(markers.size()))
            return false;
        out = markers[size_t(i)];
        return true;
    }
    std::vector<int32_t> Selected() const
    {
        std::vector<int32_t> s;
        for (const TLMarker& m : markers)
            if (m.selected)
                s.push_back(m.position);
        return s;
    }

    void Refresh() override {}
    bool GetFirstMarker(TLMarker& m) override { return Copy(m, 0); }
    bool GetLastMarker(TLMarker& m) override { return Copy(m, int(markers.size()) - 1); }
    // For a position no longer in the row Find gives -1, so the walk goes on with index 0, the
    // first marker.
    bool GetNextMarker(TLMarker& m) override { return Copy(m, Find(m.position) + 1); }
    bool OnButtonDown(TLMarker& m, POINT point, const TLView& row) override
    {
        dragged = Under(point, row);
        if (dragged < 0)
            return false;
        // Other markers stay selected here; whether they are cleared first is up to the strip,
        // which knows the Ctrl key.
        markers[size_t(dragged)].selected = true;
        return Copy(m, dragged);
    }
    bool OnButtonUp(TLMarker&, POINT, const TLView&) override
    {
        dragged = -1;
        return true;
    }
    bool OnDrag(TLMarker& m, POINT point, const TLView& row) override
    {
        ++drags; // asked, moved or not
        if (dragged < 0)
            return false;
        // The marker jumps to the pixel under the mouse; the distance between the grab point and
        // its centre is not kept.
        markers[size_t(dragged)].position = TLPixelToPosition(row, point.x);
        return Copy(m, dragged);
    }
    bool OnDoubleClick(TLMarker&, POINT, const TLView&) override { return false; }
    bool DeleteMarker(TLMarker& m) override
    {
        const int i = Find(m.position);
        if (i < 0)
            return false;
        markers.erase(markers.begin() + i);
        // The position is read from the caller's marker, not from the erased entry.
        if (onDelete)
            onDelete(m.position);
        return true;
    }
    // Looks for the nearest marker strictly beyond the position, so it does not need sorted
    // markers and never returns the one it starts from. From 4000 among 3000, 5000 and 9000 the
    // next is 5000 and the previous 3000.
    bool Step(TLMarker& out, int32_t position, bool next)
    {
        int best = -1;
        for (size_t i = 0; i < markers.size(); ++i) {
            const int32_t p = markers[i].position;
            if (next ? p > position && (best < 0 || p < markers[size_t(best)].position)
                     : p < position && (best < 0 || p > markers[size_t(best)].position))
                best = int(i);
        }
        if (best < 0)
            return false;
        markers[size_t(best)].selected = true;
        return Copy(out, best);
    }
    bool SelectNextMarker(TLMarker& m, int32_t position) override { return Step(m, position, true); }
    bool SelectPrevMarker(TLMarker& m, int32_t position) override { return Step(m, position, false); }
    void DeselectAll() override
    {
        ++deselects;
        for (TLMarker& m : markers)
            m.selected = false;
    }
    // This and SelectLastMarker just hand the marker out; unlike Step they do not set its selected
    // flag.
    bool SelectFirstMarker(TLMarker& m) override { return Copy(m, 0); }
    bool SelectLastMarker(TLMarker& m) override { return Copy(m, int(markers.size()) - 1); }
    bool SelectMarker(TLMarker& m) override
    {
        const int i = Find(m.position);
        if (i < 0)
            return false;
        markers[size_t(i)].selected = true;
        return Copy(m, i);
    }
    void UpdateCursorShape(POINT, const TLView&) override {}
    bool HitTest(TLMarker& m, POINT point, const TLView& row) override { return Copy(m, Under(point, row)); }
};

// The strip gets this object just once, as the parent in CreateEx, so that is how it comes to know
// whom to notify.
struct Owner : CWnd, CTimeLineMarkerCtrlOwner {
    std::vector<std::string> events;
    void OnStripMarkerClicked(int32_t t) override { events.push_back("clicked " + std::to_string(t)); }
    void OnStripCursorMoving(int32_t t) override { events.push_back("moving " + std::to_string(t)); }
    void OnStripCursorSet(int32_t t) override { events.push_back("set " + std::to_string(t)); }
    void OnStripMarkersMoving(int32_t a, int32_t) override { events.push_back("markers " + std::to_string(a)); }
    void OnStripMarkerDragEnd() override { events.push_back("drag end"); }
};

constexpr COLORREF kKeyframeColour = RGB(255, 0, 0);
constexpr COLORREF kSelectedColour = RGB(0, 0, 255);
constexpr COLORREF kCursorColour = RGB(0, 255, 0);
constexpr COLORREF kRowColour = RGB(128, 128, 128);
constexpr COLORREF kStripBackground = RGB(255, 255, 255);

// A strip 210 pixels wide with 7-pixel key frames (so its rows run from
// x 4 over 202 pixels), a 4 x 10 cursor picture, on a window at 50, 50.
class MarkerStripFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Time stands still from here unless a test advances it, so a slow machine cannot turn a
        // click into a drag.
        UseManualUserClock(100000);
        // Standard picture: key frame at 0..7, cursor at 10..14, the row background
        // of a 20-pixel row at 20..230.
        tev::test::WriteBmp(folder.Path() / "standard.bmp", 230, 20, [](int x, int) -> uint32_t {
            return x < 7 ? kKeyframeColour : x >= 10 && x < 14 ? kCursorColour : x >= 20 ? kRowColour : 0;
        });
        // Blue all over, so a selected marker is blue whichever part of the picture is copied.
        tev::test::WriteBmp(folder.Path() / "pressed.bmp", 230, 20,
                            [](int, int) -> uint32_t { return kSelectedColour; });
        tev::test::WriteFileText(folder.Path() / "strip.ini",
                                 "[general]\ndibStandard=standard.bmp\n"
                                 "dibPressed=pressed.bmp\n\n[Strip]\n"
                                 "generic.source=20,0,230,20\n"
                                 "marker.generic.source=0,0,7,20\n"
                                 "cursor.generic.source=10,0,14,10\n"
                                 "positioner.generic.source=20,0,30,10\n"
                                 "grid.color=255,0,255\n");
        // The folder is joined directly with the file name, so it needs its closing slash.
        ASSERT_TRUE(skin.Load((folder.Path().string() + "/").c_str(), "strip.ini"));
        ASSERT_TRUE(owner.CreateEx(0, tev::test::PlainWindowClass(), "owner", WS_POPUP | WS_VISIBLE, 50, 50, 210, 60,
                                   nullptr, 0));
    }
    void TearDown() override
    {
        // A test can fail before Create made the window, hence the check. The child goes before
        // its parent.
        if (strip.GetSafeHwnd())
            strip.DestroyWindow();
        owner.DestroyWindow();
        // The clock is shared by the whole test program and has to run again for the tests that
        // follow.
        UseRealUserClock();
    }
    void Create(uint32_t style, int height = 60)
    {
        // Style, template and background are set before the window exists, so the first paint
        // already has them; the range follows once the window is there.
        strip.SetStyle(style);
        strip.SetupFromTemplate(&skin, "Strip", "IDC_TL_MARKER");
        strip.SetBackgroundColour(kStripBackground);
        ASSERT_TRUE(strip.CreateEx(0, tev::test::PlainWindowClass(), "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 210, height},
                                   &owner, 1));
        strip.SetRangeObject(&range);
    }
    CRefCountPtr<FakeRow> AddRow(std::vector<int32_t> positions)
    {
        // The strip and the test share the row, so a test can look at its markers after the strip
        // has changed them.
        auto row = std::make_shared<FakeRow>(std::move(positions));
        strip.AddRow(row, -1);
        return row;
    }
    // The strip's x of a source position on its first row.
    int PixelOf(int32_t source) const { return TLPositionToPixel(strip.GetRowView(0), source); }
    // SendMessage returns after the strip has handled the click, so results can be checked without
    // pumping messages.
    void Down(int x, int y, UINT keys = 0) { strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y)); }
    void Move(int x, int y) { strip.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Up(int x, int y) { strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    COLORREF ScreenAt(int x, int y)
    {
        // Redraws the whole strip before the pixel is read. A test about partial repaints must
        // call ComposeScreen directly, or this would hide what it is looking for. The 50 added
        // below is the owner's place on the screen.
        strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpWindowMessages();
        return ComposeScreen().ColorAt(50 + x, 50 + y);
    }

    tev::test::TempDir folder;
    CZQControlTemplateCacheEntry skin;
    Owner owner;
    CTimeLineMarkerCtrl strip;
    FakeRange range;
};

TEST_F(MarkerStripFixture, RowsMapTheMaterialAndTheStripTheArrangement)
{
    Create(TLM_EDITABLE_ROWS);
    AddRow({});
    AddRow({});
    ScreenAt(0, 0); // a paint shares the height out between the rows
    const TLView& first = strip.GetRowView(0);
    const TLView& second = strip.GetRowView(1);
    EXPECT_EQ(first.x, 4);
    EXPECT_EQ(first.width, 202);
    EXPECT_EQ(first.start, 1000);
    EXPECT_EQ(first.end, 11000);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(first.height, 30);
    EXPECT_EQ(second.y, 30);
    // The strip's own view counts in arrangement time, unlike the rows, which count in source
    // positions.
    EXPECT_EQ(strip.GetStripView().start, 48000);
    EXPECT_EQ(strip.GetStripView().end, 58000);
}

TEST_F(MarkerStripFixture, ZoomNarrowsEveryRowAndTheFullFractionShowsTheWholeObject)
{
    Create(TLM_EDITABLE_ROWS);
    AddRow({});
    AddRow({});
    // Of the 5000 samples left out, a quarter lies before the view and the rest after it: 1250 and
    // 3750, which shows source 2250 to 7250.
    strip.SetZoom(0.5, 0.25, false);
    // d = 10000 * 0.5 * 0.5 truncated and doubled: 5000.
    for (int i : {0, 1}) {
        EXPECT_EQ(strip.GetRowView(i).start, 1000 + 1250);
        EXPECT_EQ(strip.GetRowView(i).end, 11000 - 3750);
    }
    EXPECT_EQ(strip.GetStripView().start, 48000 + 1250);
    EXPECT_DOUBLE_EQ(strip.GetZoom(), 0.5);
    for (double scroll : {0.0, 0.7, 1.0}) {
        strip.SetZoom(1.0, scroll, false);
        EXPECT_EQ(strip.GetRowView(0).start, 1000);
        EXPECT_EQ(strip.GetRowView(0).end, 11000);
        EXPECT_DOUBLE_EQ(strip.GetZoom(), 1.0);
    }
}

TEST_F(MarkerStripFixture, AClickOnEmptyStripMovesThePlayCursorAndShowsTheFrame)
{
    Create(TLM_EDITABLE_ROWS);
    AddRow({3000});
    Down(105, 20);
    Up(105, 20);
    // x 105 lies 101 of 202 pixels in: halfway through the object.
    EXPECT_EQ(range.cursor, 53000);
    EXPECT_EQ(range.videoShown, 1);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"set 53000"}));
    // Beyond the right edge the cursor stays at the object's end.
    Down(209, 20);
    Up(209, 20);
    EXPECT_EQ(range.cursor, 58000);
}

TEST_F(MarkerStripFixture, AQuickClickSelectsAndOnlyADragAfterTheDelayMoves)
{
    Create(TLM_EDITABLE_ROWS);
    auto row = AddRow({3000, 8000});
    const int x = PixelOf(3000);
    Down(x, 20);
    // Exactly the delay is still too early; the second half of the test waits one millisecond
    // more.
    AdvanceUserClock(TLM_DRAG_DELAY_MS);
    Move(x + 40, 20);
    Up(x + 40, 20);
    EXPECT_EQ(row->markers[0].position, 3000) << "moved within the delay";
    EXPECT_EQ(row->Selected(), (std::vector<int32_t>{3000}));
    EXPECT_EQ(owner.events, (std::vector<std::string>{"clicked 50000"}));
    EXPECT_EQ(range.videoShown, 0) << "a click on a marker does not jump the video";

    // The log starts afresh, so that the list below holds the second press alone.
    owner.events.clear();
    Down(x, 20);
    AdvanceUserClock(TLM_DRAG_DELAY_MS + 1);
    Move(x + 51, 20);
    Up(x + 51, 20);
    // Worked out with the mapping that FakeRow uses, so rounding cannot make the two differ.
    const int32_t moved = TLPixelToPosition(strip.GetRowView(0), x + 51);
    EXPECT_EQ(row->markers[0].position, moved);
    // The numbers are of different kinds: "clicked" carries the arrangement time, 50000 for source
    // 3000, while "markers" carries the source position.
    EXPECT_EQ(owner.events,
              (std::vector<std::string>{"clicked 50000", "markers " + std::to_string(moved), "drag end"}));
}

TEST_F(MarkerStripFixture, CtrlAddsToTheSelectionAndGroupBRowsMoveOnlyWhenHit)
{
    Create(TLM_EDITABLE_ROWS);
    auto a = AddRow({3000, 8000});
    auto b = AddRow({3000});
    // Both rows are in a group, which decides whether a drag in one is passed to the other; the
    // drags counters show which row was asked.
    a->SetGroupA(true);
    b->SetGroupB(true);
    // The rows are 30 high: row a at y 0, row b at y 30.
    Down(PixelOf(3000), 10);
    Up(PixelOf(3000), 10);
    Down(PixelOf(8000), 10, MK_CONTROL);
    Up(PixelOf(8000), 10);
    EXPECT_EQ(a->Selected(), (std::vector<int32_t>{3000, 8000}));

    // A drag on row a leaves row b alone; one on row b leaves row a alone.
    Down(PixelOf(8000), 10, MK_CONTROL);
    // Has to be longer than the drag delay, or the move below would be ignored.
    AdvanceUserClock(200);
    Move(PixelOf(8000) + 10, 10);
    Up(PixelOf(8000) + 10, 10);
    EXPECT_GT(a->drags, 0);
    EXPECT_EQ(b->drags, 0);
    EXPECT_EQ(b->markers[0].position, 3000);
    // Row a was dragged already, so its count is noted and must not grow while row b is dragged.
    const int aDrags = a->drags;
    Down(PixelOf(3000), 40);
    AdvanceUserClock(200);
    Move(PixelOf(3000) + 10, 40);
    Up(PixelOf(3000) + 10, 40);
    EXPECT_GT(b->drags, 0);
    EXPECT_EQ(a->drags, aDrags);
}

TEST_F(MarkerStripFixture, ARowRemovedDuringTheDeleteWalkGoesOnlyAfterIt)
{
    Create(TLM_EDITABLE_ROWS);
    auto first = AddRow({3000, 5000});
    auto second = AddRow({4000});
    // Both markers of the first row call this, so the strip is asked twice to remove the same row.
    // The removal has to wait: the walk still has to delete the marker in the second row.
    first->onDelete = [&](int32_t) { strip.RemoveRow(second); };
    for (auto& row : {first, second})
        for (TLMarker& m : row->markers)
            m.selected = true;
    strip.SelectMarkerAt(range.SourceToTime(5000));
    ASSERT_TRUE(strip.HasCurrentMarker());
    strip.DeleteSelectedMarkers();
    EXPECT_TRUE(first->markers.empty());
    EXPECT_TRUE(second->markers.empty()) << "the removed row was still walked";
    EXPECT_EQ(strip.GetRowCount(), 1);
    // The lambda holds the row by reference and does not count, so the one owner left is the
    // test's own pointer.
    EXPECT_EQ(second.use_count(), 1) << "the strip released the row";
}

TEST_F(MarkerStripFixture, NextAndPreviousStepFromTheSelectionOrTheCursor)
{
    Create(TLM_EDITABLE_ROWS);
    auto row = AddRow({3000, 5000, 9000});
    row->SetNavigable(true);
    range.cursor = range.SourceToTime(4000);
    // The cursor lies at source 4000, between the markers, so the next one is 5000.
    strip.SelectNextMarker(); // nothing selected: from the cursor
    EXPECT_EQ(range.cursor, range.SourceToTime(5000));
    strip.SelectNextMarker(); // from the selected 5000
    EXPECT_EQ(range.cursor, range.SourceToTime(9000));
    EXPECT_EQ(row->Selected(), (std::vector<int32_t>{9000}));
    strip.SelectNextMarker(); // no further marker: the selection stays
    EXPECT_EQ(range.cursor, range.SourceToTime(9000));
    EXPECT_EQ(row->Selected(), (std::vector<int32_t>{9000}));
    // Two steps back from 9000: first to 5000, then to 3000.
    strip.SelectPrevMarker();
    strip.SelectPrevMarker();
    EXPECT_EQ(range.cursor, range.SourceToTime(3000));
    EXPECT_FALSE(range.cursorMoves.back().second) << "stepping keeps the monitor's frame";
}

TEST_F(MarkerStripFixture, MarkersAreDrawnAtTheirPixelRoundedTowardTheNearerEdge)
{
    // One row of 20 pixels, the height of the skin pictures.
    Create(TLM_EDITABLE_ROWS, 20);
    auto row = AddRow({2000, 10000});
    row->markers[1].selected = true;
    const int left = PixelOf(2000), right = PixelOf(10000);
    // Key frames are 7 wide: left of the middle the half width rounds down,
    // right of it up.
    EXPECT_EQ(ScreenAt(left - 4, 10), kRowColour);
    EXPECT_EQ(ScreenAt(left - 3, 10), kKeyframeColour);
    EXPECT_EQ(ScreenAt(left + 3, 10), kKeyframeColour);
    EXPECT_EQ(ScreenAt(left + 4, 10), kRowColour);
    EXPECT_EQ(ScreenAt(right - 5, 10), kRowColour);
    EXPECT_EQ(ScreenAt(right - 4, 10), kSelectedColour);
    EXPECT_EQ(ScreenAt(right + 2, 10), kSelectedColour);
    EXPECT_EQ(ScreenAt(right + 3, 10), kRowColour);
    EXPECT_EQ(ScreenAt(1, 10), kRowColour) << "the row background spans the half marker margins";
    SaveWindowScreenshot(owner.GetSafeHwnd(), "marker_strip");
}

// The time grid over the positioner band is drawn in the strip's own grid
// colour, one line at each round position of the range's arrangement.
TEST_F(MarkerStripFixture, ThePositionersTimeGridTakesTheStripsGridColour)
{
    ProjektInfo movie{};
    // The grid needs the project's sample rate and frame rate to find its round times, so the
    // range gets a small project for this test.
    movie.pi_Kind = PROJEKT_KIND_VIP;
    movie.pi_Periods = 48000;
    movie.pi_FrameRate = 25.0;
    range.project = &movie;
    Create(TLM_POSITIONER | TLM_TIME_GRID, 40);
    (void)AddRow({6000});
    ScreenAt(0, 0);
    const ScreenImage& screen = ComposeScreen();
    int lines = 0;
    for (int x = 0; x < 210; ++x)
        lines += screen.ColorAt(50 + x, 50 + 5) == RGB(255, 0, 255);
    EXPECT_GT(lines, 0) << "the grid in its colour";
    EXPECT_LT(lines, 100) << "lines, not the band";
    // The project is a local variable, and the range and strip live on until after TearDown, so
    // the pointer is taken back here.
    range.project = nullptr;
}

TEST_F(MarkerStripFixture, ACursorOnlyRepaintMovesTheCursorOverTheCachedRows)
{
    Create(TLM_EDITABLE_ROWS | TLM_POSITIONER | TLM_CURSOR_LINE, 40);
    auto row = AddRow({6000});
    ScreenAt(0, 0);
    // The old place is noted before the cursor moves: at the object's start it is x 4, the left
    // edge of the view.
    const int before = TLPositionToPixel(strip.GetStripView(), range.cursor);
    const int paints = strip.GetRowPaintCount();
    range.cursor = range.SourceToTime(3500); // a quarter through
    strip.RedrawCursor();
    PumpWindowMessages();
    EXPECT_EQ(strip.GetRowPaintCount(), paints) << "a cursor-only repaint drew the rows";
    const int cursor = TLPositionToPixel(strip.GetStripView(), range.cursor);
    // Read without ScreenAt, which would repaint the rows and make the cached copy impossible to
    // check.
    const ScreenImage& screen = ComposeScreen();
    // The cursor picture is 4 pixels wide and covers 2 before its position up to 1 after it, so
    // these are its outermost columns.
    EXPECT_EQ(screen.ColorAt(50 + cursor - 2, 50 + 5), kCursorColour);
    EXPECT_EQ(screen.ColorAt(50 + cursor + 1, 50 + 5), kCursorColour);
    EXPECT_EQ(screen.ColorAt(50 + PixelOf(6000), 50 + 25), kKeyframeColour) << "the cached rows were copied";
    for (int x = before - 3; x <= before + 3; ++x)
        EXPECT_EQ(screen.ColorAt(50 + x, 50 + 25), kRowColour) << "the old cursor stayed at " << x;

    // The cursor is grabbed in the band and dragged.
    Down(cursor, 5);
    // No time passes between press and move: the cursor follows at once, without the delay that
    // markers have.
    Move(cursor + 51, 5);
    Up(cursor + 51, 5);
    const int32_t dropped = TLPixelToPosition(strip.GetStripView(), cursor + 51);
    EXPECT_EQ(range.cursor, dropped);
    EXPECT_EQ(owner.events,
              (std::vector<std::string>{"moving " + std::to_string(dropped), "set " + std::to_string(dropped)}));
    // A click on the empty strip shows the video frame once; letting go of a dragged cursor does
    // not.
    EXPECT_EQ(range.videoShown, 0);
}

} // namespace
