// The marker strip's repaints: moving the play cursor copies the cached rows
// and draws only the cursor, against a full repaint of three rows of 500
// key frames each in the same run.
#include "bench/BenchRatios.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"

#include "effectpages/TimeLineMarkerCtrl.h"
#include "gui/core/ControlTemplate.h"

#include <vector>

namespace {

constexpr int kMarkers = 500;
constexpr int32_t kLength = 1000000;

// Source positions and times are the same numbers here, and the visible part is the whole length,
// so no scrolling or conversion enters the timing.
struct Range : IRangeObject {
    int32_t cursor = 0;
    int32_t GetSourceStart() override { return 0; }
    int32_t GetSourceEnd() override { return kLength; }
    int32_t GetVisibleSourceStart() override { return 0; }
    int32_t GetVisibleSourceEnd() override { return kLength; }
    int32_t GetStart() override { return 0; }
    int32_t GetEnd() override { return kLength; }
    int32_t SourceToTime(int32_t p) override { return p; }
    int32_t TimeToSource(int32_t t) override { return t; }
    void SetCursor(int32_t p, bool, int32_t, int32_t) override { cursor = p; }
    int32_t GetCursor() override { return cursor; }
    void ShowVideoAtCursor() override {}
    ProjektInfo* GetProject() override { return nullptr; }
};

// Evenly spread key frames, every tenth selected.
struct Row : ITimeLineMarkerData {
    static constexpr int32_t kStep = kLength / kMarkers;
    // An index outside 0 to 499 returns false and leaves the marker untouched, which is how a walk
    // over the row ends.
    bool Fill(TLMarker& m, int32_t i)
    {
        if (i < 0 || i >= kMarkers)
            return false;
        // With a step of 2000, index 10 gives a selected marker at 20000 and index 11 an
        // unselected one at 22000.
        m = TLMarker{i * kStep, TL_MARKER_KEYFRAME, i % 10 == 0, 0, 0};
        return true;
    }
    void Refresh() override {}
    bool GetFirstMarker(TLMarker& m) override { return Fill(m, 0); }
    bool GetLastMarker(TLMarker& m) override { return Fill(m, kMarkers - 1); }
    // The index comes back from the position: 4000 / 2000 + 1 is 3, so 6000 follows. After the
    // last marker at 998000 the index is 500 and Fill refuses it.
    bool GetNextMarker(TLMarker& m) override { return Fill(m, m.position / kStep + 1); }
    bool OnButtonDown(TLMarker&, POINT, const TLView&) override { return false; }
    bool OnButtonUp(TLMarker&, POINT, const TLView&) override { return false; }
    bool OnDrag(TLMarker&, POINT, const TLView&) override { return false; }
    bool OnDoubleClick(TLMarker&, POINT, const TLView&) override { return false; }
    bool DeleteMarker(TLMarker&) override { return false; }
    bool SelectNextMarker(TLMarker&, int32_t) override { return false; }
    bool SelectPrevMarker(TLMarker&, int32_t) override { return false; }
    void DeselectAll() override {}
    bool SelectFirstMarker(TLMarker&) override { return false; }
    bool SelectLastMarker(TLMarker&) override { return false; }
    bool SelectMarker(TLMarker&) override { return false; }
    void UpdateCursorShape(POINT, const TLView&) override {}
    bool HitTest(TLMarker&, POINT, const TLView&) override { return false; }
};

struct Strip {
    tev::test::TempDir folder;
    CZQControlTemplateCacheEntry skin;
    CWnd owner;
    CTimeLineMarkerCtrl strip;
    Range range;

    Strip()
    {
        // The colour bands match the pieces named in the ini text below: the marker piece starts
        // in the blue band at 0, the cursor piece at 10 lies in the red one, and the background
        // starts at 20 in the dark rest.
        tev::test::WriteBmp(folder.Path() / "standard.bmp", 1040, 40, [](int x, int) -> uint32_t {
            return x < 7 ? RGB(120, 170, 230) : x < 14 ? RGB(230, 60, 50) : RGB(48, 54, 66);
        });
        tev::test::WriteBmp(folder.Path() / "pressed.bmp", 1040, 40,
                            [](int, int) -> uint32_t { return RGB(255, 200, 80); });
        tev::test::WriteFileText(folder.Path() / "strip.ini",
                                 "[general]\ndibStandard=standard.bmp\ndibPressed=pressed.bmp\n\n[Strip]\n"
                                 "generic.source=20,0,1028,40\nmarker.generic.source=0,0,7,40\n"
                                 "cursor.generic.source=10,0,14,12\npositioner.generic.source=20,0,1028,12\n");
        skin.Load((folder.Path().string() + "/").c_str(), "strip.ini");
        owner.CreateEx(0, tev::test::PlainWindowClass(), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 1028, 132, nullptr,
                       nullptr);
        strip.SetStyle(TLM_EDITABLE_ROWS | TLM_POSITIONER | TLM_CURSOR_LINE | TLM_SELECTED_TIME_TEXT);
        strip.SetupFromTemplate(&skin, "Strip", "IDC_TL_MARKER");
        strip.CreateEx(0, tev::test::PlainWindowClass(), "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1028, 132}, &owner, 1);
        strip.SetRangeObject(&range);
        // Three rows of 40 use 120 of the window's 132 pixels; the 12 left equal the height of the
        // positioner piece.
        for (int i = 0; i < 3; ++i)
            strip.AddRow(std::make_shared<Row>(), 40);
    }
    ~Strip()
    {
        // The child goes before its owner, while the skin and range it was given still exist as
        // members.
        strip.DestroyWindow();
        owner.DestroyWindow();
    }
    void Full()
    {
        strip.Invalidate(FALSE);
        // UpdateWindow paints before it returns, so the repaint falls inside the measured call.
        strip.UpdateWindow();
    }
    void CursorOnly()
    {
        // The remainder keeps the cursor inside the length: from 999991 the next step lands on
        // 988.
        range.cursor = (range.cursor + 997) % kLength;
        strip.RedrawCursor();
    }
};

void BM_MarkerStripCursorRepaint(benchmark::State& state)
{
    StartBenchModel();
    Strip s;
    const double full = BestSeconds([&] { s.Full(); });
    ReportAgainst(state, "x_full_repaint", full, 0.25, [&] { s.CursorOnly(); });
}
BENCHMARK(BM_MarkerStripCursorRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
