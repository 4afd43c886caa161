// The strips of a wave project in a dialog: where the tempo finder's
// strips are drawn and recorded, the cells of the level scale, and the
// redraw of the strips whose range changed.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"

#include "views/DialogStrips.h"
#include "views/ViewGadgets.h"

#include "audio/TempoServices.h"
#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr RECT kControl{20, 40, 340, 140};
// The service hook is a lambda without captures, so the window it returns has to be reachable as a
// global.
CWnd* g_tempoDialog = nullptr;

// Three tracks of a wave project (without samples) and a dialog with the
// tempo finder's control.
struct DialogStrips : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(3, false);
        p = built->vip;
        p->pi_Kind = PROJEKT_KIND_WAVE;
        p->pi_ViewCount = 1;
        p->pi_FirstVisibleTrack[0] = 0;
        // The end is exclusive: tracks 0 to 2 are visible.
        p->pi_EndVisibleTrack[0] = 3;
        for (SampleInfo* track : TracksOf(p)) {
            track->si_Views[0].tv_LastPos = 8000;
            track->si_Views[0].tv_ValueTop = 32767;
            track->si_Views[0].tv_ValueBottom = -32768;
        }
        ASSERT_TRUE(dialog.CreateEx(0, tev::test::PlainWindowClass(), "tempo", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                    nullptr, nullptr));
        // The control is not made visible: it supplies the id and the place of the strips, while
        // the tests read the pixels from the dialog's own DC.
        ASSERT_TRUE(
            control.CreateEx(0, tev::test::PlainWindowClass(), "", WS_CHILD, kControl, &dialog, kTempoStripsControl));
    }
    void TearDown() override
    {
        // The child window goes before its parent, and the project gets its arrangement kind back
        // before the builder is released.
        control.DestroyWindow();
        dialog.DestroyWindow();
        p->pi_Kind = PROJEKT_KIND_VIP;
        built.reset();
        ModelFixture::TearDown();
    }
    // The share of the row's pixels over the strip's inner width that have
    // the colour.
    double ShareInRow(CDC* dc, const TrackViewRect& strip, int y, COLORREF colour)
    {
        int count = 0, all = 0;
        // Four pixels at either end are left out, so the strip's side edges do not count.
        for (int x = strip.tv_X + 4; x < strip.tv_X + strip.tv_Width - 4; ++x, ++all)
            count += dc->GetPixel(x, y) == colour;
        return double(count) / all;
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    CWnd dialog, control;
};

TEST_F(DialogStrips, TheTempoFindersStripsAreRecordedWhereTheyWereDrawn)
{
    DrawWaveProjectInControlBuffered(p, &dialog, nullptr);
    // The control is 100 high, so a strip gets 98 / 3 + 2 = 34 rows. With a step of 38 the tops
    // are 40, 78 and 116, and the last strip ends at 150, ten rows below the control.
    const int32_t height = (100 - 2) / 3 + 2;
    CDC* dc = dialog.GetDC();
    for (int32_t i = 0; i < 3; ++i) {
        const TrackViewRect& strip = built->Track(i)->si_Views[0];
        EXPECT_EQ(strip.tv_Top, kControl.top + i * (height + 4)) << i;
        EXPECT_EQ(strip.tv_Height, height) << i;
        EXPECT_EQ(strip.tv_X, kControl.left) << i;
        // The frame's black top line just above it, the background inside.
        EXPECT_GT(ShareInRow(dc, strip, strip.tv_Top - 1, RGB(0, 0, 0)), 0.8) << i;
        // The share need not be 1, which leaves room for other things drawn across the row.
        EXPECT_GT(ShareInRow(dc, strip, strip.tv_Top, GetTempoStripColours().background), 0.8) << i;
        EXPECT_LT(ShareInRow(dc, strip, strip.tv_Top - 2, GetTempoStripColours().background), 0.2) << i;
    }
    dialog.ReleaseDC(dc);
    const TrackViewRect& gadget = ScrollGadgetOf(p, 0)->vg_Rect;
    // The scroll gadget starts at 150, right where the last strip ends, and is 340 - 20 - 4 = 316
    // wide.
    EXPECT_EQ(gadget.tv_Top, kControl.bottom + 10);
    EXPECT_EQ(gadget.tv_X, kControl.left + 1);
    EXPECT_EQ(gadget.tv_Width, kControl.right - kControl.left - 4);
    EXPECT_EQ(gadget.tv_Height, 10);
}

TEST_F(DialogStrips, AChangedRangeDrawsItsStripAgainOnce)
{
    DrawWaveProjectInControlBuffered(p, &dialog, nullptr);
    CDC* dc = dialog.GetDC();
    // The full drawing has noted each strip's range, so nothing counts as changed yet. A redraw
    // notes the new range as well, which is why the same call after a change returns 1 and then 0.
    EXPECT_EQ(RedrawTracksWithChangedRange(dc, p), 0);
    built->Track(1)->si_Views[0].tv_ValueTop = 16000;
    EXPECT_EQ(RedrawTracksWithChangedRange(dc, p), 1);
    EXPECT_EQ(RedrawTracksWithChangedRange(dc, p), 0);
    // A shift in time counts as a change just like one of the value range.
    built->Track(2)->si_Views[0].tv_FirstPos = 100;
    EXPECT_EQ(RedrawTracksWithChangedRange(dc, p), 1);
    dialog.ReleaseDC(dc);
}

// The runs of equal colour along a row from x.
std::vector<std::pair<COLORREF, int>> Runs(CDC* dc, int x, int to, int y)
{
    std::vector<std::pair<COLORREF, int>> runs;
    for (; x < to; ++x) {
        const COLORREF c = dc->GetPixel(x, y);
        // A pixel that differs from the last run's colour opens a new run of length 0; the
        // increment below then counts it, so no run stays empty.
        if (runs.empty() || runs.back().first != c)
            runs.push_back({c, 0});
        ++runs.back().second;
    }
    return runs;
}

TEST_F(DialogStrips, TheLevelScalesLastCellsShareTheRemainingPixels)
{
    CDC screen, memory;
    CBitmap bitmap;
    ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 200, 40));
    CBitmap* old = memory.SelectObject(&bitmap);
    struct Case {
        int32_t groups;
        std::vector<int> lastCells; // the widths of each group's last cell
        int cell;
    } cases[] = {
        {1, {10}, 6},      // 100 = 16 * 6 + 4
        {2, {5, 5}, 3},    // 100 = 32 * 3 + 4
        {3, {4, 3, 3}, 2}, // 100 = 48 * 2 + 4: the first group takes the odd pixel
    };
    for (const Case& c : cases) {
        memory.FillSolidRect(0, 0, 200, 40, RGB(255, 255, 255));
        TrackViewRect strip{};
        strip.tv_X = 10;
        strip.tv_Top = 5;
        // A width of 99 covers 100 pixels, x 10 to 109, which is the 100 the cases divide up.
        strip.tv_Width = 99;
        strip.tv_Height = 20;
        DrawLevelScale(&memory, p, built->Track(0), strip, c.groups);
        // The row read is two below the strip's end at 25, where the scale is drawn. Reading up to
        // x 110 takes in one pixel beyond the scale.
        const auto runs = Runs(&memory, 10, 111, 5 + 22);
        std::vector<std::pair<COLORREF, int>> expected;
        // A group is 16 cells: a red one, 14 between and a last one that takes its share of the
        // remainder. For one group that is 15 * 6 + 10 = 100. Neighbouring cells must differ in
        // colour, or Runs would merge them.
        for (int g = 0; g < c.groups; ++g) {
            expected.push_back({RGB(192, 0, 0), c.cell});
            for (int i = 1; i < 15; ++i)
                expected.push_back({0, c.cell}); // the colour is not checked
            expected.push_back({RGB(192, 0, 192), c.lastCells[g]});
        }
        // One white pixel at the end shows that the scale stops exactly at x 109.
        expected.push_back({RGB(255, 255, 255), 1});
        // The sizes must match before the loop, which indexes both lists by the same i.
        ASSERT_EQ(runs.size(), expected.size()) << c.groups;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].second, expected[i].second) << c.groups << " run " << i;
            // Colour 0 stands for "not checked", so a cell expected to be black could not be
            // tested this way.
            if (expected[i].first) {
                EXPECT_EQ(runs[i].first, expected[i].first) << c.groups << " run " << i;
            }
        }
    }
    memory.SelectObject(old);
}

} // namespace

namespace {

TEST_F(DialogStrips, TheTempoDialogsMarkerAreaFillsTheBandAboveTheStrips)
{
    // The project is drawn anew for every reading, so each pixel shows the services as they are
    // set at that moment.
    const auto bandPixel = [&] {
        DrawWaveProjectInControlBuffered(p, &dialog, nullptr);
        CDC* dc = dialog.GetDC();
        const COLORREF c = dc->GetPixel(kControl.left, kControl.top - 14);
        dialog.ReleaseDC(dc);
        return c;
    };
    EXPECT_NE(bandPixel(), GetTempoStripColours().background);
    CWnd* tempoDialog = &control; // some other window
    // The dialog's state only has to be a window here; the hook reads the global at each call.
    GetTempoServices().GetBpmDialogState = [] { return static_cast<void*>(g_tempoDialog); };
    g_tempoDialog = tempoDialog;
    GetTempoServices().IsBpmMarkerAreaShown = [] { return true; };
    EXPECT_EQ(bandPixel(), GetTempoStripColours().background);
    // Drawing with the marker area shown also switches the project's time unit.
    EXPECT_EQ(p->pi_TimeUnit, 2) << "milliseconds";
    // The services outlive the test, so both hooks are removed again.
    GetTempoServices().IsBpmMarkerAreaShown = nullptr;
    GetTempoServices().GetBpmDialogState = nullptr;
}

} // namespace
