// The driver on the steppable clock: fast passes, the complete pass 250 ms
// later, quick copies that draw nothing, and redraws of the marked tracks
// only.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"

#include "views/DrawingDriver.h"
#include "views/TrackHeaders.h"
#include "views/RedrawMarks.h"
#include "views/SelectionRedraw.h"
#include "views/ViewsInstall.h"

#include "shell/ProjectViewLayout.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The project's view window: it runs the complete pass when its timer fires.
class TestView : public CWnd {
public:
    ProjektInfo* project = nullptr;
    int slowPasses = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == IDT_SLOW_DRAW) {
            KillTimer(IDT_SLOW_DRAW);
            ++slowPasses;
            DrawAllViewsSlowly(project);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct DrawingDriver : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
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
        p->pi_View = nullptr;
        view.DestroyWindow();
        built.reset();
        UseRealUserClock();
        RemoveViewServices();
        ModelFixture::TearDown();
    }
    void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    TrackViewRect& Strip(int32_t n) { return built->Track(n)->si_Views[0]; }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    TestView view;
};

TEST_F(DrawingDriver, AFastPassIsDrawnCompletelyAQuarterSecondLater)
{
    DrawAllViewsFastThenSlow(p);
    for (int32_t n = 0; n < 3; ++n) {
        EXPECT_TRUE(Strip(n).tv_Flags & TV_STATE_FAST) << n;
        EXPECT_TRUE(built->Track(n)->si_RedrawTrack & TRACK_REDRAW) << n;
    }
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
    const int64_t drawn = GetStripDrawCount();
    RedrawDirtyTracks(p);
    EXPECT_EQ(GetStripDrawCount(), drawn);
    MarkTrackForRedraw(built->Track(1), 0);
    RedrawDirtyTracks(p);
    EXPECT_EQ(GetStripDrawCount(), drawn + 1);
    // An object asking to be drawn from its cached picture marks its track.
    FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList)->ple_Flags |= PLE_DESELECTED;
    RedrawDirtyTracks(p);
    EXPECT_EQ(GetStripDrawCount(), drawn + 2);
}

TEST_F(DrawingDriver, QuickDrawingCopiesTheCachedPictureUntilTheRangeChanges)
{
    DrawAllViewsQuick(p, DRAW_MODE_NORMAL);
    const int64_t drawn = GetStripDrawCount();
    EXPECT_EQ(drawn > 0, true);
    DrawAllViewsQuick(p, DRAW_MODE_NORMAL);
    EXPECT_EQ(GetStripDrawCount(), drawn);
    Strip(2).tv_FirstPos += 100; // scrolled
    DrawAllViewsQuick(p, DRAW_MODE_NORMAL);
    EXPECT_EQ(GetStripDrawCount(), drawn + 1);
    // The strips reached the window.
    CDC* dc = view.GetDC();
    EXPECT_NE(dc->GetPixel(150, 2 * kSingleViewStripHeight + 10), dc->GetPixel(150, 199));
    view.ReleaseDC(dc);
}

TEST_F(DrawingDriver, AStripOfNoSizeIsNotDrawn)
{
    TrackViewRect empty{};
    EXPECT_EQ(DrawOneCompleteView(nullptr, p, built->Track(0), &empty, false, 0, DRAW_MODE_NORMAL, "test", 1), 0);
    EXPECT_EQ(DrawOneCompleteView(nullptr, p, nullptr, &Strip(0), false, 0, DRAW_MODE_NORMAL, "test", 1), 0);
}

TEST_F(DrawingDriver, AChangedSelectionDrawsItsTrackOnceAndASecondResetNothing)
{
    RedrawDirtyTracks(p); // the layout marked every track
    const int64_t drawn = GetStripDrawCount();
    EXPECT_EQ(ResetTrackObjectStates(p), 3);
    EXPECT_EQ(GetStripDrawCount(), drawn) << "nothing changed";
    PlayListEntry* o = FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList);
    o->ple_Flags |= PLE_SELECTED;
    ResetTrackObjectStates(p);
    EXPECT_EQ(GetStripDrawCount(), drawn + 1);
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
    memory.SelectObject(old);
    TrackHeader header;
    header.emptyLayer = header.filledLayer = &layer;
    header.rect = RECT{strip.tv_X, strip.tv_Top, strip.tv_X + 20, strip.tv_Top + strip.tv_Height};
    built->Track(0)->si_Header = &header;

    DrawOneCompleteView(dc, p, built->Track(0), &Strip(0), false, 0, DRAW_MODE_NORMAL, "test", 1);
    EXPECT_EQ(dc->GetPixel(strip.tv_X + 5, strip.tv_Top + 5), kHeaderColour);
    EXPECT_EQ(built->Track(0)->si_HeaderWord & TRACK_HEADER_REDRAW, 0u);
    built->Track(0)->si_Header = nullptr;
    view.ReleaseDC(dc);
}

} // namespace
