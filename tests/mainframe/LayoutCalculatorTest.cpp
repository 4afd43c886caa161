// The shipped layouts calculated on real windows of the window layer: the
// rectangles per screen size and on two monitors, alternates for hidden
// references, screen-size variants, and rules that form a cycle.
#include "LayoutFixture.h"

#include "mainframe/LayoutCalculator.h"

#include <gtest/gtest.h>

namespace {

struct Screen {
    const char* name;
    std::vector<DisplayMonitor> monitors;
    RECT frameStart; // where the main frame stands before the layout moves it
};

struct Expected {
    RECT frame, video, explorer, client;
};

class LayoutCalculatorTest : public LayoutTest {
protected:
    // The main frame and the edit screen's windows, docked into it.
    void MakeEditWindows(const RECT& frameStart)
    {
        frame = Add("MainFrame", LAYOUT_WINDOW_VISIBLE_MAINFRAME, WS_POPUP | WS_VISIBLE, frameStart);
        HWND parent = frame->GetSafeHwnd();
        video = Add("Graphics", LAYOUT_WINDOW_VISIBLE_VIDEO, WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, parent);
        explorer = Add("Media Pool", LAYOUT_WINDOW_VISIBLE_EXPLORER, WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, parent);
        client = Add("MDIClient", LAYOUT_WINDOW_VISIBLE_MDICLIENT, WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, parent);
        // Two open projects: their arrangers live in the client.
        for (auto*& arranger : arrangers)
            arranger = Add("Arranger", LAYOUT_WINDOW_VISIBLE_PROJECT, WS_CHILD | WS_VISIBLE, {0, 0, 50, 50},
                           client->GetSafeHwnd());
    }
    static RECT ScreenRectOf(CWnd* w)
    {
        RECT r{};
        ::GetWindowRect(w->GetSafeHwnd(), &r);
        return r;
    }
    void ExpectRects(const Expected& e)
    {
        EXPECT_TRUE(SameRect(ScreenRectOf(frame), e.frame)) << Text(ScreenRectOf(frame));
        EXPECT_TRUE(SameRect(ScreenRectOf(video), e.video)) << Text(ScreenRectOf(video));
        EXPECT_TRUE(SameRect(ScreenRectOf(explorer), e.explorer)) << Text(ScreenRectOf(explorer));
        EXPECT_TRUE(SameRect(ScreenRectOf(client), e.client)) << Text(ScreenRectOf(client));
        // Each fills the client inside its border.
        const RECT inside{e.client.left + 2, e.client.top + 2, e.client.right - 2, e.client.bottom - 2};
        for (CWnd* arranger : arrangers)
            EXPECT_TRUE(SameRect(ScreenRectOf(arranger), inside)) << Text(ScreenRectOf(arranger));
    }
    static std::string Text(const RECT& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    CTestLayoutWnd<>* frame = nullptr;
    CTestLayoutWnd<>* video = nullptr;
    CTestLayoutWnd<>* explorer = nullptr;
    CTestLayoutWnd<>* client = nullptr;
    CTestLayoutWnd<>* arrangers[2] = {};
};

DisplayMonitor WithPanel(RECT monitor)
{
    return DisplayMonitor{monitor, RECT{monitor.left, monitor.top, monitor.right, monitor.bottom - 40}};
}

} // namespace

TEST_F(LayoutCalculatorTest, TheEditLayoutPlacesItsWindowsPerScreenSizeAndMonitor)
{
    struct Case {
        Screen screen;
        Expected expected;
    };
    const Case cases[] = {
        {{"800x600", {WithPanel({0, 0, 800, 600})}, {10, 10, 300, 300}},
         {{0, 0, 800, 560}, {496, 64, 792, 286}, {8, 64, 488, 286}, {8, 294, 792, 528}}},
        {{"1280x1024", {WithPanel({0, 0, 1280, 1024})}, {10, 10, 300, 300}},
         {{0, 0, 1280, 984}, {740, 64, 1272, 463}, {8, 64, 732, 463}, {8, 471, 1272, 952}}},
        {{"1920x1080", {WithPanel({0, 0, 1920, 1080})}, {10, 10, 300, 300}},
         {{0, 0, 1920, 1040}, {1352, 64, 1912, 484}, {8, 64, 1344, 484}, {8, 492, 1912, 1008}}},
        // The frame starts on the second monitor: the layout keeps it there,
        // with the rules of that monitor's width.
        {{"two monitors", {WithPanel({0, 0, 1280, 1024}), WithPanel({1280, 0, 3200, 1080})}, {1500, 10, 1800, 300}},
         {{1280, 0, 3200, 1040}, {2632, 64, 3192, 484}, {1288, 64, 2624, 484}, {1288, 492, 3192, 1008}}},
    };
    WriteShippedDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.name);
        SetDisplayMonitors(c.screen.monitors);
        CLayoutWndManager& m = Load(LAYOUT_NUM_EDIT);
        MakeEditWindows(c.screen.frameStart);
        m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
        ExpectRects(c.expected);
        windows.clear();
        manager.reset();
    }
}

TEST_F(LayoutCalculatorTest, TheRecordLayoutPutsTheProjectSelectorBelowTheImportWindow)
{
    struct Case {
        Screen screen;
        RECT import, selector;
    };
    const Case cases[] = {
        {{"800x600", {WithPanel({0, 0, 800, 600})}, {10, 10, 300, 300}}, {8, 64, 488, 190}, {8, 198, 488, 286}},
        {{"1280x1024", {WithPanel({0, 0, 1280, 1024})}, {10, 10, 300, 300}}, {8, 64, 732, 254}, {8, 262, 732, 463}},
        {{"1920x1080", {WithPanel({0, 0, 1920, 1080})}, {10, 10, 300, 300}}, {8, 64, 1344, 264}, {8, 272, 1344, 484}},
    };
    WriteShippedDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.name);
        SetDisplayMonitors(c.screen.monitors);
        CLayoutWndManager& m = Load(LAYOUT_NUM_IMPORT);
        EXPECT_TRUE(m.GetVisibleWindows() & LAYOUT_WINDOW_VISIBLE_VIP_SELECT);
        MakeEditWindows(c.screen.frameStart);
        HWND parent = frame->GetSafeHwnd();
        CWnd* import = Add("Import", LAYOUT_WINDOW_VISIBLE_IMPORT, WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, parent);
        CWnd* selector = Add("VipSelector", LAYOUT_WINDOW_VISIBLE_VIP_SELECT, WS_CHILD | WS_VISIBLE, {0, 0, 50, 50},
                             parent);
        m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
        EXPECT_TRUE(SameRect(ScreenRectOf(import), c.import)) << Text(ScreenRectOf(import));
        EXPECT_TRUE(SameRect(ScreenRectOf(selector), c.selector)) << Text(ScreenRectOf(selector));
        EXPECT_TRUE(IsWindowVisible(selector->GetSafeHwnd()));
        windows.clear();
        manager.reset();
    }
}

TEST_F(LayoutCalculatorTest, AHiddenReferenceGivesWayToTheAlternateRule)
{
    WriteShippedDefaults();
    SetDisplayMonitors({WithPanel({0, 0, 1280, 1024})});
    CLayoutWndManager& m = Load(LAYOUT_NUM_EDIT);
    MakeEditWindows({10, 10, 300, 300});
    m.ToggleLayoutWindows(LAYOUT_WINDOW_VISIBLE_VIDEO);
    EXPECT_FALSE(IsWindowVisible(video->GetSafeHwnd()));
    // The media pool now reaches the frame's right edge.
    EXPECT_TRUE(SameRect(ScreenRectOf(explorer), RECT{8, 64, 1272, 463})) << Text(ScreenRectOf(explorer));
    // The platform cannot show a window its layout hides.
    video->ShowWindow(SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(video->GetSafeHwnd()));
}

TEST_F(LayoutCalculatorTest, CalculationFlagsPlaceTheMainFrameAloneOrEverythingElse)
{
    WriteShippedDefaults();
    SetDisplayMonitors({WithPanel({0, 0, 1280, 1024})});
    CLayoutWndManager& m = Load(LAYOUT_NUM_EDIT);
    MakeEditWindows({10, 10, 300, 300});
    LayoutRectMap only;
    const DWORD code = m.GetActiveLayout()->Calculate(&only, LAYOUT_CALC_MAINFRAME_ONLY, nullptr, 0);
    EXPECT_EQ(code & (LAYOUT_RESULT_RULES_RAN | LAYOUT_RESULT_FINISHED),
              LAYOUT_RESULT_RULES_RAN | LAYOUT_RESULT_FINISHED);
    EXPECT_EQ((code >> 16) & 0xFF, 1u); // finished normally, in one pass without size checks
    ASSERT_EQ(only.size(), 1u);
    EXPECT_TRUE(SameRect(only[LAYOUT_WINDOW_VISIBLE_MAINFRAME], RECT{0, 0, 1280, 984}));
    LayoutRectMap others;
    m.GetActiveLayout()->Calculate(&others, LAYOUT_CALC_NOT_MAINFRAME, nullptr, 0);
    EXPECT_EQ(others.count(LAYOUT_WINDOW_VISIBLE_MAINFRAME), 0u);
    EXPECT_EQ(others.count(LAYOUT_WINDOW_VISIBLE_VIDEO), 1u);
    // Without a mode there is no calculator.
    m.GetActiveLayout()->SetOptions(0);
    EXPECT_EQ(m.GetActiveLayout()->Calculate(&others, 0, nullptr, 0), 0u);
}

TEST_F(LayoutCalculatorTest, RulesThatFormACycleAreRefusedAndTheRestStillPlaced)
{
    WriteDefaults(R"([LAYOUT]
count=1
0=Loop
[LAYOUT:LOOP]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO|LAYOUT_WINDOW_VISIBLE_EXPLORER
options=LAYOUT_OPT_EMBEDDED
number=LAYOUT_NUM_EDIT
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_MAINFRAME]
align000=0, ZQGUI_LEFT, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_BOTTOM, ZQGUI_SIZEX|ZQGUI_SIZEY, 0, 0, 0, 0, 0, 0
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_VIDEO]
align000=LAYOUT_WINDOW_VISIBLE_EXPLORER, ZQGUI_RIGHT, ZQGUI_TOP, 0, 0, 0, -10, 0, 0, 0, 0, 0
align001=LAYOUT_WINDOW_VISIBLE_VIDEO, ZQGUI_LEFT, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_EXPLORER]
align000=LAYOUT_WINDOW_VISIBLE_MAINFRAME, ZQGUI_LEFT, ZQGUI_TOP, 0, 0, 0, -20, -30, 0, 0, 0, 0
align001=LAYOUT_WINDOW_VISIBLE_VIDEO, 0, ZQGUI_BOTTOM, 0, 0, 0, 0, 0, 0, 0, 0, 0
)");
    SetDisplayMonitors({WithPanel({0, 0, 1280, 1024})});
    CLayoutWndManager& m = Load(LAYOUT_NUM_EDIT);
    MakeEditWindows({10, 10, 300, 300});
    CLayout* layout = m.GetActiveLayout();
    ASSERT_NE(layout, nullptr);
    // The video was read first: its rule on the media pool stands, the
    // media pool's rule back on the video closes the cycle, and the
    // video's rule on itself is one.
    EXPECT_FALSE(layout->IsRuleRefused(LAYOUT_WINDOW_VISIBLE_VIDEO, 0));
    EXPECT_TRUE(layout->IsRuleRefused(LAYOUT_WINDOW_VISIBLE_VIDEO, 1));
    EXPECT_TRUE(layout->IsRuleRefused(LAYOUT_WINDOW_VISIBLE_EXPLORER, 1));
    EXPECT_TRUE(layout->Dependencies().DependsOn(LAYOUT_WINDOW_VISIBLE_VIDEO, LAYOUT_WINDOW_VISIBLE_EXPLORER));
    EXPECT_FALSE(layout->Dependencies().DependsOn(LAYOUT_WINDOW_VISIBLE_EXPLORER, LAYOUT_WINDOW_VISIBLE_VIDEO));

    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    EXPECT_TRUE(SameRect(ScreenRectOf(explorer), RECT{20, 30, 70, 80})) << Text(ScreenRectOf(explorer));
    EXPECT_TRUE(SameRect(ScreenRectOf(video), RECT{80, 30, 130, 80})) << Text(ScreenRectOf(video));
    // The sorted order puts every window after the windows it depends on.
    CEmbeddedLayoutCalculator calculator(layout);
    std::vector<_tLayoutWindowInfo> order = calculator.CollectSortedInfos();
    const auto at = [&order](_tLayoutWndID id) {
        return std::find_if(order.begin(), order.end(), [id](const auto& i) { return i.wndID == id; }) - order.begin();
    };
    EXPECT_LT(at(LAYOUT_WINDOW_VISIBLE_MAINFRAME), at(LAYOUT_WINDOW_VISIBLE_EXPLORER));
    EXPECT_LT(at(LAYOUT_WINDOW_VISIBLE_EXPLORER), at(LAYOUT_WINDOW_VISIBLE_VIDEO));
}

TEST_F(LayoutCalculatorTest, SizeChecksAskForTheFreeVariantOrTakeTheSmallestLinkedRectangle)
{
    WriteDefaults(R"([LAYOUT]
count=3
0=Tight
1=Wide
2=Tall
[LAYOUT:TIGHT]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO
options=LAYOUT_OPT_EMBEDDED|LAYOUT_OPT_CHECK_WINDOW_SIZES|LAYOUT_OPT_FORCE_FREE
number=LAYOUT_NUM_EDIT
[LAYOUT:WIDE]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO
options=LAYOUT_OPT_EMBEDDED
number=LAYOUT_NUM_BURN
[LAYOUT:TALL]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO
options=LAYOUT_OPT_EMBEDDED
number=LAYOUT_NUM_IMPORT
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_MAINFRAME]
align000=0, ZQGUI_LEFT, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_BOTTOM, ZQGUI_SIZEX|ZQGUI_SIZEY, 0, 0, 0, 0, 0, 0
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_VIDEO]
flags=LAYOUT_WND_FLAG_LINK_SIZE_SAME_TYPE
minSize=200, 150
align000=LAYOUT_WINDOW_VISIBLE_MAINFRAME, ZQGUI_LEFT, ZQGUI_TOP, ZQGUI_LEFT, ZQGUI_TOP, ZQGUI_SIZEX|ZQGUI_SIZEY, -10, -10, -110, -310, 0, 0
)");
    tev::test::WriteFileText(ProgramIni(),
                             "[LAYOUT:WIDE:LAYOUT_WINDOW_VISIBLE_VIDEO]\nposition=0, 0, 300, 100\n"
                             "[LAYOUT:TALL:LAYOUT_WINDOW_VISIBLE_VIDEO]\nposition=0, 0, 200, 200\n");
    SetDisplayMonitors({WithPanel({0, 0, 1280, 1024})});
    CLayoutWndManager& m = Load(LAYOUT_NUM_EDIT);
    MakeEditWindows({10, 10, 300, 300});
    CLayout* tight = m.GetActiveLayout();
    // 100 x 300 is narrower than the 200 x 150 minimum, though tall enough.
    LayoutRectMap result;
    DWORD code = tight->Calculate(&result, LAYOUT_CALC_MAY_FORCE_FREE | LAYOUT_CALC_NOT_MAINFRAME, nullptr, 0);
    EXPECT_EQ((code >> 16) & 0xFF, 2u);
    EXPECT_TRUE(code & LAYOUT_RESULT_FINISHED);
    // Without leave to ask for the free variant the corrections run; the
    // linked layouts give the one rectangle smaller in both directions.
    CEmbeddedLayoutCalculator calculator(tight);
    LayoutRectMap linked{{LAYOUT_WINDOW_VISIBLE_VIDEO, RECT{0, 0, 400, 400}}};
    EXPECT_EQ(calculator.RunPhase(LAYOUT_PHASE_LINKED_SMALLER, linked, nullptr), LAYOUT_PHASE_DEFAULTS);
    EXPECT_TRUE(SameRect(linked[LAYOUT_WINDOW_VISIBLE_VIDEO], RECT{0, 0, 300, 100}))
        << Text(linked[LAYOUT_WINDOW_VISIBLE_VIDEO]);
    EXPECT_EQ(NextLayoutPhase(LAYOUT_PHASE_OWN_RECTS), LAYOUT_PHASE_PREVIOUS);
    EXPECT_EQ(NextLayoutPhase(0x990000), LAYOUT_PHASE_OWN_RECTS);
}

TEST_F(LayoutCalculatorTest, TheRequiredRectangleHoldsTheWindowsAtTheirMinimumSizes)
{
    WriteShippedDefaults();
    SetDisplayMonitors({WithPanel({0, 0, 1280, 1024})});
    CLayoutWndManager& m = Load(LAYOUT_NUM_EDIT);
    MakeEditWindows({10, 10, 300, 300});
    // The frame at its 640 x 480 minimum from (10, 10): the video monitor keeps
    // its 160-pixel width at 540 pixels left of the frame's right edge (it may
    // not size towards a frame nothing places), the media pool stretches from
    // the frame's left edge to 8 pixels before it; the MDI client has no
    // minimum size and does not count.
    const RECT required = m.GetActiveLayout()->GetRequiredRect();
    EXPECT_TRUE(SameRect(required, RECT{18, 74, 270, 473})) << Text(required);
    m.GetActiveLayout()->SetOptions(0);
    EXPECT_TRUE(IsRectZero(m.GetActiveLayout()->GetRequiredRect()));
}

TEST_F(LayoutCalculatorTest, TheRequiredRectangleKeepsAWindowsAspectRatio)
{
    WriteDefaults(R"([LAYOUT]
count=1
0=Aspect
[LAYOUT:ASPECT]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO
options=LAYOUT_OPT_EMBEDDED
number=LAYOUT_NUM_EDIT
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_VIDEO]
minSize=200, 100
aspectRatio=1:1
align000=LAYOUT_WINDOW_VISIBLE_MAINFRAME, ZQGUI_LEFT, ZQGUI_TOP, 0, 0, 0, -10, -20, 0, 0, 0, 0
)");
    SetDisplayMonitors({WithPanel({0, 0, 1280, 1024})});
    CLayoutWndManager& m = Load(LAYOUT_NUM_EDIT);
    MakeEditWindows({10, 10, 300, 300});
    // The video's 200 x 100 minimum at its 1:1 aspect is 100 x 100, placed
    // 10 and 20 pixels in from the frame's corner.
    const RECT required = m.GetActiveLayout()->GetRequiredRect();
    EXPECT_TRUE(SameRect(required, RECT{20, 30, 120, 130})) << Text(required);

    // A framed monitor keeps the aspect in its client area, which takes the
    // minimum size's height; the frame comes around it.
    HWND hwnd = video->GetSafeHwnd();
    ::SetWindowLongPtr(hwnd, GWL_STYLE, ::GetWindowLongPtr(hwnd, GWL_STYLE) | WS_CAPTION | WS_THICKFRAME);
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT window{}, inside = video->ClientOnScreen();
    ::GetWindowRect(hwnd, &window);
    const int frameWidth = (window.right - window.left) - (inside.right - inside.left);
    const int frameHeight = (window.bottom - window.top) - (inside.bottom - inside.top);
    ASSERT_GT(frameHeight, frameWidth) << "a caption above the client area";
    const RECT framed = m.GetActiveLayout()->GetRequiredRect();
    EXPECT_EQ(framed.bottom - framed.top - frameHeight, 100) << Text(framed);
    EXPECT_EQ(framed.right - framed.left - frameWidth, 100) << Text(framed);
}
