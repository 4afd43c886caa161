// The track area of a movie drawn from nothing, drawn again from the saved
// pictures (and again, keeping what the strips' caches show already), and
// scrolled away and back (a fast pass, then the complete one): every way of
// drawing it shows the same pixels. A redraw after a change, and a zoom
// step, show what a redraw from nothing shows.
#include "ArrangementBuilder.h"
#include "MemorySample.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"

#include "views/ArrangementRedraw.h"
#include "views/DragMouseHandlers.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/RedrawMarks.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"
#include "views/ViewsInstall.h"

#include "model/Markers.h"
#include "model/TrackOperations.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "shell/ProjectViewLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// The track area is what lies right of the header: 620 columns for each row of pixels.
constexpr int kAreaViewWidth = 640, kAreaHeaderWidth = 20, kTracks = 4;

// Stands in for the movie's window in the one thing these tests need from it: when the slow-draw
// timer fires, it does the complete drawing that follows a fast pass.
class SlowDrawingView : public CWnd {
public:
    ProjektInfo* project = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == IDT_SLOW_DRAW) {
            // A window timer keeps firing until it is killed, so it is stopped before the drawing
            // it asked for.
            KillTimer(IDT_SLOW_DRAW);
            DrawAllViewsSlowly(project);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A movie of four tracks in its view window, built by the case.
struct ShownMovie {
    // The window is as high as four strips, so TrackArea can read every track. The project learns
    // of the window only once it exists.
    ShownMovie()
    {
        built = std::make_unique<ArrangementBuilder>(kTracks);
        p = built->vip;
        view.CreateEx(0, tev::test::PlainWindowClass(), "view", WS_POPUP | WS_VISIBLE, 0, 0, kAreaViewWidth,
                      kTracks * kSingleViewStripHeight, nullptr, nullptr);
        view.project = p;
        p->pi_View = &view;
    }
    // The project lets go of the window before it is destroyed. The objects get their own sound
    // records back here because members are destroyed in reverse order: sounds goes before built,
    // whose objects would otherwise point into freed samples.
    ~ShownMovie()
    {
        p->pi_View = nullptr;
        view.DestroyWindow();
        for (auto& [object, record] : borrowed)
            object->ple_SI = record;
    }
    // The project points at the view member, so a copy would leave it pointing at the wrong
    // window.
    ShownMovie(const ShownMovie&) = delete;
    ShownMovie& operator=(const ShownMovie&) = delete;

    // An object of a sound in memory: a sine whose loudness rises and falls.
    void AddSound(int32_t track, int32_t start, int32_t end)
    {
        // Two interleaved values for each position, so a length of 90000 makes 180000 values.
        std::vector<int16_t> values(2 * size_t(end - start));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<int16_t>(30000 * std::sin(double(i) / 40) * std::sin(double(i) / 9000));
        // Each sample is allocated on its own, so the address of its info, handed to the object
        // below, stays valid when the vector grows.
        sounds.push_back(std::make_unique<MemorySample>(values, 2, 8192));
        PlayListEntry* o = built->Add(track, start, end, MF_MEMORY);
        // The object's own record is noted before it is replaced; the destructor has no other way
        // to find it.
        borrowed.emplace_back(o, o->ple_SI);
        o->ple_SI = &sounds.back()->info;
    }
    // Reads row by row from below the header's right edge, so the pixel at column x of row y is
    // found at y * 620 + x - 20.
    std::vector<COLORREF> TrackArea()
    {
        CDC* dc = view.GetDC();
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kTracks * kSingleViewStripHeight; ++y)
            for (int x = kAreaHeaderWidth; x < kAreaViewWidth; ++x)
                pixels.push_back(dc->GetPixel(x, y));
        view.ReleaseDC(dc);
        return pixels;
    }
    // Every strip's range moved, drawn fast and completely a moment later.
    void ScrollEveryStrip(int32_t by)
    {
        for (int32_t n = 0; n < kTracks; ++n) {
            TrackViewRect& strip = built->Track(n)->si_Views[0];
            strip.tv_FirstPos += by;
            strip.tv_LastPos += by;
        }
        DrawAllViewsFastThenSlow(p);
        DrawSlowPass();
    }
    void DrawSlowPass()
    {
        // The clock stands still until a test advances it, so the timer falls due here without
        // real waiting; the loop then delivers its message to the view's WindowProc. This needs
        // the manual clock that the fixture sets.
        AdvanceUserClock(kSlowDrawDelayMs);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }

    // Declared first and therefore destroyed last, after the samples its objects may have
    // borrowed.
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    SlowDrawingView view;
    std::vector<std::unique_ptr<MemorySample>> sounds;
    std::vector<std::pair<PlayListEntry*, SampleInfo*>> borrowed;
};

struct TrackAreaPixels : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        // With the clock set by hand a slow pass runs when DrawSlowPass asks for it and cannot
        // slip in between two pictures that are compared.
        UseManualUserClock(1000);
        InstallViewServices();
    }
    void TearDown() override
    {
        UseRealUserClock();
        RemoveViewServices();
        ModelFixture::TearDown();
    }
};

TEST_F(TrackAreaPixels, EveryWayOfDrawingAMovieShowsTheSamePixels)
{
    struct Movie {
        const char* name;
        std::function<void(ShownMovie&)> build;
    };
    const Movie movies[] = {
        {"video",
         [](ShownMovie& t) {
             // Objects 0 and 4 share track 0, from 0 to 25000 and from 120000 to 145000; tracks 2
             // and 3 get one each.
             for (int32_t i = 0; i < 6; ++i)
                 t.built->Add(i % kTracks, i * 30000, i * 30000 + 25000, MF_VIDEO);
         }},
        {"audio with waves",
         [](ShownMovie& t) {
             t.AddSound(0, 0, 90000);
             t.AddSound(1, 20000, 150000);
             t.AddSound(3, 100000, 180000);
         }},
        {"titles",
         [](ShownMovie& t) {
             t.built->Add(2, 0, 60000, MF_TITLE);
             t.built->Add(2, 80000, 120000, MF_TITLE);
         }},
        {"many objects",
         [](ShownMovie& t) {
             const uint32_t kinds[] = {MF_VIDEO, MF_TITLE, MF_PICTURE};
             // A hundred objects to a track, 1900 apart and 1700 long. The kind goes by thirds and
             // the track by quarters, so neighbours on a track differ in kind.
             for (int32_t i = 0; i < 400; ++i)
                 t.built->Add(i % kTracks, (i / kTracks) * 1900, (i / kTracks) * 1900 + 1700, kinds[i % 3]);
         }},
    };
    for (const Movie& movie : movies) {
        SCOPED_TRACE(movie.name);
        ShownMovie shown;
        movie.build(shown);
        LayOutSingleView(shown.p, kAreaViewWidth, kAreaHeaderWidth);
        // The play cursor stands a third into the view.
        const TrackViewRect& first = shown.built->Track(0)->si_Views[0];
        const int32_t cursor = first.tv_FirstPos + (first.tv_LastPos - first.tv_FirstPos) / 3;
        // A range whose two ends meet is the play cursor.
        shown.p->RangeInfo.ri_Left = shown.p->RangeInfo.ri_Right = cursor;
        RedrawArrangement(shown.p, REDRAW_WITHOUT_VIDEO);
        const std::vector<COLORREF> drawn = shown.TrackArea();
        // TrackArea leaves out the header, so its width comes off the view's column.
        const int cursorColumn = SampleToViewX(cursor, first, shown.p) - kAreaHeaderWidth;
        // Rows in the first, the second and the last strip, so a cursor line that stops partway
        // down is noticed.
        for (int y : {1, kSingleViewStripHeight + 5, kTracks * kSingleViewStripHeight - 2})
            EXPECT_EQ(drawn[size_t(y) * (kAreaViewWidth - kAreaHeaderWidth) + size_t(cursorColumn)], GetCursorColor())
                << "the play cursor's line at row " << y;
        // Background and cursor alone could make two colours; a third shows that something of the
        // objects was drawn, and that the comparisons below are not between empty pictures.
        EXPECT_GT(std::set<COLORREF>(drawn.begin(), drawn.end()).size(), 2u) << "the objects show";
        RedrawArrangement(shown.p, REDRAW_WITHOUT_VIDEO);
        EXPECT_TRUE(shown.TrackArea() == drawn) << "drawn again from the saved pictures";
        RedrawArrangement(shown.p, REDRAW_WITHOUT_VIDEO);
        EXPECT_TRUE(shown.TrackArea() == drawn) << "drawn again, the caches keeping what they show";
        const int32_t tenth = (first.tv_LastPos - first.tv_FirstPos) / 10;
        shown.ScrollEveryStrip(tenth);
        // Without this, a scroll that drew nothing would pass the check after scrolling back.
        EXPECT_FALSE(shown.TrackArea() == drawn) << "scrolled";
        shown.ScrollEveryStrip(-tenth);
        EXPECT_TRUE(shown.TrackArea() == drawn) << "scrolled back";
    }
}

// The fast pass of a zoom step, and the complete drawing after it, show
// what the same passes drawn from nothing at that zoom show.
TEST_F(TrackAreaPixels, AZoomStepShowsWhatARepaintAtItsZoomShows)
{
    ShownMovie shown;
    const uint32_t kinds[] = {MF_VIDEO, MF_TITLE, MF_PICTURE};
    // Thirty objects to a track, 6000 apart with gaps of 700, the last ending at 179300. The sound
    // starts at 200000, clear of those on its track.
    for (int32_t i = 0; i < 120; ++i)
        shown.built->Add(i % kTracks, (i / kTracks) * 6000, (i / kTracks) * 6000 + 5300, kinds[i % 3]);
    shown.AddSound(3, 200000, 260000);
    LayOutSingleView(shown.p, kAreaViewWidth, kAreaHeaderWidth);
    shown.p->pi_Size = 300000;
    ApplyViewRangeToAllTracks(shown.p, 0);
    const TrackViewRect& first = shown.built->Track(0)->si_Views[0];
    shown.p->RangeInfo.ri_Left = shown.p->RangeInfo.ri_Right = 90000;
    ZoomToProject(shown.p, true);
    RedrawArrangement(shown.p, REDRAW_WITHOUT_VIDEO);
    // From nothing: no saved picture and no cached strip is left.
    const auto repainted = [&](int mode) {
        FreeTrackBitmaps(shown.p, 0);
        for (int32_t n = 0; n < kTracks; ++n)
            MarkTrackForRedraw(shown.built->Track(n), 0);
        DrawAllViewsQuick(shown.p, mode);
        return shown.TrackArea();
    };
    // Turning round between in and out makes later steps start from what steps at other zooms left
    // behind.
    const struct {
        const char* name;
        void (*zoom)(ProjektInfo*, bool);
    } steps[] = {{"in", ZoomInAtCursor}, {"in again", ZoomInAtCursor}, {"out", ZoomOutAtCenter},
                 {"in", ZoomInAtCursor}, {"out", ZoomOutAtCenter},     {"out again", ZoomOutAtCenter}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int32_t length = first.tv_LastPos - first.tv_FirstPos;
        step.zoom(shown.p, true);
        // first refers to the strip itself and shows the new range. A step that changed nothing,
        // as at a zoom limit, would make the comparisons below empty ones.
        ASSERT_NE(first.tv_LastPos - first.tv_FirstPos, length) << "zoomed";
        // Read before DrawSlowPass, as the complete drawing replaces what the fast pass showed.
        const std::vector<COLORREF> fast = shown.TrackArea();
        shown.DrawSlowPass();
        const std::vector<COLORREF> complete = shown.TrackArea();
        EXPECT_GT(std::set<COLORREF>(complete.begin(), complete.end()).size(), 2u) << "the objects show";
        EXPECT_TRUE(fast == repainted(DRAW_MODE_FAST)) << "the fast pass";
        // This repaint comes last, so the next step starts from a complete drawing.
        EXPECT_TRUE(complete == repainted(DRAW_MODE_NORMAL)) << "the complete drawing";
    }
}

TEST_F(TrackAreaPixels, ARedrawAfterAChangeShowsWhatARedrawFromNothingShows)
{
    // Track 0 holds four objects, track 1 two that overlap, each strip a
    // whole number of samples to a pixel.
    constexpr int32_t kSamplesPerPixel = 400;
    struct Change {
        const char* name;
        // Whether the pixels have to differ from those before the change; the match with a redraw
        // from nothing is asked for either way.
        bool shows;
        std::function<void(ShownMovie&, const std::vector<PlayListEntry*>&)> make;
    };
    // The three times move together, so the object keeps its length. By 10 * 400 = 4000 samples it
    // moves exactly ten pixels.
    const auto move = [](PlayListEntry* o, int32_t by) {
        o->ple_StartZeit += by;
        o->ple_EndZeit += by;
        o->ple_TempEndZeit += by;
    };
    const Change changes[] = {
        {"nothing", false, [](ShownMovie&, const std::vector<PlayListEntry*>&) {}},
        // By whole pixels: its picture stays as it is.
        {"an object moved", true,
         [&](ShownMovie&, const std::vector<PlayListEntry*>& o) { move(o[1], 10 * kSamplesPerPixel); }},
        {"an object removed", true,
         [](ShownMovie& t, const std::vector<PlayListEntry*>& o) { RemovePlayListEntry(t.built->Track(0), o[2]); }},
        {"an object drawn anew, then removed", true,
         [](ShownMovie& t, const std::vector<PlayListEntry*>& o) {
             o[3]->ple_Flags |= PLE_SELECTED;
             // This extra redraw draws the object as selected before it goes, so a trace of it
             // left behind would show in the final comparison.
             RedrawArrangement(t.p, REDRAW_WITHOUT_VIDEO);
             RemovePlayListEntry(t.built->Track(0), o[3]);
         }},
        {"an object selected", true,
         [](ShownMovie&, const std::vector<PlayListEntry*>& o) { o[2]->ple_Flags |= PLE_SELECTED; }},
        {"the lower of two overlapping objects selected", true,
         [](ShownMovie&, const std::vector<PlayListEntry*>& o) { o[4]->ple_Flags |= PLE_SELECTED; }},
        {"a cache drawn over", false,
         [](ShownMovie& t, const std::vector<PlayListEntry*>&) {
             CDC memory;
             memory.CreateCompatibleDC(nullptr);
             // Paints red straight into the bitmap kept for the strip, with no change to any
             // object. The next redraw must not bring the red to the view.
             CBitmap* cache = CachedStrip(t.built->Track(0), 0);
             CBitmap* old = memory.SelectObject(cache);
             memory.FillSolidRect(0, 0, 200, 30, RGB(255, 0, 0));
             // A bitmap can be selected into one DC at a time, so it is released here for the
             // redraw that follows.
             memory.SelectObject(old);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        ShownMovie shown;
        std::vector<PlayListEntry*> objects;
        for (int32_t i = 0; i < 4; ++i)
            objects.push_back(shown.built->Add(0, i * 40000, i * 40000 + 30000, MF_VIDEO));
        objects.push_back(shown.built->Add(1, 0, 60000, MF_VIDEO));
        objects.push_back(shown.built->Add(1, 40000, 100000, MF_TITLE));
        LayOutSingleView(shown.p, kAreaViewWidth, kAreaHeaderWidth);
        for (int32_t n = 0; n < kTracks; ++n) {
            TrackViewRect& strip = shown.built->Track(n)->si_Views[0];
            TrackViewRect content{};
            GetObjectViewRect(&content, strip, nullptr, shown.built->Track(n), shown.p, TV_LEVEL_CONTENT,
                              TV_ORIGIN_STRIP, 0);
            strip.tv_FirstPos = 0;
            // The content's width times 400 makes a pixel a whole number of samples, without which
            // a moved object could be rounded to another width.
            strip.tv_LastPos = content.tv_Width * kSamplesPerPixel;
        }
        // The first redraw starts from nothing, the second has saved pictures and the third has
        // caches that already show them, so the change meets everything that can be reused.
        for (int i = 0; i < 3; ++i)
            RedrawArrangement(shown.p, REDRAW_WITHOUT_VIDEO);
        const std::vector<COLORREF> before = shown.TrackArea();
        change.make(shown, objects);
        RedrawArrangement(shown.p, REDRAW_WITHOUT_VIDEO);
        const std::vector<COLORREF> redrawn = shown.TrackArea();
        EXPECT_EQ(redrawn != before, change.shows);
        // With the bitmaps freed, the next redraw cannot repeat a stale picture that the one
        // before it may have shown.
        FreeTrackBitmaps(shown.p, 0);
        RedrawArrangement(shown.p, REDRAW_WITHOUT_VIDEO);
        EXPECT_TRUE(redrawn == shown.TrackArea()) << "as drawn from nothing";
    }
}

TEST_F(TrackAreaPixels, ARedrawShowsASavedPictureDarkenedInPlace)
{
    ShownMovie shown;
    PlayListEntry* o = shown.built->Add(0, 0, 30000, MF_VIDEO);
    LayOutSingleView(shown.p, kAreaViewWidth, kAreaHeaderWidth);
    // Repeated redraws leave the view showing reused pictures, so the darkening has to get through
    // that reuse to be seen.
    for (int i = 0; i < 3; ++i)
        RedrawArrangement(shown.p, REDRAW_WITHOUT_VIDEO);
    const std::vector<COLORREF> before = shown.TrackArea();
    DarkenObject(o);
    RedrawArrangement(shown.p, REDRAW_WITHOUT_VIDEO);
    EXPECT_FALSE(shown.TrackArea() == before);
}

// An object drawn after another of its size into the same strip (whose
// bitmap it may take over) shows what it shows drawn alone.
TEST_F(TrackAreaPixels, AnObjectDrawnAfterAnotherOfItsSizeShowsWhatItShowsAlone)
{
    constexpr int32_t kLength = 40000, kSecond = 60000;
    // Builds a movie of its own for each call, so the two pictures compared share no project or
    // window. The first object lies at 0 to 40000, the second at 60000 to 100000, and only the
    // second one's columns are returned.
    const auto drawn = [&](bool withFirst, uint32_t secondKind) {
        ShownMovie shown;
        if (withFirst)
            std::strcpy(shown.built->Add(0, 0, kLength, MF_VIDEO)->ple_Name, "first one, a longer name");
        std::strcpy(shown.built->Add(0, kSecond, kSecond + kLength, secondKind)->ple_Name, "2nd");
        LayOutSingleView(shown.p, kAreaViewWidth, kAreaHeaderWidth);
        TrackViewRect& strip = shown.built->Track(0)->si_Views[0];
        strip.tv_FirstPos = 0;
        // A range of 120000 makes each object a third of the strip, with a gap of a sixth after
        // each.
        strip.tv_LastPos = 2 * kSecond;
        RedrawArrangement(shown.p, REDRAW_WITHOUT_VIDEO);
        const std::vector<COLORREF> area = shown.TrackArea();
        // The second object's columns of the first strip.
        const int from = SampleToViewX(kSecond, strip, shown.p) - kAreaHeaderWidth;
        const int to = SampleToViewX(kSecond + kLength, strip, shown.p) - kAreaHeaderWidth;
        // The rule the case rests on: a bitmap of the same size can be taken over as it is. The
        // differing names and kinds then make leftovers of the first object visible.
        EXPECT_EQ(to - from, SampleToViewX(kLength, strip, shown.p) - SampleToViewX(0, strip, shown.p))
            << "both objects have one width";
        std::vector<COLORREF> columns;
        for (int y = 0; y < kSingleViewStripHeight; ++y)
            for (int x = from; x < to; ++x)
                columns.push_back(area[size_t(y) * (kAreaViewWidth - kAreaHeaderWidth) + size_t(x)]);
        return columns;
    };
    for (const uint32_t kind : {MF_TITLE, MF_VIDEO, MF_PICTURE}) {
        SCOPED_TRACE(kind);
        const std::vector<COLORREF> alone = drawn(false, kind);
        EXPECT_GT(std::set<COLORREF>(alone.begin(), alone.end()).size(), 2u) << "the object shows";
        // The first object is a video in each round, so the second is drawn after one of its own
        // kind as well as after a different one.
        EXPECT_TRUE(drawn(true, kind) == alone);
    }
}

} // namespace
