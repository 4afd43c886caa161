// Speed of the arranger's drawing on 1,000 objects in 8 tracks of a view
// 1920 pixels wide, each case against a reference measured in the same run:
// a warm redraw, the fast pass after a scroll, one zoom step and one page
// scroll against a memcpy of the strips' pixels, one snapped mouse move of
// a marker drag against a plain scan of the 2,000 object edges, and the
// waveform's peak scan against a plain min/max loop over the same 16-bit
// samples; the multi-line storyboard with 1,000 skinned slides scrolled by
// one row against a memcpy of its item area's pixels; a clip dragged over a
// storyboard of 1,000 clips (its drag image and the drop marker at every
// mouse move) against a memcpy of the drag image's pixels.
#include "ArrangementBuilder.h"
#include "MemorySample.h"
#include "PlainWindowClass.h"

#include "views/ArrangementRedraw.h"
#include "views/DragMouseHandlers.h"
#include "views/DrawingDriver.h"
#include "views/PeakScans.h"
#include "views/SkinPieces.h"
#include "views/Snapping.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"
#include "views/ViewZoom.h"
#include "views/ViewsInstall.h"
#include "views/windows/MultiLineStoryBoard.h"

#include "audio/SampleBase.h"
#include "audio/VPointer.h"
#include "model/ModelServices.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Timer.h"
#include "shell/ProjectViewLayout.h"

#include "bench/BenchRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// A copy of that many bytes, the reference of the drawing cases.
struct Memcpy {
    explicit Memcpy(size_t bytes)
        : from(std::make_shared<std::vector<unsigned char>>(bytes, 1)),
          to(std::make_shared<std::vector<unsigned char>>(bytes))
    {
    }
    void operator()() const
    {
        std::memcpy(to->data(), from->data(), from->size());
        benchmark::DoNotOptimize(to->data());
    }
    std::shared_ptr<std::vector<unsigned char>> from, to;
};

constexpr int32_t kTracks = 8, kObjects = 1000, kViewWidth = 1920, kHeaderWidth = 20;
constexpr int32_t kObjectLength = 44100, kGap = 4410;

// The movie in its view window, drawn once so that every object has its
// saved picture.
struct DrawnMovie {
    DrawnMovie()
    {
        StartBenchModel();
        InstallViewServices();
        built = std::make_unique<ArrangementBuilder>(kTracks);
        for (int32_t i = 0; i < kObjects; ++i) {
            const int32_t start = (i / kTracks) * (kObjectLength + kGap);
            built->Add(i % kTracks, start, start + kObjectLength);
        }
        p = built->vip;
        view.CreateEx(0, tev::test::PlainWindowClass(), "view", WS_POPUP | WS_VISIBLE, 0, 0, kViewWidth,
                      kTracks * kSingleViewStripHeight, nullptr, nullptr);
        p->pi_View = &view;
        LayOutSingleView(p, kViewWidth, kHeaderWidth);
        RedrawArrangement(p, REDRAW_WITHOUT_VIDEO);
    }
    size_t StripBytes() const
    {
        size_t bytes = 0;
        for (SampleInfo* track : TracksOf(p))
            bytes += size_t(track->si_Views[0].tv_Width) * size_t(track->si_Views[0].tv_Height) * 4;
        return bytes;
    }
    // The project as long as its objects, the view on its first tenth.
    void SpanProject()
    {
        p->pi_Size = (kObjects / kTracks) * (kObjectLength + kGap);
        for (SampleInfo* track : TracksOf(p)) {
            track->si_Views[0].tv_FirstPos = 0;
            track->si_Views[0].tv_LastPos = p->pi_Size / 10;
        }
    }
    // Every strip's range moved by a tenth of its length.
    void Scroll(int direction)
    {
        for (SampleInfo* track : TracksOf(p)) {
            TrackViewRect& strip = track->si_Views[0];
            const int32_t step = direction * (strip.tv_LastPos - strip.tv_FirstPos) / 10;
            strip.tv_FirstPos += step;
            strip.tv_LastPos += step;
        }
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    CWnd view;
};

DrawnMovie& Movie()
{
    static DrawnMovie movie;
    return movie;
}

void BM_WarmRedrawArrangement(benchmark::State& state)
{
    DrawnMovie& movie = Movie();
    ReportInTurns(state, "x_memcpy", Memcpy(movie.StripBytes()), 3,
                  [&] { RedrawArrangement(movie.p, REDRAW_WITHOUT_VIDEO); });
}
BENCHMARK(BM_WarmRedrawArrangement)->Unit(benchmark::kMillisecond);

void BM_FastPassAfterScrolling(benchmark::State& state)
{
    DrawnMovie& movie = Movie();
    int direction = 1;
    ReportInTurns(state, "x_memcpy", Memcpy(movie.StripBytes()), 6, [&] {
        movie.Scroll(direction);
        direction = -direction;
        DrawAllViewsFastThenSlow(movie.p);
    });
}
BENCHMARK(BM_FastPassAfterScrolling)->Unit(benchmark::kMillisecond);

void BM_ZoomStep(benchmark::State& state)
{
    DrawnMovie& movie = Movie();
    movie.SpanProject();
    movie.p->RangeInfo.ri_Left = movie.p->RangeInfo.ri_Right = movie.p->pi_Size / 2;
    bool in = true;
    ReportInTurns(state, "x_memcpy", Memcpy(movie.StripBytes()), 6, [&] {
        if (in)
            ZoomInAtCursor(movie.p, true);
        else
            ZoomOutAtCenter(movie.p, true);
        in = !in;
    });
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

void BM_PageScroll(benchmark::State& state)
{
    DrawnMovie& movie = Movie();
    movie.SpanProject();
    double percent = 100;
    ReportInTurns(state, "x_memcpy", Memcpy(movie.StripBytes()), 6, [&] {
        ScrollViewByPercent(movie.p, percent, SCROLL_NO_REDRAW);
        DrawAllViewsFastThenSlow(movie.p);
        percent = -percent;
    });
}
BENCHMARK(BM_PageScroll)->Unit(benchmark::kMillisecond);

// A marker dragged across the arrangement snaps to the nearest object edge
// at every mouse move.
void BM_MarkerMoveSnappedToEdges(benchmark::State& state)
{
    DrawnMovie& movie = Movie();
    movie.SpanProject();
    ProjektInfo* p = movie.p;
    p->pi_RasterOn = 1;
    TrackViewRect* view = &FirstEntry<SampleInfo>(&p->pi_SampleInfoList)->si_Views[0];
    std::vector<int32_t> edges;
    for (SampleInfo* track : TracksOf(p))
        for (PlayListEntry* o : ListWalk<PlayListEntry>(&track->si_PlayListEntryList)) {
            edges.push_back(o->ple_StartZeit);
            edges.push_back(o->ple_EndZeit);
        }
    int32_t position = 0;
    const int32_t step = p->pi_Size / 997;
    auto next = [&] { return position = (position + step) % p->pi_Size; };
    auto plain = [&] {
        const int32_t at = next();
        int64_t best = INT64_MAX;
        for (int32_t edge : edges)
            best = std::min<int64_t>(best, std::llabs(int64_t{edge} - at));
        benchmark::DoNotOptimize(best);
    };
    ReportInTurns(state, "x_edge_scan", plain, 2, [&] {
        uint32_t hit = 0;
        benchmark::DoNotOptimize(SnapPositionRounded(p, nullptr, view, next(), 0.5, SNAP_OBJECTS, &hit));
    });
}
BENCHMARK(BM_MarkerMoveSnappedToEdges)->Unit(benchmark::kMicrosecond);

// Ten seconds of a stereo 16-bit sound in 64k-value blocks.
MemorySample& Sound()
{
    static MemorySample sound = [] {
        std::vector<int16_t> values(2 * 441000);
        uint32_t state = 12345;
        for (int16_t& v : values) {
            state = state * 1664525u + 1013904223u; // a 32-bit LCG; the upper bits are the better ones
            v = static_cast<int16_t>(state >> 16);
        }
        return MemorySample(std::move(values), 2, 65536);
    }();
    return sound;
}

void BM_PeakScan16(benchmark::State& state)
{
    StartBenchModel();
    MemorySample& sound = Sound();
    const auto values = static_cast<int32_t>(sound.data.size());
    auto scan = [&] {
        VPointer* pointer = CreateShortPointer(&sound.info, 0, VP_READ, __FILE__, __LINE__);
        GetIntPeakPair() = IntPeakPair{};
        ScanPeaks16(pointer, values, false);
        FreeVPointer(pointer, __FILE__, __LINE__);
        benchmark::DoNotOptimize(GetIntPeakPair());
    };
    auto plain = [&] {
        int32_t max = 0, min = 0;
        for (int16_t v : sound.data) {
            max = std::max<int32_t>(max, v);
            min = std::min<int32_t>(min, v);
        }
        benchmark::DoNotOptimize(max);
        benchmark::DoNotOptimize(min);
    };
    ReportInTurns(state, "x_plain_loop", plain, 1.2, scan);
}
BENCHMARK(BM_PeakScan16)->Unit(benchmark::kMillisecond);

// The storyboard of 1,000 slides in a window of 1280 x 720, painted once,
// its layout and slide pictures from the program's skin beside the bench.
struct SlideStrip {
    SlideStrip()
    {
        StartBenchModel();
        RegisterMultiLineStoryboard();
        built = std::make_unique<ArrangementBuilder>(1);
        for (int32_t i = 0; i < kObjects; ++i)
            built->Add(0, i * kObjectLength, (i + 1) * kObjectLength, MF_PICTURE);
        parent.CreateEx(0, tev::test::PlainWindowClass(), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 720, nullptr,
                        nullptr);
        board = new CMultiLineSBDrawModeWindow;
        board->AddRef();
        board->Create(built->vip, parent.m_hWnd, 1);
        board->Move(&kPlace);
        board->Show(SW_SHOW);
        board->GetControl()->UpdateWindow();
    }
    size_t ItemAreaBytes() const
    {
        RECT r{};
        board->GetControl()->GetClientRect(&r);
        return size_t(r.right) * size_t(r.bottom) * 4;
    }
    // One notch of the mouse wheel, turned slowly enough to move one row.
    void ScrollOneRow(int direction)
    {
        CZQTreeListBaseV1_16* control = board->GetControl();
        RECT r{};
        control->GetWindowRect(&r);
        const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        AdvanceUserClock(500);
        control->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-direction * WHEEL_DELTA)),
                             MAKELPARAM(middle.x, middle.y));
        control->UpdateWindow();
    }
    static constexpr RECT kPlace{0, 0, 1280, 720};
    std::unique_ptr<ArrangementBuilder> built;
    CWnd parent;
    CMultiLineSBDrawModeWindow* board = nullptr;
};

void BM_StoryboardScrolledByOneRow(benchmark::State& state)
{
    static SlideStrip strip;
    if (!strip.board->HasSlideBitmaps()) {
        state.SkipWithError("no skin beside the bench program: the slides would be drawn unskinned");
        return;
    }
    int direction = 1;
    UseManualUserClock(GetUserClockTime());
    ReportInTurns(state, "x_memcpy", Memcpy(strip.ItemAreaBytes()), 3, [&] {
        strip.ScrollOneRow(direction);
        direction = -direction;
    });
    UseRealUserClock();
}
BENCHMARK(BM_StoryboardScrolledByOneRow)->Unit(benchmark::kMillisecond);

// The first clip of a storyboard of 1,000 clips dragged to and fro over
// the slides in view: every move draws the drag image at the mouse and the
// drop marker at the slot below it.
void BM_StoryboardClipDraggedOverTheSlides(benchmark::State& state)
{
    StartBenchModel();
    InstallViewServices();
    GetStoryboardSlideMetrics().slideWidth = 60;
    GetStoryboardSlideMetrics().slideHeight = 40;
    GetStoryboardSlideMetrics().spacing = 10;
    ArrangementBuilder built(2);
    for (int32_t i = 0; i < kObjects; ++i)
        built.Add(0, i * kObjectLength, (i + 1) * kObjectLength);
    ProjektInfo* p = built.vip;
    CWnd view;
    view.CreateEx(0, tev::test::PlainWindowClass(), "view", WS_POPUP | WS_VISIBLE, 0, 0, kViewWidth, 200, nullptr,
                  nullptr);
    p->pi_View = &view;
    ViewModeEntry* mode = GetViewModeEntry(p->pi_DrawMode);
    const ViewModeEntry savedMode = *mode;
    mode->flags = VM_SLIDES;
    LayOutSingleView(p, kViewWidth, kHeaderWidth);
    RedrawDirtyTracks(p);
    PlayListEntry* clip = FirstEntry<PlayListEntry>(&built.Track(0)->si_PlayListEntryList);
    clip->ple_Flags |= PLE_SELECTED;
    CStoryBoardMouseHandler* handler = CreateStoryboardMouseHandler(p);
    TrackViewRect slide{};
    GetObjectViewRect(&slide, built.Track(0)->si_Views[0], clip, built.Track(0), p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW,
                      VIEW_RECT_FLAT);
    const int y = slide.tv_Top + slide.tv_Height / 2;
    const int left = slide.tv_X + slide.tv_Width / 2, right = kViewWidth - 40;
    handler->OnButtonDown(p, clip, view.m_hWnd, MK_LBUTTON, left, y);
    int x = left, step = 37;
    auto move = [&] {
        x += step;
        if (x < left || x > right) {
            step = -step;
            x += 2 * step;
        }
        handler->OnMouseMove(p, clip, view.m_hWnd, MK_LBUTTON, x, y, true);
    };
    move();
    move();
    // The drag image is a slide wide and as high as the marker.
    const RECT marker = handler->DropMarker();
    const size_t imageBytes = size_t(GetStoryboardSlideWidth(true)) *
                              size_t(std::max<LONG>(1, marker.bottom - marker.top)) * 4;
    ReportInTurns(state, "x_memcpy", Memcpy(imageBytes), 3, move);
    handler->OnButtonUp(p, clip, view.m_hWnd, 0, x, y);
    handler->Release();
    *mode = savedMode;
    p->pi_View = nullptr;
    view.DestroyWindow();
}
BENCHMARK(BM_StoryboardClipDraggedOverTheSlides)->Unit(benchmark::kMicrosecond);

} // namespace
