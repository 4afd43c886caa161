// The screen as a list of monitors with work areas.
#include "UserTestSupport.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// Two monitors side by side: a 1280 x 1024 primary with a 40-pixel panel at
// the bottom, and a 1920 x 1080 one to its right.
const std::vector<DisplayMonitor> kTwoMonitors{
    {{0, 0, 1280, 1024}, {0, 0, 1280, 984}},
    {{1280, 0, 3200, 1080}, {1280, 0, 3200, 1080}},
};

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestClass();
        SetDisplayMonitors(kTwoMonitors);
        PumpPendingMessages();
        Log().Clear();
    }
    void TearDown() override { SetVirtualScreenSize(1280, 800); }

    static RECT WorkOf(HMONITOR monitor)
    {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(GetMonitorInfo(monitor, &info));
        return info.rcWork;
    }
};

BOOL CountMonitor(HMONITOR, HDC, RECT* clipped, LPARAM data)
{
    reinterpret_cast<std::vector<RECT>*>(data)->push_back(*clipped);
    return TRUE;
}

TEST_F(MonitorTest, TheVirtualScreenHoldsEveryMonitorAndTheMetricsNameThePrimary)
{
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 984);

    SetVirtualScreenSize(800, 600); // back to one monitor over the whole screen
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(WorkOf(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL)).right, 800);
}

TEST_F(MonitorTest, ARectangleBelongsToTheMonitorItSharesMostWith)
{
    struct Case {
        RECT rect;
        DWORD flags;
        int monitor; // 0 none, else 1-based
    };
    const Case cases[] = {
        {{100, 100, 300, 300}, MONITOR_DEFAULTTONULL, 1},
        {{1200, 100, 1500, 300}, MONITOR_DEFAULTTONULL, 2},    // more of it on the second
        {{1100, 100, 1380, 300}, MONITOR_DEFAULTTONULL, 1},    // more of it on the first
        {{1300, 1050, 1400, 1100}, MONITOR_DEFAULTTONULL, 2},  // only the second reaches below 1024
        {{5000, 100, 5100, 200}, MONITOR_DEFAULTTONULL, 0},    // off every monitor
        {{5000, 100, 5100, 200}, MONITOR_DEFAULTTOPRIMARY, 1}, //
        {{5000, 100, 5100, 200}, MONITOR_DEFAULTTONEAREST, 2}, //
        {{-500, 100, -400, 200}, MONITOR_DEFAULTTONEAREST, 1},
    };
    for (const Case& c : cases) {
        HMONITOR m = MonitorFromRect(&c.rect, c.flags);
        if (c.monitor == 0) {
            EXPECT_EQ(m, nullptr) << c.rect.left;
            continue;
        }
        ASSERT_NE(m, nullptr) << c.rect.left;
        EXPECT_EQ(WorkOf(m).left, kTwoMonitors[c.monitor - 1].work.left) << c.rect.left;
    }
}

TEST_F(MonitorTest, EnumerationClipsAndTheListChangeReachesTopLevelWindows)
{
    std::vector<RECT> seen;
    EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(&seen)));
    ASSERT_EQ(seen.size(), 2u);
    seen.clear();
    RECT clip{1000, 0, 1500, 10};
    EnumDisplayMonitors(nullptr, &clip, CountMonitor, reinterpret_cast<LPARAM>(&seen));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].left, 1000);
    EXPECT_EQ(seen[1].right, 1500);

    HWND top = MakeWindow(WS_POPUP, 0, 0, 100, 100);
    WindowGuard guard{top};
    Log().Clear();
    SetDisplayMonitors({kTwoMonitors[1]});
    EXPECT_EQ(Log().Count(top, WM_DISPLAYCHANGE), 1);
    EXPECT_EQ(MonitorFromWindow(top, MONITOR_DEFAULTTONULL), nullptr); // it stayed where the first monitor was
}

} // namespace
