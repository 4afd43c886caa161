// One tracker drag step of the size and position page: the monitor (a
// stand-in that keeps what it shows) reports the moved quadrangle, the page stores it in the picture's size and
// position effects and answers what the tracker is to show, the tracker
// shows it, and the 1920 x 1080 frame of the arrangement is computed.
// Reported as a multiple of computing the same frame alone in the same run.
#include "EffectTabPages.h"
#include "InstalledSkin.h"
#include "PagePictureArrangement.h"
#include "PlainWindowClass.h"
#include "RecordingMonitor.h"
#include "TestSupport.h"
#include "bench/BenchRatios.h"
#include "core/HeadlessUiSink.h"
#include "core/MainFrameServices.h"
#include "core/UiSink.h"
#include "effectpages/EffectAreaHost.h"
#include "effectpages/EffectPageMessagingCenter.h"
#include "gui/core/TrackerOwnerListener.h"
#include "views/RangeCursor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

ProjektInfo*& Current()
{
    static ProjektInfo* current = nullptr;
    return current;
}

// The page on the effect area over the tracker, editing the picture.
class DraggedPage {
public:
    DraggedPage()
    {
        arrangement.builder.vip->pi_Res[0] = kBenchWidth;
        arrangement.builder.vip->pi_Res[1] = kBenchHeight;
        arrangement.builder.vip->pi_Periods = 48000;
        arrangement.picture->ple_Flags |= PLE_SELECTED;
        SetPlayCursorPos(arrangement.builder.vip, kBenchCursor, -1, 0);
        Current() = arrangement.builder.vip;
        GetMainFrameServices().GetCurrentProject = [] { return Current(); };
        SetVideoMonitorTrackerOwner(&tracker);
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 600, nullptr,
                                nullptr, nullptr, nullptr);
        area = std::make_unique<CExplorerLayoutWindow>();
        if (area->Create(CWnd::FromHandle(parent), RECT{0, 0, 500, 600})) {
            pages = std::make_unique<EffectTabPages>(*area);
            page = pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_SIZEPOS_SUB_PAGE");
        }
    }
    ~DraggedPage()
    {
        pages.reset();
        area.reset();
        DestroyWindow(parent);
        SetVideoMonitorTrackerOwner(nullptr);
        GetMainFrameServices().GetCurrentProject = nullptr;
        Current() = nullptr;
    }
    bool Ready() const { return page && !tracker.shown.empty(); }
    // Whether a step moves the picture: its effect values change.
    bool StepMovesThePicture()
    {
        const PlayListEntry* picture = arrangement.picture;
        std::vector<int32_t> before(std::begin(picture->ple_FXValues), std::end(picture->ple_FXValues));
        Step();
        return !std::equal(before.begin(), before.end(), std::begin(picture->ple_FXValues));
    }
    // The whole quadrangle moved by a few monitor pixels and back.
    void Step()
    {
        const TrackerQuad old = tracker.shown.back();
        TrackerQuad now = old;
        shift = -shift;
        for (POINT& p : now.p)
            p.x += shift, p.y += shift / 2;
        if (tracker.FireQuadrangleTracking(8, old, &now))
            tracker.SetTrackerQuad(now, true);
        arrangement.DrawFrame();
    }

    tev::test::TempDir folder;
    InstalledSkin skin{folder.Path()};
    PagePictureArrangement arrangement;
    RecordingMonitor tracker;

private:
    HWND parent = nullptr;
    std::unique_ptr<CExplorerLayoutWindow> area;
    std::unique_ptr<EffectTabPages> pages;
    CWnd* page = nullptr;
    int shift = 4;
};

void BM_SizePosTrackerDragStep(benchmark::State& state)
{
    InstallEffectPageHub();
    StartBenchModel();
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    {
        DraggedPage dragged;
        if (!dragged.Ready() || !dragged.StepMovesThePicture() || !dragged.arrangement.drawn) {
            state.SkipWithError("no page, tracker, move or frame");
        } else {
            for (auto _ : state)
                dragged.Step();
            auto step = [&] { dragged.Step(); };
            auto alone = [&] { dragged.arrangement.DrawFrame(); };
            state.counters["x_frame_alone"] = BestRatio(step, alone);
            state.counters["limit"] = 1.15;
        }
    }
    RemoveEffectPageHub();
}
BENCHMARK(BM_SizePosTrackerDragStep)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
