// The video monitor's transport band: where the band and its controls go
// for the skin's rectangles, the band height a fixed skin keeps, and the
// band made one message late.
#include "monitor/MonitorTransportBand.h"

#include "monitor/Graphics.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoMonitorServices.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Checks the transport band first as arithmetic on rectangles and then on a real monitor.
// Rectangles are compared as "left,top,right,bottom" text, which makes a failure readable. Each
// window test writes the skin lines it needs to an ini file, and the fixture's opener hands that
// file to the monitor before the window is made, so the band is built from it. Positions are then
// read back from the panel and converted to the monitor's client coordinates.
std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(MonitorTransportBand, TheBandCentresTheSkinsHeightOnTheMarginAndTheControlsFollowItsWidth)
{
    const RECT client{0, 0, 400, 300};
    const struct {
        const char* what;
        TransportBandSkin skin;
        const char *controls, *band;
    } cases[] = {
        {"a fixed rectangle", {{10, 200, 300, 260}, {0, 0, 640, 72}, {}, false}, "10,200,300,260", "10,200,300,260"},
        {"a wider skin: inside the margins", {{}, {0, 0, 640, 72}, {}, false}, "6,231,395,303", "0,231,400,303"},
        {"a narrower skin: centred", {{}, {10, 0, 210, 72}, {}, false}, "100,231,300,303", "0,231,400,303"},
        {"as wide as the monitor", {{}, {0, 0, 400, 65}, {}, false}, "0,235,400,300", "0,235,400,300"},
        {"an odd difference rounds down", {{}, {0, 0, 400, 70}, {}, false}, "0,232,400,302", "0,232,400,302"},
        {"fixed at the skin's size, deflated",
         {{}, {0, 0, 200, 72}, {4, 2, 6, 8}, true},
         "104,233,294,295",
         "104,233,294,295"},
    };
    for (const auto& c : cases) {
        // The bottom margin is 65 lines, from 235 to 300, with 6 and 5 kept free at the left and
        // right. A skin 72 high overhangs it by 7: half of -7 rounds down to -4, so the band runs
        // from 231 to 303. A width of 200 is centred at 100 to 300, and the insets 4,2,6,8 then
        // give 104,233,294,295.
        const TransportBandRects r = ComputeTransportBandRects(c.skin, client, 65, 6, 5);
        EXPECT_EQ(Text(r.controls), c.controls) << c.what;
        EXPECT_EQ(Text(r.band), c.band) << c.what;
    }
    EXPECT_EQ(Text(ParseTransportSkinInsets("4,2,6,8")), "4,2,6,8");
    // Numbers that are not given count as zero.
    EXPECT_EQ(Text(ParseTransportSkinInsets("3")), "3,0,0,0");
}

class MonitorBandSkin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel's own skin is named relative to the program's folder.
        folder = std::filesystem::current_path();
        // The working folder belongs to the whole process, so the old one is kept in SetUp and put
        // back as the last step of TearDown.
        std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path());
        SetVirtualScreenSize(800, 600);
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "screen", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyVideoMonitor();
        DestroyWindow(parent);
        PumpWindowMessages();
        std::filesystem::current_path(folder);
    }
    // A monitor reading its band from an ini of these lines.
    CTheNewTrakoGraphics* Open(const std::string& lines)
    {
        const std::string ini = temp / "surface.ini";
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the monitor reads it.
        std::ofstream(ini) << "[NEWTRAKO:CGRAPH]\n" << lines;
        auto* monitor = new CTheNewTrakoGraphics;
        monitor->BandSkin().SetSource(ini, "NEWTRAKO:CGRAPH");
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // noted here and the test goes on.
        EXPECT_EQ(monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr), 1);
        return monitor;
    }
    std::filesystem::path folder;
    tev::test::TempDir temp;
    HWND parent = nullptr;
};

TEST_F(MonitorBandSkin, AFixedSkinKeepsTheBottomMarginWhateverItsHeights)
{
    CTheNewTrakoGraphics* monitor = Open("trako_rect_fixed=1\nheight_normal=90\nheight_offset=4\n");
    // The 90 and 4 of the ini would add up to 94; the fixed skin ignores them and stays at 65.
    EXPECT_EQ(monitor->GetTransportHeight(), 65);
    EXPECT_EQ(monitor->GetPictureMargins().bottom, 65);
}

TEST_F(MonitorBandSkin, TheBandTakesTheSkinsHeightWhenItsControlsAreMade)
{
    CTheNewTrakoGraphics* monitor = Open("height_normal=90\nheight_offset=4\n");
    EXPECT_EQ(monitor->GetTransportHeight(), 94);
    EXPECT_EQ(monitor->GetPictureMargins().bottom, 94);
    monitor->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    PumpWindowMessages();
    RECT panel;
    monitor->Transport().GetWindowRect(&panel);
    monitor->ScreenToClient(&panel);
    // The panel takes the lowest 94 of the 300 lines, so it starts at 206.
    EXPECT_EQ(Text(panel), "0,206,400,300");
}

TEST_F(MonitorBandSkin, TheControlsAreScaledIntoTheBandsControlRectangle)
{
    // A skin 200 wide centred on a band of 400: the controls between 100 and 300.
    CTheNewTrakoGraphics* monitor = Open("trako_rect=100,0,199,64\n");
    monitor->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    PumpWindowMessages();
    RECT band;
    EXPECT_EQ(Text(monitor->GetTransportRect(&band)), "100,235,300,300");
    EXPECT_EQ(Text(band), "0,235,400,300");
    // The panel's 640 x 72 skin scaled into 200 x 65: play at (88, 28, 124, 64) of the skin.
    RECT play;
    monitor->Transport().GetControl(ID_TRAKO_PLAY)->GetWindowRect(&play);
    monitor->ScreenToClient(&play);
    // Across, 88 and 124 scale by 200 / 640 to 27.5 and 38.75, which with the offset of 100 round
    // to 128 and 139. Down, 28 and 64 scale by 65 / 72 to 25 and 58, which from 235 give 260 and
    // 293.
    EXPECT_EQ(Text(play), "128,260,139,293");
}

TEST_F(MonitorBandSkin, ALateBandIsMadeOneMessageLater)
{
    CTheNewTrakoGraphics* monitor = Open("late_creation=1\n");
    // The window creation has already returned, but the band's own window waits for the message
    // pump.
    EXPECT_EQ(monitor->Transport().GetSafeHwnd(), nullptr);
    PumpWindowMessages();
    ASSERT_NE(monitor->Transport().GetSafeHwnd(), nullptr);
    EXPECT_EQ(monitor->GetDlgItem(IDC_MONITOR_TRANSPORT), &monitor->Transport());
}

TEST_F(MonitorBandSkin, ALayoutPassThatChangedTheWindowsGivesTheBandItsHeightAgain)
{
    CTheNewTrakoGraphics* monitor = Open("height_normal=90\n");
    monitor->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    PumpWindowMessages();
    // A margin that differs from the skin's 90 shows which pass sets it again: the one without the
    // flag leaves 40, the one with it restores 90 and moves the panel's top to 300 - 90 = 210.
    monitor->SetBottomMargin(40);
    monitor->OnBeforeShow(0, false);
    EXPECT_EQ(monitor->GetPictureMargins().bottom, 40) << "a pass over the same windows";
    monitor->OnBeforeShow(LAYOUT_APPLY_WINDOWS_CHANGED, false);
    EXPECT_EQ(monitor->GetPictureMargins().bottom, 90);
    RECT panel;
    monitor->Transport().GetWindowRect(&panel);
    monitor->ScreenToClient(&panel);
    EXPECT_EQ(Text(panel), "0,210,400,300");
}

} // namespace
