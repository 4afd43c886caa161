// The driver on the steppable clock: fast passes, the complete pass 250 ms
// later, quick copies that draw nothing, and redraws of the marked tracks
// only.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "Picture24.h"
#include "PlainWindowClass.h"

#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/TrackHeaders.h"
#include "views/RedrawMarks.h"
#include "views/ObjectColours.h"
#include "views/ObjectDrawing.h"
#include "views/ObjectHandles.h"
#include "views/ScrollGadgets.h"
#include "views/SelectionRedraw.h"
#include "views/StripBackgrounds.h"
#include "views/TrackViewGeometry.h"
#include "views/TransitionPictures.h"
#include "views/ViewModes.h"
#include "views/ViewsInstall.h"

#include "model/Markers.h"
#include "shell/ProjectViewLayout.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The project's view window: it runs the complete pass when its timer fires.
class TestView : public CWnd {
public:
    ProjektInfo* project = nullptr;
    // Counts the complete passes that the timer started, so the tests can tell whether one has run
    // yet.
    int slowPasses = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == IDT_SLOW_DRAW) {
            // A window timer repeats until it is killed. Stopping it before the drawing makes one
            // request lead to one complete pass.
            KillTimer(IDT_SLOW_DRAW);
            ++slowPasses;
            DrawAllViewsSlowly(project);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Three tracks laid out in a real, visible window, so the tests can read back both the strip draw
// count and the pixels on screen. Time moves only when a test advances the clock.
struct DrawingDriver : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The manual clock is set before the window and its timers exist, so a timer's due time is
        // counted from a known moment.
        UseManualUserClock(1000);
        InstallViewServices();
        built = std::make_unique<ArrangementBuilder>(3);
        p = built->vip;
        // An object whose picture was never made asks for its track's
        // redraw; this one counts as drawn.
        built->Add(0, 0, 20000)->ple_Flags &= ~PLE_REDRAW;
        ASSERT_TRUE(view.CreateEx(0, tev::test::PlainWindowClass(), "view", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr));
        view.project = p;
        p->pi_View = &view;
        LayOutSingleView(p, 300, 20);
    }
    void TearDown() override
    {
        // The project lets go of the window before the window is destroyed, so that tearing down
        // the builder does not meet a pointer to a dead window. The clock and the view services
        // are global and are put back for the next test.
        p->pi_View = nullptr;
        view.DestroyWindow();
        built.reset();
        UseRealUserClock();
        RemoveViewServices();
        ModelFixture::TearDown();
    }
    // Advancing the clock delivers nothing by itself: WM_TIMER reaches the view when the queue is
    // read. The loop ends once no message waits.
    void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    TrackViewRect& Strip(int32_t n) { return built->Track(n)->si_Views[0]; }
    // Reads from the window, not from a cached strip, so it shows what a drawing really brought to
    // the screen.
    COLORREF Pixel(int x, int y)
    {
        CDC* dc = view.GetDC();
        const COLORREF colour = dc->GetPixel(x, y);
        view.ReleaseDC(dc);
        return colour;
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    TestView view;
};

TEST_F(DrawingDriver, AFastPassIsDrawnCompletelyAQuarterSecondLater)
{
    DrawAllViewsFastThenSlow(p);
    for (int32_t n = 0; n < 3; ++n) {
        // A fast pass leaves both marks behind: the strip is known to be drawn roughly, and its
        // track still asks for a redraw. The complete pass clears them.
        EXPECT_TRUE(Strip(n).tv_Flags & TV_STATE_FAST) << n;
        EXPECT_TRUE(built->Track(n)->si_RedrawTrack & TRACK_REDRAW) << n;
    }
    // One millisecond short of the delay the timer must not fire; the single millisecond added
    // below makes it due.
    AdvanceUserClock(kSlowDrawDelayMs - 1);
    Pump();
    EXPECT_EQ(view.slowPasses, 0);
    AdvanceUserClock(1);
    Pump();
    EXPECT_EQ(view.slowPasses, 1);
    for (int32_t n = 0; n < 3; ++n) {
        EXPECT_FALSE(Strip(n).tv_Flags & (TV_STATE_FAST | TV_STATE_REDRAW)) << n;
        EXPECT_FALSE(built->Track(n)->si_RedrawTrack & TRACK_REDRAW) << n;
    }
}

TEST_F(DrawingDriver, OnlyMarkedTracksAreDrawnAgain)
{
    RedrawDirtyTracks(p); // the layout marked every track
    // The counter runs on across drawings, so the tests compare it with a value taken after the
    // first pass has used up the marks from the layout.
    const int64_t drawn = GetStripDrawCount();
    RedrawDirtyTracks(p);
    EXPECT_EQ(GetStripDrawCount(), drawn);
    MarkTrackForRedraw(built->Track(1), 0);
    RedrawDirtyTracks(p);
    EXPECT_EQ(GetStripDrawCount(), drawn + 1);
    // An object asking to be drawn from its cached picture marks its track.
    FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList)->ple_Flags |= PLE_DESELECTED;
    // The object's flag was set without marking the track, so the driver has to look through the
    // objects to find that track 0 needs drawing.
    RedrawDirtyTracks(p);
    EXPECT_EQ(GetStripDrawCount(), drawn + 2);
}

TEST_F(DrawingDriver, QuickDrawingCopiesTheCachedPictureUntilTheRangeChanges)
{
    DrawAllViewsQuick(p, DRAW_MODE_NORMAL);
    // The first quick pass finds no usable cache and has to draw. From here on the count rises
    // when a strip's cached picture cannot be copied.
    const int64_t drawn = GetStripDrawCount();
    EXPECT_EQ(drawn > 0, true);
    DrawAllViewsQuick(p, DRAW_MODE_NORMAL);
    EXPECT_EQ(GetStripDrawCount(), drawn);
    // Moves the range of the third strip away from the one its cached picture shows; the other two
    // still match and are copied, hence one drawing more.
    Strip(2).tv_FirstPos += 100; // scrolled
    DrawAllViewsQuick(p, DRAW_MODE_NORMAL);
    EXPECT_EQ(GetStripDrawCount(), drawn + 1);
    // The strips reached the window.
    CDC* dc = view.GetDC();
    // Compares a pixel ten rows into the third strip with one in the last row of the 200 pixel
    // high window.
    EXPECT_NE(dc->GetPixel(150, 2 * kSingleViewStripHeight + 10), dc->GetPixel(150, 199));
    view.ReleaseDC(dc);
}

TEST_F(DrawingDriver, AStripOfNoSizeIsNotDrawn)
{
    TrackViewRect empty{};
    // Returns 0 for a strip of zero width and height, and below for a missing track. A drawing
    // that went ahead returns something else, as the tests further down show with 1.
    EXPECT_EQ(DrawOneCompleteView(nullptr, p, built->Track(0), &empty, false, 0, DRAW_MODE_NORMAL, "test", 1), 0);
    EXPECT_EQ(DrawOneCompleteView(nullptr, p, nullptr, &Strip(0), false, 0, DRAW_MODE_NORMAL, "test", 1), 0);
}

TEST_F(DrawingDriver, AChangedSelectionDrawsItsTrackOnceAndASecondResetNothing)
{
    RedrawDirtyTracks(p); // the layout marked every track
    const int64_t drawn = GetStripDrawCount();
    // The result is 3 with three tracks even though no strip was drawn, so it cannot be used to
    // tell whether something changed.
    EXPECT_EQ(ResetTrackObjectStates(p), 3);
    EXPECT_EQ(GetStripDrawCount(), drawn) << "nothing changed";
    PlayListEntry* o = FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList);
    o->ple_Flags |= PLE_SELECTED;
    ResetTrackObjectStates(p);
    EXPECT_EQ(GetStripDrawCount(), drawn + 1);
    // PLE_SELECTED2 keeps the state last drawn. The second reset finds it equal to PLE_SELECTED
    // and therefore leaves the strip alone.
    EXPECT_TRUE(o->ple_Flags & PLE_SELECTED2) << "drawn as selected";
    ResetTrackObjectStates(p);
    EXPECT_EQ(GetStripDrawCount(), drawn + 1);
    // On the timeline the selection of one object is drawn over the cached
    // strip, without drawing the strip again.
    o->ple_Flags &= ~PLE_SELECTED;
    MarkPlayList(p, built->Track(0), o, &Strip(0));
    EXPECT_EQ(GetStripDrawCount(), drawn + 1);
}

} // namespace

namespace {

TEST_F(DrawingDriver, ACompleteDrawingPaintsTheTracksHeaderOverItsStripAgain)
{
    constexpr COLORREF kHeaderColour = RGB(1, 200, 3);
    CDC* dc = view.GetDC();
    const TrackViewRect& strip = Strip(0);
    CDC memory;
    CBitmap layer;
    ASSERT_TRUE(memory.CreateCompatibleDC(dc));
    ASSERT_TRUE(layer.CreateCompatibleBitmap(dc, 20, strip.tv_Height));
    CBitmap* old = memory.SelectObject(&layer);
    memory.FillSolidRect(0, 0, 20, strip.tv_Height, kHeaderColour);
    // GDI lets a bitmap be selected into one DC at a time, so the layer must leave this DC before
    // the driver can select it to paint the header.
    memory.SelectObject(old);
    TrackHeader header;
    // The same bitmap stands for both layers, so the expected colour does not depend on which of
    // the two the driver picks for this track.
    header.emptyLayer = header.filledLayer = &layer;
    header.rect = RECT{strip.tv_X, strip.tv_Top, strip.tv_X + 20, strip.tv_Top + strip.tv_Height};
    built->Track(0)->si_Header = &header;

    DrawOneCompleteView(dc, p, built->Track(0), &Strip(0), false, 0, DRAW_MODE_NORMAL, "test", 1);
    EXPECT_EQ(dc->GetPixel(strip.tv_X + 5, strip.tv_Top + 5), kHeaderColour);
    // Painting the header along with the strip also settles a pending request to redraw it.
    EXPECT_EQ(built->Track(0)->si_HeaderWord & TRACK_HEADER_REDRAW, 0u);
    // The header is a local of this test, so the track must not keep pointing at it.
    built->Track(0)->si_Header = nullptr;
    view.ReleaseDC(dc);
}

} // namespace

namespace {

// A storyboard window that draws the tracks itself, or declines.
struct OwnDrawing : IProjectViewDrawing {
    // The answer given to the driver: with 0 the track counts as drawn and the driver does nothing
    // more, with -1 the driver draws it as usual.
    int answer = 0;
    int calls = 0;
    int DrawTrack(SampleInfo*, TrackViewRect*, bool, uint32_t, int) override { return ++calls, answer; }
    int DrawTrackQuick(SampleInfo*, TrackViewRect*, bool, int) override { return ++calls, answer; }
};

TEST_F(DrawingDriver, ADrawModeWindowThatDrawsTheTrackLeavesTheDriverNothingToDo)
{
    OwnDrawing own;
    SetProjectViewDrawing(p, &own);
    const int64_t drawn = GetStripDrawCount();
    // Kept to show that the strip's flags stay untouched when the window did the drawing, since
    // the driver's cached picture was not renewed.
    const uint32_t state = Strip(1).tv_Flags;
    EXPECT_EQ(DrawOneCompleteView(nullptr, p, built->Track(1), &Strip(1), false, 0, DRAW_MODE_NORMAL, "test", 1), 1);
    EXPECT_EQ(GetStripDrawCount(), drawn);
    EXPECT_EQ(Strip(1).tv_Flags, state) << "not recorded as drawn";
    own.answer = -1;
    DrawOneCompleteView(nullptr, p, built->Track(1), &Strip(1), false, 0, DRAW_MODE_NORMAL, "test", 1);
    EXPECT_EQ(GetStripDrawCount(), drawn + 1);
    // The window is asked first in both cases, also in the one where it declines.
    EXPECT_EQ(own.calls, 2);
    SetProjectViewDrawing(p, nullptr);
}

// Kept outside the test so that the lambdas installed as view services can reach them without a
// capture.
int g_markerDrawings = 0;
int32_t g_cursor = 0;

TEST_F(DrawingDriver, RedrawnTracksGetTheirMarkersOnceAndTheirPlayCursorLine)
{
    g_markerDrawings = 0;
    g_cursor = 0;
    GetViewServices().DrawMarkersInViews = [](ProjektInfo*) { ++g_markerDrawings; };
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return g_cursor; };
    RedrawDirtyTracks(p);
    EXPECT_EQ(g_markerDrawings, 1) << "with the first visible track";
    // The middle of the strip's range, so the cursor is sure to fall inside the view and a line
    // has to be drawn.
    g_cursor = (Strip(2).tv_FirstPos + Strip(2).tv_LastPos) / 2;
    MarkTrackForRedraw(built->Track(2), 0);
    // A value that no visible line has. If si_LastLineX holds the cursor's x afterwards, the line
    // was drawn by this very pass.
    built->Track(2)->si_LastLineX = -1;
    RedrawDirtyTracks(p);
    // Only the third track was marked. The markers come with the first visible track, which was
    // not drawn again, so their count stays at 1.
    EXPECT_EQ(g_markerDrawings, 1);
    EXPECT_EQ(built->Track(2)->si_LastLineX, SampleToViewX(g_cursor, Strip(2), p));
    // A quick copy covers the line and draws it again.
    built->Track(2)->si_LastLineX = -1;
    CDC* dc = view.GetDC();
    // The true argument says that this is the first track of the paint, which brings the markers;
    // the call with false further down adds none.
    DrawOneCompleteViewQuick(dc, p, built->Track(2), &Strip(2), true, DRAW_MODE_NORMAL);
    view.ReleaseDC(dc);
    EXPECT_EQ(built->Track(2)->si_LastLineX, SampleToViewX(g_cursor, Strip(2), p));
    EXPECT_EQ(g_markerDrawings, 2);
    // A first track the paint leaves out still brings the markers over the
    // tracks the paint shows.
    dc = view.GetDC();
    // Limits the paint to the rows of strip 0, which puts track 2 outside it. Of the two copies
    // below the first still draws the markers, taking the count from 2 to 3.
    dc->IntersectClipRect(0, Strip(0).tv_Top, 10000, Strip(0).tv_Top + Strip(0).tv_Height);
    DrawOneCompleteViewQuick(dc, p, built->Track(2), &Strip(2), true, DRAW_MODE_NORMAL);
    DrawOneCompleteViewQuick(dc, p, built->Track(2), &Strip(2), false, DRAW_MODE_NORMAL);
    view.ReleaseDC(dc);
    EXPECT_EQ(g_markerDrawings, 3);
    GetViewServices().DrawMarkersInViews = nullptr;
    GetViewServices().GetPlayCursorPos = nullptr;
}

// The slow pass gives way, before its next track, to input that should be
// answered first; other input leaves it to draw every track.
TEST_F(DrawingDriver, TheSlowPassGivesWayToInputThatAsksForTheView)
{
    // Uses up the marks of the layout and empties the queue, so each case starts with no input but
    // its own key.
    RedrawDirtyTracks(p);
    Pump();
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        // Chooses the function under test: the pass that can be interrupted, or the plain redraw
        // that goes on whatever waits.
        bool slowPass;
        bool complete;
    };
    for (const Case c :
         {Case{"nothing waits", 0, 0, true, true}, Case{"the space bar waits", WM_KEYDOWN, VK_SPACE, true, false},
          Case{"a letter waits", WM_KEYDOWN, 'A', true, true},
          Case{"the space bar waits for a plain redraw", WM_KEYDOWN, VK_SPACE, false, true}}) {
        if (c.message)
            ::PostMessage(view.GetSafeHwnd(), c.message, c.key, 0);
        const int64_t drawn = GetStripDrawCount();
        if (c.slowPass)
            EXPECT_EQ(RedrawRangeViewsUnlessInterrupted(p), c.complete) << c.name;
        else
            EXPECT_TRUE(RedrawRangeViews(p, true, 0)) << c.name;
        // The key is already in the queue before the first track, so a pass that gives way has
        // drawn no strip at all; otherwise all three are drawn.
        EXPECT_EQ(GetStripDrawCount() - drawn, c.complete ? 3 : 0) << c.name;
        // Takes the posted key out again, or it would still be waiting in the next case.
        Pump();
    }
}

// The strip copied over the window after a change of selection covers the
// play cursor's line: it is drawn again over the object.
TEST_F(DrawingDriver, ASelectionDrawnAgainKeepsThePlayCursorsLineOverItsTrack)
{
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return g_cursor; };
    RedrawDirtyTracks(p);
    SampleInfo* track = built->Track(0);
    PlayListEntry* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList);
    g_cursor = o->ple_StartZeit + (o->ple_TempEndZeit - o->ple_StartZeit) / 2;
    const int x = SampleToViewX(g_cursor, Strip(0), p);
    const int y = Strip(0).tv_Top + Strip(0).tv_Height / 2;
    // The flag is toggled in both rounds: the first selects the object and has the track drawn
    // again, the second deselects it and draws in place. Both times there is a real change to
    // draw.
    for (const bool inPlace : {false, true}) {
        track->si_LastLineX = -1;
        o->ple_Flags ^= PLE_SELECTED;
        if (inPlace)
            MarkPlayList(p, track, o, &Strip(0));
        else
            ResetTrackObjectStates(p);
        EXPECT_EQ(track->si_LastLineX, x) << (inPlace ? "drawn in place" : "the track drawn again");
        EXPECT_EQ(Pixel(x, y), GetCursorColor()) << (inPlace ? "drawn in place" : "the track drawn again");
    }
    GetViewServices().GetPlayCursorPos = nullptr;
}

TEST_F(DrawingDriver, InSlideLayoutTheStoryboardPictureLiesBehindTheTracks)
{
    const int32_t top0 = Strip(0).tv_Top;
    // Blue behind track 0, green behind track 1, ending above track 2.
    const int32_t split = Strip(1).tv_Top - top0;
    const Picture24 picture(400, Strip(2).tv_Top - top0,
                            [split](int, int row) { return row < split ? RGB(0, 0, 255) : RGB(0, 255, 0); });
    GetStoryboardBackground().picture = &picture.dib;
    ViewModeEntry* entry = GetViewModeEntry(p->pi_DrawMode);
    // The entry belongs to the shared table of view modes, so it is copied here and put back at
    // the end for the tests that follow.
    const ViewModeEntry saved = *entry;
    entry->flags |= VM_SLIDES;
    CDC* dc = view.GetDC();
    for (int32_t n = 1; n < 3; ++n)
        DrawOneCompleteView(dc, p, built->Track(n), &Strip(n), false, 0, DRAW_MODE_NORMAL, "test", 1);
    // A point 100 pixels to the right and 20 below the strip's corner. In track 1 it falls on a
    // green row; track 2 begins just where the picture ends, so neither colour may show there.
    const auto at = [&](int32_t n) { return dc->GetPixel(Strip(n).tv_X + 100, Strip(n).tv_Top + 20); };
    EXPECT_EQ(at(1), RGB(0, 255, 0)) << "the picture's rows behind the track";
    EXPECT_NE(at(2), RGB(0, 255, 0)) << "below the picture's end";
    EXPECT_NE(at(2), RGB(0, 0, 255));
    // A drawing of the main frame takes the picture's place.
    GetStoryboardBackground().drawing = [](CDC* to, const TrackViewRect& s) {
        to->FillSolidRect(s.tv_X, s.tv_Top, s.tv_Width, s.tv_Height, RGB(200, 0, 0));
    };
    DrawOneCompleteView(dc, p, built->Track(2), &Strip(2), false, 0, DRAW_MODE_NORMAL, "test", 1);
    EXPECT_EQ(at(2), RGB(200, 0, 0));
    view.ReleaseDC(dc);
    // Drops the pointer to the local picture together with the drawing function.
    GetStoryboardBackground() = StoryboardBackground{};
    *entry = saved;
}

} // namespace

namespace {

constexpr COLORREF kIcon = RGB(250, 120, 10);

TEST_F(DrawingDriver, ASelectedVideoObjectsTransitionIconsAreDrawnWithItsStripAndOnTheirOwn)
{
    // One unusual colour in both sizes: a single pixel then tells whether an icon is there,
    // whichever size was used.
    const Picture24 large(24, 24, [](int, int) { return kIcon; }), small(12, 12, [](int, int) { return kIcon; });
    GetTransitionPictures().arrangerDefault = &large.dib;
    GetTransitionPictures().arrangerSmall = &small.dib;
    PlayListEntry* o = FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList);
    o->ple_Flags |= PLE_SELECTED;
    ObjectHandles h{};
    ComputeObjectHandles(&h, o, Strip(0), built->Track(0), p);
    ASSERT_TRUE(h.Has(HANDLE_TRANSITION_LEFT));
    const RECT& icon = h.rects[HANDLE_TRANSITION_LEFT];
    const auto iconShown = [&] {
        CDC* dc = view.GetDC();
        // The handle's rectangle is relative to the strip, so the strip's corner is added to reach
        // window coordinates. Four pixels further in keeps the probe off the icon's edge.
        const bool shown = dc->GetPixel(Strip(0).tv_X + icon.left + 4, Strip(0).tv_Top + icon.top + 4) == kIcon;
        view.ReleaseDC(dc);
        return shown;
    };
    DrawOneCompleteView(nullptr, p, built->Track(0), &Strip(0), false, 0, DRAW_MODE_NORMAL, "test", 1);
    EXPECT_TRUE(iconShown());
    // Drawn on their own into the cached strip and the view.
    GetTransitionPictures().arrangerSmall = nullptr;
    DrawOneCompleteView(nullptr, p, built->Track(0), &Strip(0), false, 0, DRAW_MODE_NORMAL, "test", 1);
    EXPECT_FALSE(iconShown());
    GetTransitionPictures().arrangerSmall = &small.dib;
    EXPECT_TRUE(DrawTransition(o, built->Track(0), p, 0));
    EXPECT_TRUE(iconShown());
    EXPECT_EQ(built->Track(0)->si_TempDC, nullptr) << "the strip's DC given back";
    GetTransitionPictures() = TransitionPictures{};
}

} // namespace

namespace {

TEST_F(DrawingDriver, ASelectionDrawnInPlaceShowsTheFadeIn)
{
    RedrawDirtyTracks(p);
    PlayListEntry* o = FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList);
    o->ple_Flags |= PLE_SELECTED;
    // Brings the cached strip up to the selected state, so the only thing it misses afterwards is
    // the fade-in set below.
    ResetTrackObjectStates(p);
    // A fade-in the cached strip does not show yet.
    built->Track(0)->si_Flags |= 0x1000;
    o->ple_StartOffset = o->ple_TempStartOffset = 8000;
    // Taking the selection back gives MarkPlayList a change to draw; the count taken next proves
    // that it did so without drawing the strip again.
    o->ple_Flags &= ~PLE_SELECTED;
    const int64_t drawn = GetStripDrawCount();
    MarkPlayList(p, built->Track(0), o, &Strip(0));
    ASSERT_EQ(GetStripDrawCount(), drawn) << "drawn in place";
    TrackViewRect body{};
    GetObjectViewRect(&body, Strip(0), o, built->Track(0), p, TV_LEVEL_BODY, TV_ORIGIN_VIEW, 0);
    // The fade lasts 8000 samples from the object's start, so its line is looked for between the
    // left edge of the body and this column.
    const int32_t fadeEnd = SampleToViewX(o->ple_StartZeit + 8000, Strip(0), p);
    CDC* dc = view.GetDC();
    int line = 0;
    // Leaves out the body's border rows and its first two columns, so that pixels of the frame are
    // not counted as part of the line.
    for (int y = body.tv_Top + 1; y < body.tv_Top + body.tv_Height - 1; ++y)
        for (int x = body.tv_X + 2; x < fadeEnd; ++x)
            line += dc->GetPixel(x, y) == GetObjectVolumeLineColor(o);
    view.ReleaseDC(dc);
    // A threshold instead of an exact number, because how many pixels a slanted line sets depends
    // on the size of the strip.
    EXPECT_GT(line, 10);
}

} // namespace

namespace {

// A paint handled during a drawing calls the driver again.
struct ReenteringDrawing : IProjectViewDrawing {
    ProjektInfo* p = nullptr;
    SampleInfo* track = nullptr;
    int inner = -1, innerQuick = -1;
    int64_t drawnInside = 0;
    int DrawTrack(SampleInfo*, TrackViewRect* strip, bool, uint32_t, int) override
    {
        const int64_t before = GetStripDrawCount();
        // Runs inside the outer drawing of the same strip. The complete and the quick entry are
        // both tried, and the draw count around them shows whether either got through.
        inner = DrawOneCompleteView(nullptr, p, track, strip, false, 0, DRAW_MODE_NORMAL, "paint", 2);
        CDC* dc = GetViewDC(p, 0);
        innerQuick = DrawOneCompleteViewQuick(dc, p, track, strip, false, DRAW_MODE_NORMAL);
        ReleaseViewDC(p, 0, dc);
        drawnInside = GetStripDrawCount() - before;
        return -1; // the driver draws
    }
    int DrawTrackQuick(SampleInfo*, TrackViewRect*, bool, int) override { return -1; }
};

TEST_F(DrawingDriver, ADrawingStartedWhileOneRunsIsRefusedAndTheFirstGoesOn)
{
    ReenteringDrawing reentering;
    reentering.p = p;
    reentering.track = built->Track(1);
    SetProjectViewDrawing(p, &reentering);
    const int64_t drawn = GetStripDrawCount();
    // The refused inner calls return 1 just as this one does, so the result does not tell a
    // refusal from a drawing; the draw count does.
    EXPECT_EQ(DrawOneCompleteView(nullptr, p, built->Track(1), &Strip(1), false, 0, DRAW_MODE_NORMAL, "test", 1), 1);
    // Removed before the last drawing, which would otherwise call the driver from inside itself
    // once more.
    SetProjectViewDrawing(p, nullptr);
    EXPECT_EQ(reentering.inner, 1);
    EXPECT_EQ(reentering.innerQuick, 1);
    EXPECT_EQ(reentering.drawnInside, 0);
    EXPECT_EQ(GetStripDrawCount(), drawn + 1);
    // Done, the driver draws again.
    DrawOneCompleteView(nullptr, p, built->Track(1), &Strip(1), false, 0, DRAW_MODE_NORMAL, "test", 1);
    // The mark that a drawing is running was taken back when the first one ended, so the strip can
    // be drawn anew.
    EXPECT_EQ(GetStripDrawCount(), drawn + 2);
}

} // namespace
