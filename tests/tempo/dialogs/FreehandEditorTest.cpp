// The freehand curve editor through the window layer: its layout and
// notifications, the data moving into columns and back, the visible ranges
// with their limits and the wheel, pen strokes from simulated mouse input,
// and the painted curve and grid read back as pixels.
#include "tempo/dialogs/YJ_Freehand.h"

#include "tempo/dialogs/FreehandToolChooser.h"

#include "PlainWindowClass.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/TestSupport.h"

#include "platform/user/Input.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <numeric>
#include <vector>

using namespace tev::test;

namespace {

constexpr int kX = 40, kY = 60, kWidth = 300, kHeight = 160;
constexpr COLORREF kBack = RGB(20, 20, 20), kCurve = RGB(255, 0, 0);
constexpr COLORREF kGrid = RGB(0x42, 0x67, 0x82);

class FreehandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.logged = {kFreehandNotifyMessage};
        ASSERT_TRUE(
            editor.CreateEx(0, PlainWindowClass(), "", WS_CHILD | WS_VISIBLE, {0, 0, kWidth, kHeight}, &parent, 1104));
        // The denoiser's order of calls: ranges, style, axes, value kind, refresh.
        editor.Setup(nullptr, 0, 0.0f, 22050.0f, -140.0f, -20.0f, kBack);
        editor.SetCurveStyle(0, 1, kCurve, 1.0f, "", "");
        editor.SetAxis(0, 5, 10, kGrid, kGrid, 0);
        editor.SetAxis(1, 7, 10, kGrid, RGB(0x74, 0x85, 0xA5), 1);
        editor.valueKind = 3;
        ASSERT_TRUE(editor.Refresh(false));
        PumpMessages();
        parent.messages.clear();
    }
    void TearDown() override
    {
        if (editor.GetSafeHwnd())
            editor.DestroyWindow();
        PumpMessages();
    }
    std::vector<LPARAM> Notifications()
    {
        PumpMessages();
        std::vector<LPARAM> out;
        for (const ParentMessage& m : parent.messages)
            if (m.message == kFreehandNotifyMessage && m.wParam == reinterpret_cast<WPARAM>(&editor))
                out.push_back(m.lParam);
        parent.messages.clear();
        return out;
    }
    FreehandColumn* Columns() { return editor.curves[0].columns.Data(); }
    // Repaints with the curve hidden (and the y grid off unless asked for),
    // so that only the grid is read.
    void PaintGridOnly(bool yGrid = false)
    {
        if (!yGrid)
            editor.gridStep[1] = 0.0f;
        editor.curves[0].visible = false;
        editor.Invalidate(FALSE);
        editor.UpdateWindow();
        PumpMessages();
    }
    float RowOf(float v) const
    {
        const float rows = static_cast<float>(editor.plotRect.bottom - editor.plotRect.top) /
                           (editor.viewMax[1] - editor.viewMin[1]);
        return static_cast<float>(editor.plotRect.bottom) - (v - editor.viewMin[1]) * rows;
    }
    void Stroke(const std::vector<POINT>& points)
    {
        LeftMouse(kX + points[0].x, kY + points[0].y, 1);
        for (size_t i = 1; i < points.size(); ++i)
            LeftMouse(kX + points[i].x, kY + points[i].y, 0);
        LeftMouse(kX + points.back().x, kY + points.back().y, -1);
    }

    RecordingParent parent{kX, kY, 360, 220};
    YJ_Freehand editor;
};

TEST_F(FreehandTest, LayoutGivesEachCurveAColumnPerPlotPixelAndBandsTakeTheirMargins)
{
    EXPECT_EQ(editor.columnCount, kWidth + 1);
    EXPECT_EQ(editor.plotRect.bottom, kHeight + 1);
    editor.bands[YJ_Freehand::kLeft].size = 30;
    editor.bands[YJ_Freehand::kBottom].size = 20;
    editor.bands[YJ_Freehand::kTop].size = 5;
    ASSERT_TRUE(editor.Refresh(false));
    EXPECT_EQ(editor.plotRect.left, 30);
    EXPECT_EQ(editor.plotRect.top, 5);
    EXPECT_EQ(editor.plotRect.bottom, kHeight + 1 - 20);
    EXPECT_EQ(editor.bands[YJ_Freehand::kLeft].rect.right, 30);
    EXPECT_EQ(editor.bands[YJ_Freehand::kBottom].rect.top, editor.plotRect.bottom + 1);
    EXPECT_EQ(editor.bands[YJ_Freehand::kBottom].rect.left, 0);
    EXPECT_EQ(editor.columnCount, kWidth + 1 - 30);
    for (const FreehandCurve& c : editor.curves)
        EXPECT_NE(c.columns.Data(), nullptr);
    // The refresh asks the owner for every curve's data, at once.
    EXPECT_EQ(Notifications(), std::vector<LPARAM>{MAKELPARAM(kFreehandRefresh, 0)});
    // A window narrower than a pixel keeps its columns.
    FreehandColumn* kept = Columns();
    editor.MoveWindow(0, 0, 20, kHeight);
    editor.bands[YJ_Freehand::kTop].size = 0;
    editor.bands[YJ_Freehand::kBottom].size = 0;
    editor.RecalcLayout();
    EXPECT_EQ(Columns(), kept);
    EXPECT_EQ(editor.columnCount, kWidth + 1 - 30);
}

TEST_F(FreehandTest, RangesComeInEitherOrderAndTheViewIsNotClamped)
{
    editor.SetRanges(nullptr, 0, 100.0f, 0.0f, 5.0f, -5.0f);
    EXPECT_EQ(editor.absMin[0], 0.0f);
    EXPECT_EQ(editor.absMax[0], 100.0f);
    EXPECT_EQ(editor.absMin[1], -5.0f);
    editor.SetViewRanges(-50.0f, 200.0f, -5.0f, 5.0f);
    EXPECT_EQ(editor.viewMin[0], -50.0f); // stays until the next zoom or scroll
    EXPECT_EQ(Notifications(), (std::vector<LPARAM>{MAKELPARAM(kFreehandRefresh, 0), MAKELPARAM(kFreehandRefresh, 0)}));
    // An exchange over a view beyond the data stays inside the caller's array.
    editor.yScale = 0;
    std::vector<float> data(12, 1.0f);
    data[10] = data[11] = -7.0f; // guards after the ten entries passed
    editor.ExchangeCurveData(0, 1, data.data(), 10);
    EXPECT_EQ(data[10], -7.0f);
    EXPECT_EQ(data[11], -7.0f);
    editor.ScrollView(0, 0.0f);
    EXPECT_EQ(editor.viewMin[0], 0.0f);
    EXPECT_EQ(editor.viewMax[0], 100.0f);
}

TEST_F(FreehandTest, DataGoesIntoColumnsAndBack)
{
    editor.yScale = 0;
    const int n = editor.columnCount;
    // More entries than columns: the first entry of each column counts, the
    // write-back ramps the others between neighbouring columns.
    std::vector<float> many(4 * static_cast<size_t>(n) + 3);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = -130.0f + 100.0f * static_cast<float>(i * i) / static_cast<float>(many.size() * many.size());
    editor.ExchangeCurveData(0, 2, many.data(), static_cast<int>(many.size()));
    EXPECT_NEAR(Columns()[0].value, RowOf(many[0]), 1e-3);
    EXPECT_LE(Columns()[n - 1].value, RowOf(many[many.size() - 6])); // the first entry that reaches it
    EXPECT_GE(Columns()[n - 1].value, RowOf(many.back()));
    const std::vector<float> original = many;
    editor.ExchangeCurveData(0, 1, many.data(), static_cast<int>(many.size()));
    EXPECT_NEAR(many[0], original[0], 1e-3);
    for (size_t i = 1; i + 1 < many.size(); ++i) {
        EXPECT_NEAR(many[i], original[i], 0.3) << i; // a convex curve: ramps stay close
        EXPECT_GE(many[i + 1], many[i] - 1e-4) << i;
    }

    // Fewer entries than columns: the columns in between are interpolated.
    std::vector<float> few = {-140.0f, -20.0f, -80.0f};
    editor.ExchangeCurveData(0, 2, few.data(), 3);
    const int mid = (n - 1) / 2;
    EXPECT_NEAR(Columns()[mid].value, RowOf(-20.0f), 0.6);
    EXPECT_NEAR(Columns()[mid / 2].value, (RowOf(-140.0f) + RowOf(-20.0f)) / 2, 0.6);
    EXPECT_NEAR(Columns()[n - 1].value, RowOf(-80.0f), 1e-3);

    // A single entry lands in the first column.
    float one = -50.0f;
    editor.ExchangeCurveData(0, 2, &one, 1);
    EXPECT_NEAR(Columns()[0].value, RowOf(-50.0f), 1e-3);

    // Markers travel both ways on a linear axis with scale 1.
    std::vector<float> marked(static_cast<size_t>(n), -60.0f);
    Columns()[10].flags = kColumnLocked;
    Columns()[11].flags = kColumnErased;
    editor.ExchangeCurveData(0, 1, marked.data(), n);
    EXPECT_EQ(marked[10], kFreehandLocked);
    EXPECT_EQ(marked[11], kFreehandNoValue);
    const float rows = static_cast<float>(editor.plotRect.bottom - editor.plotRect.top) / 120.0f;
    EXPECT_NEAR(marked[12], (editor.plotRect.bottom - Columns()[12].value) / rows - 140.0f, 1e-3);
}

TEST_F(FreehandTest, DecibelAxisShowsLevelsAndWritesAmplitudesBack)
{
    ASSERT_EQ(editor.yScale, 1);
    const int n = editor.columnCount;
    std::vector<float> amplitudes(static_cast<size_t>(n), 0.001f); // -60 dB
    amplitudes[0] = 0.0f;
    amplitudes[1] = -1.0f;
    editor.ExchangeCurveData(0, 2, amplitudes.data(), n);
    EXPECT_NEAR(Columns()[0].value, RowOf(-100.0f), 1e-3);
    EXPECT_NEAR(Columns()[1].value, RowOf(-100.0f), 1e-3);
    EXPECT_NEAR(Columns()[5].value, RowOf(-60.0f), 1e-3);
    Columns()[9].flags = kColumnLocked;
    editor.ExchangeCurveData(0, 1, amplitudes.data(), n);
    EXPECT_NEAR(amplitudes[0], 1e-5f, 1e-7);
    EXPECT_NEAR(amplitudes[5], 0.001f, 1e-6);
    EXPECT_EQ(amplitudes[9], kFreehandLocked); // a marker is no level: never 10^(marker/20)

    // A pending offset lands in the caller's array and moves into the offset.
    editor.curves[0].pendingOffset = 0.5f;
    std::vector<float> data(static_cast<size_t>(n), 0.25f);
    data[3] = kFreehandLocked;
    editor.ExchangeCurveData(0, 2, data.data(), n);
    EXPECT_EQ(data[0], 0.75f);
    EXPECT_EQ(data[3], kFreehandLocked);
    EXPECT_EQ(editor.curves[0].offset, 0.5f);
    EXPECT_EQ(editor.curves[0].pendingOffset, 0.0f);
    editor.ExchangeCurveData(0, 4, data.data(), n); // reset to the offset in dB: 10^(0.5/20)
    EXPECT_NEAR(data[7], std::pow(10.0f, 0.025f), 1e-5);
}

TEST_F(FreehandTest, ZoomLimitsScrollingAndTheWheel)
{
    editor.SetRanges(nullptr, 0, 0.0f, 1000.0f, 0.0f, 100.0f);
    Notifications();
    // Under 1/10000 of the whole range: the clamped range stays, factor 1, nobody hears.
    EXPECT_EQ(editor.SetViewRange(0, 500.0f, 500.05f, true, true), 1);
    EXPECT_EQ(editor.zoomFactor[0], 1.0f);
    EXPECT_EQ(editor.viewMin[0], 500.0f);
    EXPECT_TRUE(Notifications().empty());
    EXPECT_EQ(editor.SetViewRange(0, 7.0f, 7.0f, true, true), 0); // empty: nothing changes
    EXPECT_EQ(editor.viewMin[0], 500.0f);
    EXPECT_EQ(editor.SetViewRange(0, -100.0f, 250.0f, true, true), 0);
    EXPECT_EQ(editor.viewMin[0], 0.0f);
    EXPECT_EQ(editor.viewMax[0], 250.0f);
    EXPECT_FLOAT_EQ(editor.zoomFactor[0], 4.0f);
    EXPECT_EQ(Notifications(), (std::vector<LPARAM>{MAKELPARAM(kFreehandRefresh, 0), kFreehandViewChanged}));

    // Scrolling past either end keeps the width.
    editor.ScrollView(0, 10.0f);
    EXPECT_EQ(editor.viewMin[0], 750.0f);
    EXPECT_EQ(editor.viewMax[0], 1000.0f);
    editor.ScrollView(0, -10.0f);
    EXPECT_EQ(editor.viewMin[0], 0.0f);
    EXPECT_EQ(editor.viewMax[0], 250.0f);

    // The wheel does nothing while disabled, but is handled.
    editor.SendMessage(kFreehandWheelMessage, static_cast<WPARAM>(-120), 0);
    EXPECT_EQ(editor.viewMax[0], 250.0f);
    editor.wheelEnabled = true;
    editor.SendMessage(kFreehandWheelMessage, static_cast<WPARAM>(-120), 0); // plain wheel: scroll x
    EXPECT_EQ(editor.viewMin[0], 250.0f);
    EXPECT_EQ(editor.viewMax[0], 500.0f);
    // Ctrl zooms x about the value under the pointer: backward doubles, forward collapses (no change).
    InjectMouseMove(kX + 150, kY + 80);
    PumpMessages();
    const float anchor = 250.0f + 250.0f * 150.0f / static_cast<float>(editor.columnCount);
    InjectKey(VK_CONTROL, true);
    editor.SendMessage(kFreehandWheelMessage, static_cast<WPARAM>(-120), 0);
    EXPECT_NEAR(editor.viewMax[0] - editor.viewMin[0], 500.0f, 1e-3);
    EXPECT_NEAR((anchor - editor.viewMin[0]) / 500.0f, 150.0f / static_cast<float>(editor.columnCount), 1e-4);
    const float before[2] = {editor.viewMin[0], editor.viewMax[0]};
    editor.SendMessage(kFreehandWheelMessage, static_cast<WPARAM>(120), 0);
    InjectKey(VK_CONTROL, false);
    PumpMessages();
    EXPECT_EQ(editor.viewMin[0], before[0]);
    EXPECT_EQ(editor.viewMax[0], before[1]);
}

TEST_F(FreehandTest, APenStrokeFillsEveryColumnAndIsSmoothedOnRelease)
{
    editor.yScale = 0;
    std::vector<float> flat(static_cast<size_t>(editor.columnCount), -80.0f);
    editor.ExchangeCurveData(0, 2, flat.data(), editor.columnCount);
    Columns()[100].flags = kColumnLocked;
    const float locked = Columns()[100].value;
    editor.smoothStrokes = false;
    Stroke({{90, 50}, {110, 60}});
    EXPECT_EQ(Columns()[100].value, locked); // the pen leaves locked columns alone
    EXPECT_EQ(Columns()[101].value, 55.5f);
    EXPECT_EQ(Notifications(), std::vector<LPARAM>{kFreehandStrokeDone});
    editor.smoothStrokes = true;
    Columns()[100].flags = 0;
    // A fast zigzag stroke going left: every column between two positions is set.
    Stroke({{200, 40}, {150, 120}, {100, 40}, {60, 120}});
    EXPECT_EQ(Notifications(), std::vector<LPARAM>{kFreehandStrokeDone});
    EXPECT_EQ(Columns()[60].value, 120.0f); // the stroke's ends are not smoothed
    EXPECT_EQ(Columns()[200].value, 40.0f);
    EXPECT_NEAR(Columns()[175].value, 80.0f, 0.01f); // on the straight segment, averaged over seven
    EXPECT_GT(Columns()[150].value, 110.0f);         // the corner is rounded off by the mean
    EXPECT_LT(Columns()[150].value, 120.0f);
    EXPECT_NEAR(Columns()[205].value, RowOf(-80.0f), 1e-3); // outside the stroke untouched

    // Fewer than six columns: nothing is smoothed.
    Stroke({{20, 30}, {22, 100}, {24, 30}});
    EXPECT_EQ(Columns()[22].value, 100.0f);
    EXPECT_EQ(Columns()[21].value, 65.0f);

    // The eraser marks columns, locked ones excepted.
    Columns()[100].flags = kColumnLocked;
    editor.mouseMode = kModeEraser;
    Stroke({{90, 50}, {110, 50}});
    EXPECT_TRUE(Columns()[95].flags & kColumnErased);
    EXPECT_FALSE(Columns()[100].flags & kColumnErased);
}

// While the button is held the pointer cannot leave the plot: a stroke
// pulled past its right edge and above it draws the last column at the
// top; after the release the pointer is free again.
TEST_F(FreehandTest, APenStrokeKeepsThePointerOverThePlotUntilTheRelease)
{
    editor.smoothStrokes = false;
    const RECT plot = editor.plotRect;
    LeftMouse(kX + 100, kY + 80, 1);
    LeftMouse(kX + 1000, kY - 500, 0);
    POINT at{};
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, kX + plot.right - 1);
    EXPECT_EQ(at.y, kY + plot.top);
    RECT confinement{};
    ASSERT_TRUE(GetClipCursor(&confinement));
    EXPECT_EQ(confinement.left, kX + plot.left);
    EXPECT_EQ(confinement.bottom, kY + plot.bottom);
    LeftMouse(kX + 1000, kY - 500, -1);
    EXPECT_EQ(Columns()[editor.columnCount - 1].value, static_cast<float>(plot.top));

    LeftMouse(kX + 1000, kY - 500, 0);
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, kX + 1000);
    EXPECT_EQ(at.y, kY - 500);
}

// A press in the hook-click mode starts no drag but holds the pointer over
// the plot until the release; an editor closed before it frees the pointer.
TEST_F(FreehandTest, AnEditorClosedWhileThePointerIsHeldFreesIt)
{
    editor.ShowWindow(SW_HIDE);
    auto other = std::make_unique<YJ_Freehand>();
    ASSERT_TRUE(other->CreateEx(0, PlainWindowClass(), "", WS_CHILD | WS_VISIBLE, {0, 0, kWidth, kHeight}, &parent, 7));
    ASSERT_TRUE(other->Refresh(false));
    other->mouseMode = kModeHookClick;
    LeftMouse(kX + 100, kY + 80, 1);
    ASSERT_FALSE(other->dragging);
    RECT held{};
    ASSERT_TRUE(GetClipCursor(&held));
    ASSERT_EQ(held.right, kX + other->plotRect.right);
    other->DestroyWindow();
    other.reset();
    RECT freed{};
    ASSERT_TRUE(GetClipCursor(&freed));
    EXPECT_EQ(freed.right, GetSystemMetrics(SM_CXSCREEN));
    LeftMouse(kX + 100, kY + 80, -1);
}

TEST_F(FreehandTest, ShiftDrawsAStraightLineFromWhereItWasPressed)
{
    Columns()[120].flags = kColumnLocked;
    LeftMouse(kX + 50, kY + 50, 1);
    LeftMouse(kX + 70, kY + 90, 0);
    InjectKey(VK_SHIFT, true);
    LeftMouse(kX + 90, kY + 30, 0); // the anchor
    LeftMouse(kX + 140, kY + 130, 0);
    LeftMouse(kX + 160, kY + 80, 0);
    InjectKey(VK_SHIFT, false);
    editor.smoothStrokes = false;
    LeftMouse(kX + 160, kY + 80, -1);
    for (int x : {90, 110, 120, 150})
        EXPECT_NEAR(Columns()[x].value, 30.0f + (x - 90) * 50.0f / 70.0f, 0.01f) << x; // locks included
}

TEST_F(FreehandTest, ZoomRectangleClicksAndRightClicks)
{
    editor.SetRanges(nullptr, 0, 0.0f, 1000.0f, 0.0f, 100.0f);
    editor.mouseMode = kModeZoomRect;
    // A rectangle zooms to it.
    const int w = editor.columnCount;
    Stroke({{w / 4, 40}, {w / 2, 80}});
    EXPECT_NEAR(editor.viewMin[0], 250.0f, 5.0f);
    EXPECT_NEAR(editor.viewMax[0], 500.0f, 5.0f);
    const float range = editor.viewMax[0] - editor.viewMin[0];
    // A click zooms in by 2, a right click out by 3 about the pointer.
    editor.SetViewRange(0, 200.0f, 600.0f, false, false);
    editor.SetViewRange(1, 0.0f, 100.0f, false, false);
    Stroke({{w / 2, 80}, {w / 2, 80}});
    EXPECT_NEAR(editor.viewMax[0] - editor.viewMin[0], 200.0f, 1.0f);
    const float x0 = editor.viewMin[0];
    InjectMouseButton(MouseButton::Right, true, kX + w / 2, kY + 80);
    InjectMouseButton(MouseButton::Right, false, kX + w / 2, kY + 80);
    PumpMessages();
    EXPECT_NEAR(editor.viewMax[0] - editor.viewMin[0], 600.0f, 2.0f);
    EXPECT_NEAR(editor.viewMin[0], x0 - 200.0f, 2.0f);
    EXPECT_GT(range, 0.0f);
}

TEST_F(FreehandTest, TheMagnetSnapsToTheScaleGoingUpWhenHalfway)
{
    editor.SetRanges(nullptr, 0, 0.0f, 100.0f, -12.0f, 12.0f);
    editor.valueKind = 2;
    editor.scaleMask = 0x0AB5; // C major: C D E F G A B
    // Semitone 0 is A; between A (0) and B (2) the value 1 lies halfway: up.
    const float rows = static_cast<float>(editor.plotRect.bottom - editor.plotRect.top) / 24.0f;
    POINT p{10, static_cast<LONG>(editor.plotRect.bottom - (1.0f + 12.0f) * rows)};
    editor.SnapToScale(p);
    EXPECT_NEAR(p.y, editor.plotRect.bottom - (2.0f + 12.0f) * rows, 1.0f);
    p.y = static_cast<LONG>(editor.plotRect.bottom - (0.7f + 12.0f) * rows);
    editor.SnapToScale(p);
    EXPECT_NEAR(p.y, editor.plotRect.bottom - 12.0f * rows, 1.0f);
}

TEST_F(FreehandTest, NotificationsGoToTheLinkOrTheCallbackInsteadOfTheParent)
{
    editor.yScale = 0;
    std::vector<float> link(64, -60.0f);
    editor.SetRanges(link.data(), 64, 0.0f, 22050.0f, -140.0f, -20.0f);
    EXPECT_NEAR(Columns()[0].value, RowOf(-60.0f), 1e-3); // loaded through the link
    editor.Notify(0, kFreehandStrokeDone, false);
    EXPECT_TRUE(Notifications().empty());
    editor.SetRanges(nullptr, 0, 0.0f, 22050.0f, -140.0f, -20.0f);
    Notifications();
    editor.notifyFlags = kFreehandNotifyByCallback;
    editor.Notify(0, kFreehandStrokeDone, false); // no callback: dropped
    static std::vector<LPARAM> heard;
    editor.notifyCallback = [](YJ_Freehand*, LPARAM l) { heard.push_back(l); };
    editor.Notify(2, kFreehandStrokeDone, true);
    EXPECT_TRUE(Notifications().empty());
    EXPECT_EQ(heard, std::vector<LPARAM>{MAKELPARAM(kFreehandStrokeDone, 2)});
    // An inactive editor only reports the click.
    editor.notifyFlags = 0;
    editor.active = false;
    LeftMouse(kX + 50, kY + 50, 1);
    LeftMouse(kX + 50, kY + 50, -1);
    EXPECT_EQ(Notifications(), std::vector<LPARAM>{kFreehandInactiveClick});
}

TEST(FreehandSmoothing, ShortSpansStayAndLongOnesAverageSevenColumns)
{
    std::vector<FreehandColumn> cols(20);
    for (int i = 0; i < 20; ++i)
        cols[static_cast<size_t>(i)].value = (i % 2) ? 10.0f : 0.0f;
    std::vector<FreehandColumn> copy = cols;
    SmoothCurveSpan(20, copy.data(), 2, 5, 3);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(copy[static_cast<size_t>(i)].value, cols[static_cast<size_t>(i)].value);
    SmoothCurveSpan(20, cols.data(), 2, 12, 3);
    EXPECT_EQ(cols[2].value, 0.0f); // ends stay
    EXPECT_EQ(cols[13].value, 10.0f);
    EXPECT_NEAR(cols[3].value, 20.0f / 5.0f, 1e-5); // columns 2..6, clipped at the start
    EXPECT_NEAR(cols[8].value, 40.0f / 7.0f, 1e-5); // 5..11: four odd ones
    SmoothCurveSpan(20, cols.data(), 15, 6, 3);     // past the end: nothing
    EXPECT_EQ(cols[16].value, 0.0f);
}

TEST(FreehandLabels, StepsNotesAndBars)
{
    EXPECT_FLOAT_EQ(FreehandAutomaticStep(22050.0f, 5, 10), 2500.0f);
    EXPECT_FLOAT_EQ(FreehandAutomaticStep(1.0f, 5, 10), 0.2f);
    EXPECT_EQ(FreehandNoteName(440.0f, 440.0f), " A3");
    EXPECT_EQ(FreehandNoteName(523.2511f, 440.0f), " C4");
    EXPECT_EQ(FreehandNoteName(466.16f, 440.0f), "#A3");
    EXPECT_EQ(FreehandNoteName(220.0f, 440.0f), " A2");
    // 120 BPM: a beat is 0.5 s; bar 2 starts at 2 s.
    EXPECT_EQ(FreehandBarsAndBeats(2.0f, 0.0f, 120, 0.5f), "2.1");
    EXPECT_EQ(FreehandBarsAndBeats(2.5f, 0.0f, 120, 0.5f), "2.2");
    EXPECT_EQ(FreehandBarsAndBeats(0.125f, 0.0f, 120, 0.125f), "1.1:2/16");
    // From 128 ticks a beat only the tick within the beat is shown; from 363 in 512 parts.
    EXPECT_EQ(FreehandBarsAndBeats(0.0f, 0.0f, 120, 2.0f / 362.0f), "..:1/256");
    EXPECT_EQ(FreehandBarsAndBeats(0.0f, 0.0f, 120, 2.0f / 363.0f), "..:1/512");
    EXPECT_EQ(FreehandBarsAndBeats(0.01f, 0.0f, 120, 0.005f), "..:3/512");
}

TEST_F(FreehandTest, ThePaintedCurveBreaksAtErasedColumnsAndTheGridUsesItsColours)
{
    editor.bands[YJ_Freehand::kLeft].size = 30;
    editor.bands[YJ_Freehand::kBottom].size = 16;
    ASSERT_TRUE(editor.Refresh(false));
    std::vector<float> level(static_cast<size_t>(editor.columnCount), -60.0f);
    editor.yScale = 0;
    editor.ExchangeCurveData(0, 2, level.data(), editor.columnCount);
    for (int c = 100; c < 110; ++c)
        Columns()[c].flags = kColumnErased;
    editor.Invalidate(FALSE);
    editor.UpdateWindow();
    PumpMessages();
    const int row = static_cast<int>(RowOf(-60.0f));
    const int left = editor.plotRect.left;
    EXPECT_EQ(PixelAt(kX + left + 50, kY + row), kCurve);
    EXPECT_EQ(PixelAt(kX + left + 200, kY + row), kCurve);
    EXPECT_NE(PixelAt(kX + left + 105, kY + row), kCurve); // the gap
    const RECT plot{kX + left, kY, kX + left + 300, kY + editor.plotRect.bottom};
    EXPECT_GT(CountColor(plot, kCurve), 250);
    // The x origin line (value 0) in the origin colour, other ticks in the grid colour.
    EXPECT_EQ(PixelAt(kX + left, kY + 20), kGrid);
    EXPECT_GT(CountColor({kX, kY, kX + 30, kY + kHeight}, kGrid), 10); // y labels in the left band
    if (const char* folder = std::getenv("TEV_SCREENSHOTS"))
        WriteScreenPng((std::string(folder) + "/freehand-editor.png").c_str(), {kX, kY, kX + kWidth, kY + kHeight});
}

// The value labels go into whichever side band is there, the left one or
// the right one alone.
TEST_F(FreehandTest, TheValueLabelsShowInASingleSideBand)
{
    constexpr COLORREF kLabel = RGB(250, 200, 0);
    for (const int side : {YJ_Freehand::kLeft, YJ_Freehand::kRight}) {
        editor.bands[YJ_Freehand::kLeft].size = side == YJ_Freehand::kLeft ? 30 : 0;
        editor.bands[YJ_Freehand::kRight].size = side == YJ_Freehand::kRight ? 30 : 0;
        ASSERT_TRUE(editor.Refresh(false));
        editor.labelColour[1] = editor.originLabelColour[1] = kLabel;
        PaintGridOnly(true);
        const RECT& band = editor.bands[side].rect;
        EXPECT_GT(CountColor({kX + band.left, kY + band.top, kX + band.right, kY + band.bottom}, kLabel), 10)
            << "side band " << side;
    }
}

// Clicks button i of the open chooser (its corner was written back).
void ClickTool(const FreehandToolOptions& o, int i)
{
    const int x = o.x + o.margin + i * (o.buttonSize + o.spacing) + o.buttonSize / 2;
    const int y = o.y + o.margin + o.buttonSize / 2;
    LeftMouse(x, y, 1);
    LeftMouse(x, y, -1);
}

FreehandToolOptions ThreeTools(int x, int y)
{
    FreehandToolOptions o;
    o.buttonSize = 30;
    o.spacing = 4;
    o.margin = 2;
    o.x = x;
    o.y = y;
    o.buttonCount = 3;
    for (int i = 0; i < 3; ++i)
        o.groups[i] = 1;
    o.checked[0] = true;
    return o;
}

TEST(FreehandToolChooser, ARadioGroupKeepsOneCheckedAndTheClickCloses)
{
    CYJ_Freehand_MouseModeDialog::RegisterTemplate();
    FreehandToolOptions o = ThreeTools(200, 150);
    RECT shown{};
    RunWhenModal([&] {
        ::GetWindowRect(::GetActiveWindow(), &shown);
        ClickTool(o, 2);
    });
    CYJ_Freehand_MouseModeDialog chooser(nullptr, &o);
    EXPECT_EQ(o.x, 200 - (3 * 30 + 2 * 4 + 4) / 2);
    EXPECT_EQ(o.y, 150 - 34 / 2);
    EXPECT_EQ(shown.right - shown.left, 3 * 30 + 2 * 4 + 4);
    EXPECT_EQ(shown.bottom - shown.top, 34);
    EXPECT_EQ(std::vector<bool>(o.checked, o.checked + 3), (std::vector<bool>{false, false, true}));

    o = ThreeTools(200, 150);
    RunWhenModal([&] { ClickTool(o, 0); }); // the checked radio button stays checked
    CYJ_Freehand_MouseModeDialog again(nullptr, &o);
    EXPECT_EQ(std::vector<bool>(o.checked, o.checked + 3), (std::vector<bool>{true, false, false}));
}

// A right click on a button closes the chooser, which takes the buttons as
// they stand (a cancel behind it, had it stayed open, would keep the record
// as it was changed meanwhile).
TEST(FreehandToolChooser, ARightClickOnAButtonClosesItAsItStands)
{
    CYJ_Freehand_MouseModeDialog::RegisterTemplate();
    FreehandToolOptions o = ThreeTools(200, 150);
    RunWhenModal([&] {
        o.checked[1] = true;
        const int x = o.x + o.margin + 2 * (o.buttonSize + o.spacing) + o.buttonSize / 2;
        const int y = o.y + o.margin + o.buttonSize / 2;
        InjectMouseButton(MouseButton::Right, true, x, y);
        InjectMouseButton(MouseButton::Right, false, x, y);
        ::PostMessage(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
    });
    CYJ_Freehand_MouseModeDialog chooser(nullptr, &o);
    PumpMessages();
    EXPECT_EQ(std::vector<bool>(o.checked, o.checked + 3), (std::vector<bool>{true, false, false}));
}

// The tools' pictures fill their buttons whatever their size: the checked
// pen shows its pressed picture, the magnet its normal one.
TEST(FreehandToolChooser, TheToolPicturesAreStretchedOverTheirButtons)
{
    CYJ_Freehand_MouseModeDialog::RegisterTemplate();
    TempDir folder;
    const COLORREF pressed = RGB(0, 200, 0), normal = RGB(0, 0, 200);
    WriteBmp(folder / "pen_d.bmp", 3, 3, [&](int, int) { return static_cast<uint32_t>(pressed); });
    WriteBmp(folder / "magnet_u.bmp", 3, 3, [&](int, int) { return static_cast<uint32_t>(normal); });
    FreehandToolOptions o = ThreeTools(200, 150);
    o.pressedPictures[0] = folder / "pen_d.bmp";
    o.normalPictures[1] = folder / "magnet_u.bmp";
    COLORREF corners[2] = {};
    RunWhenModal([&] {
        for (int i = 0; i < 2; ++i)
            corners[i] = PixelAt(o.x + o.margin + i * (o.buttonSize + o.spacing) + o.buttonSize - 2,
                                 o.y + o.margin + o.buttonSize - 2);
        ClickTool(o, 0);
    });
    CYJ_Freehand_MouseModeDialog chooser(nullptr, &o);
    EXPECT_EQ(corners[0], pressed);
    EXPECT_EQ(corners[1], normal);
}

// Buttons without a group are independent checks: a click changes only its
// own button. The popup's ground between them is the options' colour.
TEST(FreehandToolChooser, UngroupedButtonsAreIndependentOnTheOptionsGround)
{
    CYJ_Freehand_MouseModeDialog::RegisterTemplate();
    FreehandToolOptions o = ThreeTools(200, 150);
    o.background = 0x404430;
    for (int i = 0; i < 3; ++i)
        o.groups[i] = 0;
    COLORREF gap = 0;
    RunWhenModal([&] {
        gap = PixelAt(o.x + o.margin + o.buttonSize + o.spacing / 2, o.y + o.margin + o.buttonSize / 2);
        ClickTool(o, 1);
    });
    CYJ_Freehand_MouseModeDialog chooser(nullptr, &o);
    EXPECT_EQ(std::vector<bool>(o.checked, o.checked + 3), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(gap, static_cast<COLORREF>(0x404430));
}

TEST(FreehandToolChooser, CountsAreClampedAndTheCornerStaysOnScreen)
{
    CYJ_Freehand_MouseModeDialog::RegisterTemplate();
    for (int count : {12, -3}) {
        FreehandToolOptions o = ThreeTools(5, 5);
        o.buttonCount = count;
        o.groups[9] = 0;
        RECT shown{};
        RunWhenModal([&] {
            HWND popup = ::GetActiveWindow();
            ::GetWindowRect(popup, &shown);
            if (o.buttonCount > 0)
                ClickTool(o, 9); // a button without group toggles
            else
                ::PostMessage(popup, WM_COMMAND, IDOK, 0);
        });
        CYJ_Freehand_MouseModeDialog chooser(nullptr, &o);
        EXPECT_EQ(o.x, 0);
        EXPECT_EQ(o.y, 0);
        if (count > 0) {
            EXPECT_EQ(o.buttonCount, 10);
            EXPECT_EQ(shown.right - shown.left, 10 * 30 + 9 * 4 + 4);
            EXPECT_TRUE(o.checked[9]);
        } else {
            EXPECT_EQ(o.buttonCount, 0);
            EXPECT_EQ(shown.right - shown.left, 34);
        }
    }
}

TEST_F(FreehandTest, TheToolButtonOpensTheChooserAndItsChoiceBecomesTheMouseMode)
{
    editor.toolButtonShown = true;
    editor.toolButtonRect = {0, 0, 12, 12};
    editor.valueKind = 3; // pen and magnet
    RunWhenModal([&] {
        HWND popup = ::GetActiveWindow();
        RECT r{};
        ::GetWindowRect(popup, &r);
        EXPECT_EQ(r.right - r.left, 2 * 30 + 4 + 4);
        LeftMouse(r.left + 2 + 34 + 15, r.top + 17, 1);
        LeftMouse(r.left + 2 + 34 + 15, r.top + 17, -1);
    });
    LeftMouse(kX + 5, kY + 5, 1);
    LeftMouse(kX + 5, kY + 5, -1);
    EXPECT_EQ(editor.mouseMode, kModeMagnet);
    editor.valueKind = 1; // no tools for this kind
    InjectMouseButton(MouseButton::Right, true, kX + 50, kY + 50);
    InjectMouseButton(MouseButton::Right, false, kX + 50, kY + 50);
    PumpMessages();
    EXPECT_EQ(editor.mouseMode, kModeMagnet);
}

TEST_F(FreehandTest, ThePositionLineIsRemovedByDrawingItOnceMoreInXor)
{
    editor.Invalidate(FALSE);
    editor.UpdateWindow();
    PumpMessages();
    const COLORREF before = PixelAt(kX + 50, kY + 30);
    editor.cursorLineX = 50;
    editor.EraseCursorLine(true); // over a picture without the line: it appears
    EXPECT_EQ(editor.cursorLineX, -1);
    EXPECT_EQ(PixelAt(kX + 50, kY + 30), before ^ 0xFFFFFF);
    editor.EraseCursorLine(true); // forgotten: nothing more is drawn
    EXPECT_EQ(PixelAt(kX + 50, kY + 30), before ^ 0xFFFFFF);
    editor.cursorLineX = 50;
    editor.EraseCursorLine(true);
    EXPECT_EQ(PixelAt(kX + 50, kY + 30), before);
}

// A derived editor whose first hit test takes every drag over.
class HookingEditor : public YJ_Freehand {
public:
    int freeDrags = 0, drags = 0;

protected:
    bool HookHit(POINT) override { return true; }
    bool HookDragFree(POINT) override { return ++freeDrags > 0; }
    bool HookDrag(POINT) override { return ++drags > 0; }
};

TEST_F(FreehandTest, ADerivedEditorsHookTakesTheDragAndTheBandCursorFollowsThePointer)
{
    editor.ShowWindow(SW_HIDE);
    HookingEditor hooked;
    ASSERT_TRUE(hooked.CreateEx(0, PlainWindowClass(), "", WS_CHILD | WS_VISIBLE, {0, 0, kWidth, kHeight}, &parent, 7));
    hooked.bands[YJ_Freehand::kLeft].size = 30;
    ASSERT_TRUE(hooked.Refresh(false));
    hooked.mouseMode = kModeHookBand;
    LeftMouse(kX + 100, kY + 50, 1);
    EXPECT_EQ(::GetCapture(), hooked.GetSafeHwnd());
    LeftMouse(kX + 120, kY + 60, 0);
    EXPECT_FALSE(hooked.bandCursorActive); // inside the plot
    LeftMouse(kX + 120, kY + 60, -1);
    EXPECT_EQ(hooked.freeDrags, 1);
    EXPECT_EQ(hooked.drags, 0);
    LeftMouse(kX + 10, kY + 60, 0);
    EXPECT_TRUE(hooked.bandCursorActive); // over the left band
    hooked.DestroyWindow();
}

TEST_F(FreehandTest, AZoomRectangleCapturesThePointerAndDrawsItsBand)
{
    editor.mouseMode = kModeZoomRect;
    LeftMouse(kX + 50, kY + 40, 1);
    EXPECT_EQ(::GetCapture(), editor.GetSafeHwnd()); // the drag follows the pointer out of the window
    LeftMouse(kX + 150, kY + 120, 0);
    PumpMessages();
    EXPECT_GT(CountColor({kX + 48, kY + 38, kX + 152, kY + 122}, RGB(255, 255, 255)), 50); // the hatched frame
    LeftMouse(kX + 150, kY + 120, -1);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(FreehandTest, LineCurvesHaveNoOuterPenAndTheCaptionStacksItsLinesUpward)
{
    editor.yScale = 0;
    std::vector<float> level(static_cast<size_t>(editor.columnCount), -60.0f);
    editor.ExchangeCurveData(0, 2, level.data(), editor.columnCount);
    auto lowestRow = [&](const char* caption) {
        editor.caption = caption;
        editor.captionColour = RGB(0, 255, 0);
        editor.Invalidate(FALSE);
        editor.UpdateWindow();
        PumpMessages();
        int lowest = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < 60; ++x)
                if (const COLORREF c = PixelAt(kX + x, kY + y); GetGValue(c) > 120 && GetRValue(c) < 60)
                    lowest = y; // glyph edges are smoothed: greenish is enough
        return lowest;
    };
    const int row = static_cast<int>(RowOf(-60.0f));
    EXPECT_EQ(PixelAt(kX + 150, kY + row), kCurve);
    EXPECT_EQ(PixelAt(kX + 150, kY + row - 1), kBack); // one pixel wide, no outer pen
    editor.curves[0].style = 2;
    editor.curves[0].outerColour = RGB(0, 0, 255);
    editor.Invalidate(FALSE);
    editor.UpdateWindow();
    PumpMessages();
    EXPECT_EQ(PixelAt(kX + 150, kY + row), kCurve);
    EXPECT_EQ(PixelAt(kX + 150, kY + row - 1), RGB(0, 0, 255)); // the wide outer line beneath

    const int single = lowestRow("X");
    ASSERT_GT(single, 0);
    EXPECT_EQ(lowestRow("X\nX"), single - 1); // each further line one pixel closer
}

TEST_F(FreehandTest, ASkinPicturesRectangleIsStretchedBehindTheCurves)
{
    // A 40 x 20 skin: the left half blue, the right half green; the editor
    // takes its right half and stretches it over the whole window.
    HDC screen = ::GetDC(nullptr);
    HBITMAP skin = CreateCompatibleBitmap(screen, 40, 20);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, skin);
    RECT left{0, 0, 20, 20}, right{20, 0, 40, 20};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200)), green = CreateSolidBrush(RGB(0, 200, 0));
    ::FillRect(dc, &left, blue);
    ::FillRect(dc, &right, green);
    SelectObject(dc, old);
    DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    DeleteObject(blue);
    DeleteObject(green);
    editor.SetBackground(kBack, skin, 20, 0, 40, 20);
    DeleteObject(skin);    // the editor keeps its own copy
    editor.active = false; // only the background
    editor.Invalidate(FALSE);
    editor.UpdateWindow();
    PumpMessages();
    EXPECT_EQ(PixelAt(kX + 5, kY + 5), RGB(0, 200, 0));
    EXPECT_EQ(PixelAt(kX + kWidth - 5, kY + kHeight - 5), RGB(0, 200, 0));
}

} // namespace

// An editor that records what its hooks were asked, taking the drags that
// `hit` names.
class RecordingHooksEditor : public YJ_Freehand {
public:
    enum Hit { kNone, kFirst, kSecond } hit = kNone;
    std::vector<std::string> calls;

protected:
    bool HookHit(POINT) override { return Record("hit", hit == kFirst); }
    bool HookHitMode(POINT, int) override { return Record("hitMode", false); }
    bool HookHitSecond(POINT) override { return Record("hitSecond", hit == kSecond); }
    bool HookDragFree(POINT) override { return Record("dragFree", true); }
    bool HookDrag(POINT) override { return Record("drag", true); }
    bool HookDragSecond(POINT) override { return Record("dragSecond", true); }
    bool HookClick(POINT) override { return Record("click", true); }
    bool HookBandStart(POINT) override { return Record("bandStart", true); }
    bool HookBandMove(POINT) override { return Record("bandMove", true); }
    bool HookBandEnd() override { return Record("bandEnd", true); }
    bool HookSecondEnd() override { return Record("secondEnd", true); }

private:
    bool Record(const char* what, bool result)
    {
        if (calls.empty() || calls.back() != what)
            calls.emplace_back(what);
        return result;
    }
};

// A press, a drag and the release in each mouse mode: which hooks run and
// what the owner hears on the release.
TEST_F(FreehandTest, TheReleaseOfEachToolsDragTellsTheOwnerWhatChanged)
{
    editor.ShowWindow(SW_HIDE);
    const LPARAM refresh = MAKELPARAM(kFreehandRefresh, 0);
    struct Case {
        int mode;
        RecordingHooksEditor::Hit hit;
        std::vector<std::string> calls;
        std::vector<LPARAM> onRelease;
    };
    const Case cases[] = {
        {kModeHookBand, RecordingHooksEditor::kNone, {"hitMode", "hit"}, {refresh}},
        {kModeHookBand, RecordingHooksEditor::kFirst, {"hitMode", "hit", "dragFree"}, {refresh}},
        {kModeHookBandReport,
         RecordingHooksEditor::kNone,
         {"hitMode", "hit", "bandStart", "bandMove", "bandEnd"},
         {refresh}},
        {kModeHookBandReport, RecordingHooksEditor::kFirst, {"hitMode", "hit", "dragFree"}, {refresh}},
        {kModeHookTwoHits,
         RecordingHooksEditor::kSecond,
         {"hitMode", "hitSecond", "dragSecond", "secondEnd"},
         {refresh}},
        {kModeHookClick, RecordingHooksEditor::kNone, {"click"}, {}},
        {kModeZoomRect, RecordingHooksEditor::kNone, {}, {refresh, refresh, kFreehandViewChanged}},
        {kModePan, RecordingHooksEditor::kNone, {}, {kFreehandViewChanged}},
        {kModePen, RecordingHooksEditor::kNone, {}, {kFreehandStrokeDone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " hit " << c.hit);
        RecordingHooksEditor hooked;
        ASSERT_TRUE(
            hooked.CreateEx(0, PlainWindowClass(), "", WS_CHILD | WS_VISIBLE, {0, 0, kWidth, kHeight}, &parent, 7));
        hooked.SetRanges(nullptr, 0, 0.0f, 1000.0f, 0.0f, 100.0f);
        ASSERT_TRUE(hooked.Refresh(false));
        hooked.SetViewRange(0, 200.0f, 400.0f, false, false);
        hooked.mouseMode = c.mode;
        hooked.hit = c.hit;
        PumpMessages();
        parent.messages.clear();
        LeftMouse(kX + 100, kY + 50, 1);
        LeftMouse(kX + 160, kY + 90, 0);
        PumpMessages();
        parent.messages.clear();
        LeftMouse(kX + 160, kY + 90, -1);
        std::vector<LPARAM> heard;
        for (const ParentMessage& m : parent.messages)
            if (m.message == kFreehandNotifyMessage)
                heard.push_back(m.lParam);
        parent.messages.clear();
        EXPECT_EQ(hooked.calls, c.calls);
        EXPECT_EQ(heard, c.onRelease);
        EXPECT_FALSE(hooked.dragging);
        EXPECT_EQ(hooked.bandAnchor.x, c.mode == kModePan ? 100 : -1);
        if (c.mode == kModePan) { // dragged 60 columns to the right: the view moves 60 columns left
            const float moved = 200.0f * 60.0f / static_cast<float>(hooked.plotRect.right - hooked.plotRect.left);
            EXPECT_NEAR(hooked.viewMin[0], 200.0f - moved, 1e-3);
            EXPECT_NEAR(hooked.viewMax[0], 400.0f - moved, 1e-3);
        }
        hooked.DestroyWindow();
        PumpMessages();
    }
}

// The wheel with Alt scrolls the other axis (the y axis the other way
// round), with Shift it zooms the y axis about the value under the pointer.
TEST_F(FreehandTest, AltScrollsTheOtherAxisAndShiftZoomsTheYAxis)
{
    editor.wheelEnabled = true;
    editor.SetViewRange(1, -80.0f, -40.0f, false, false);
    InjectMouseMove(kX + 100, kY + editor.plotRect.bottom / 4);
    PumpMessages();
    InjectKey(VK_MENU, true);
    editor.SendMessage(kFreehandWheelMessage, static_cast<WPARAM>(-120), 0);
    InjectKey(VK_MENU, false);
    EXPECT_EQ(editor.viewMin[1], -120.0f);
    EXPECT_EQ(editor.viewMax[1], -80.0f);
    EXPECT_EQ(editor.viewMin[0], 0.0f);
    EXPECT_EQ(editor.viewMax[0], 22050.0f);
    const float anchor = -120.0f + 40.0f * 0.75f;
    InjectKey(VK_SHIFT, true);
    editor.SendMessage(kFreehandWheelMessage, static_cast<WPARAM>(-60), 0); // half a notch: 1.5 times the range
    InjectKey(VK_SHIFT, false);
    PumpMessages();
    EXPECT_NEAR(editor.viewMax[1] - editor.viewMin[1], 60.0f, 1e-3);
    EXPECT_NEAR(editor.viewMin[1], anchor - 45.0f, 0.5f);
    EXPECT_EQ(editor.viewMax[0], 22050.0f);
}

// Over the tool button and in the hook modes 3 and 7 the pointer is the
// program's hand; a disabled editor and kind 4 show the arrow.
TEST_F(FreehandTest, TheCursorOfAToolComesFromTheProgramsCursors)
{
    HCURSOR hand = LoadCursor(nullptr, MAKEINTRESOURCE(1030)), arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(hand, nullptr);
    editor.toolButtonRect = {0, 0, 12, 12};
    SetCursor(arrow);
    LeftMouse(kX + 5, kY + 5, 0);
    EXPECT_EQ(GetCursor(), hand);
    auto cursorFor = [&](int mode, bool enabled) {
        editor.mouseMode = mode;
        editor.enabled = enabled;
        SetCursor(nullptr);
        editor.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(editor.GetSafeHwnd()),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    editor.valueKind = 1;
    EXPECT_EQ(cursorFor(kModeHookTwoHits, true), hand);
    EXPECT_EQ(cursorFor(kModeHookBand, true), arrow);
    EXPECT_EQ(cursorFor(kModeHookTwoHits, false), arrow);
    editor.valueKind = 3; // the numeric grid always asks for kind 0
    EXPECT_NE(cursorFor(kModeHookTwoHits, true), hand);
}

// On a note axis a tick off the scale moves to the nearer scale note; one
// halfway between two is left out (C major, ticks two semitones apart from
// A: A, B, C sharp between C and D, D sharp between D and E, F, G).
TEST_F(FreehandTest, NoteTicksOffTheScaleMoveToTheNearerNoteOrAreLeftOut)
{
    editor.bands[YJ_Freehand::kLeft].size = 30; // the note names
    ASSERT_TRUE(editor.Refresh(false));
    editor.SetRanges(nullptr, 0, 0.0f, 100.0f, 0.0f, 12.0f);
    editor.valueKind = 2;
    editor.yScale = 0;
    editor.scaleMask = 0x0AB5;
    editor.gridStep[0] = 0.0f;
    editor.gridStep[1] = 2.0f;
    PaintGridOnly(true);
    auto lineAt = [&](float semitone) { return PixelAt(kX + 100, kY + static_cast<int>(RowOf(semitone))) == kGrid; };
    for (float drawn : {2.0f, 8.0f, 10.0f})
        EXPECT_TRUE(lineAt(drawn)) << drawn;
    for (float skipped : {3.0f, 4.0f, 5.0f, 6.0f, 7.0f})
        EXPECT_FALSE(lineAt(skipped)) << skipped;
    if (const char* folder = std::getenv("TEV_SCREENSHOTS"))
        WriteScreenPng((std::string(folder) + "/freehand-note-axis.png").c_str(), {kX, kY, kX + kWidth, kY + kHeight});
    // Without C the tick at 4 (C sharp) lies nearer to D (5) than to B: it moves there.
    editor.scaleMask = 0x0AB4;
    PaintGridOnly(true);
    EXPECT_TRUE(lineAt(5.0f));
}

// On a logarithmic x axis the octaves start at the zoomed step, and the
// ticks below 0 keep that step.
TEST_F(FreehandTest, BelowZeroALogarithmicAxisKeepsTheZoomedStep)
{
    editor.SetRanges(nullptr, 0, -1000.0f, 1000.0f, -140.0f, -20.0f);
    std::vector<float> data(2001, -60.0f);
    editor.ExchangeCurveData(0, 2, data.data(), 2001);
    editor.SetViewRange(0, -500.0f, 500.0f, false, false); // zoom 2: step 200, zoomed 400
    editor.xScale = 1;
    PaintGridOnly();
    const float perIndex = static_cast<float>(editor.columnCount - 1) / 1000.0f;
    auto column = [&](float v) { return static_cast<int>((v + 1000.0f - 500.0f) * perIndex + 0.5f); };
    EXPECT_EQ(PixelAt(kX + column(-400.0f), kY + 80), kGrid);
    EXPECT_NE(PixelAt(kX + column(-200.0f), kY + 80), kGrid);
}

// The x grid follows the data's index grid: with 11 entries over 0 to
// 22050 the tick at 12500 lies on entry 5's column.
TEST_F(FreehandTest, TheXGridLinesLieOnTheColumnsOfTheDataEntries)
{
    std::vector<float> data(11, -60.0f);
    editor.ExchangeCurveData(0, 2, data.data(), 11);
    PaintGridOnly();
    const float perEntry = static_cast<float>(editor.columnCount - 1) / 10.0f;
    EXPECT_EQ(PixelAt(kX + static_cast<int>(5 * perEntry + 0.5f), kY + 80), kGrid);
    EXPECT_NE(PixelAt(kX + static_cast<int>(12500.0f / 22050.0f * (editor.columnCount - 1) + 0.5f), kY + 80), kGrid);
}

// Bars-and-beats labels: at tempo 0 every tick reads "1.1", so two ticks'
// labels are drawn alike (numbers would differ).
TEST_F(FreehandTest, BarsAndBeatsLabelTheXTicks)
{
    editor.bands[YJ_Freehand::kBottom].size = 16;
    ASSERT_TRUE(editor.Refresh(false));
    std::vector<float> data(22051, -60.0f);
    editor.ExchangeCurveData(0, 2, data.data(), 22051);
    editor.xScale = 2;
    PaintGridOnly();
    auto column = [&](float v) { return static_cast<int>(v * (editor.columnCount - 1) / 22050.0f + 0.5f); };
    const RECT& band = editor.bands[YJ_Freehand::kBottom].rect;
    int inked = 0, differing = 0;
    for (int dx = -15; dx <= 15; ++dx)
        for (int y = band.top; y < band.bottom; ++y) {
            const COLORREF a = PixelAt(kX + column(5000.0f) + dx, kY + y);
            inked += a != kBack;
            differing += a != PixelAt(kX + column(10000.0f) + dx, kY + y);
        }
    EXPECT_GT(inked, 10);
    EXPECT_EQ(differing, 0);
}

// The magnet on the numeric grid rounds the row to the y step at the press
// and to the step less 0.8 as the stroke goes on.
TEST_F(FreehandTest, TheMagnetOnTheNumericGridRoundsTheRow)
{
    editor.mouseMode = kModeMagnet;
    editor.smoothStrokes = false;
    editor.automaticStep[1] = false; // painting keeps the step
    editor.gridStep[1] = 10.0f;
    LeftMouse(kX + 50, kY + 47, 1);
    LeftMouse(kX + 60, kY + 63, 0);
    LeftMouse(kX + 60, kY + 63, -1);
    EXPECT_EQ(Columns()[50].value, 50.0f);
    EXPECT_EQ(Columns()[60].value, 64.0f); // 7 x 9.2
}

// Exactly halfway between two scale notes the magnet goes up.
TEST_F(FreehandTest, TheMagnetGoesUpFromExactlyHalfway)
{
    editor.SetRanges(nullptr, 0, 0.0f, 100.0f, 0.0f, static_cast<float>(editor.plotRect.bottom));
    editor.valueKind = 2;
    editor.scaleMask = 0x0AB5;               // A (0) and B (2) in, A sharp (1) out
    POINT p{10, editor.plotRect.bottom - 1}; // the value 1
    editor.SnapToScale(p);
    EXPECT_EQ(p.y, editor.plotRect.bottom - 2);
}

// Code 34 loads like code 2; another code only raises the curve count. A
// curve's scale applies to the values it loads.
TEST_F(FreehandTest, CodeThirtyFourLoadsAndOtherCodesOnlyCountTheCurve)
{
    editor.yScale = 0;
    const int n = editor.columnCount;
    std::vector<float> data(static_cast<size_t>(n), -60.0f);
    editor.curves[1].scale = 2.0f;
    editor.ExchangeCurveData(1, 34, data.data(), n);
    EXPECT_EQ(editor.curveCount, 2);
    EXPECT_NEAR(editor.curves[1].columns.Data()[n / 2].value, RowOf(-120.0f), 1e-3);
    std::vector<float> other(static_cast<size_t>(n), -30.0f);
    editor.ExchangeCurveData(2, 3, other.data(), n);
    EXPECT_EQ(editor.curveCount, 3);
    EXPECT_EQ(editor.curves[2].columns.Data()[n / 2].value, 0.0f);
    EXPECT_EQ(other[n / 2], -30.0f);
}
