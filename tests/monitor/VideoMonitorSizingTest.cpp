// Sizing the video monitor at the user's request: the question before a
// size larger than the work area, the offer to fit the project's aspect to
// a standard picture, and the size dialog's ranges.
#include "monitor/VideoMonitorSizing.h"

#include "mainframe/MainFrameSkin.h"
#include "model/records/ModelRecords.h"
#include "monitor/Graphics.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoMonitorServices.h"
#include "tests/support/DialogScripts.h"
#include "tests/monitor/MonitorWindow.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/RequesterFixture.h"

#include <gtest/gtest.h>

namespace {

using tev::test::Press;

class VideoMonitorSizing : public tev::test::RequesterWithMainWindow {
protected:
    void SetUp() override
    {
        RequesterWithMainWindow::SetUp();
        SetVirtualScreenSize(800, 600);
        parent = MakeScreenWindow();
        monitor = OpenMonitorIn(parent, 640, 480);
        ASSERT_NE(monitor, nullptr);
        project.pi_Kind = PROJEKT_KIND_VIP;
        project.pi_Res[0] = 720;
        project.pi_Res[1] = 576;
        project.pi_AspectRatio = 16.0 / 9.0;
    }
    void TearDown() override
    {
        DestroyVideoMonitor();
        DestroyWindow(parent);
        tev::test::Pump();
        RequesterWithMainWindow::TearDown();
    }
    HWND parent = nullptr;
    CTheNewTrakoGraphics* monitor = nullptr;
    ProjektInfo project{};
};

TEST_F(VideoMonitorSizing, AStandardPictureOffersTheProjectItsAspect)
{
    script.Queue({Press(2)}); // "Non adatta"
    SetVideoMonitorSizeChecked(&project, 640, 480);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_NE(script.seen[0].message.find("4:3"), std::string::npos) << script.seen[0].message;
    EXPECT_NE(script.seen[0].message.find("16:9"), std::string::npos);
    EXPECT_EQ(script.seen[0].captions[0], "Adatta");
    EXPECT_EQ(script.seen[0].captions[1], "Non adatta");
    EXPECT_DOUBLE_EQ(project.pi_AspectRatio, 16.0 / 9.0);

    script.Queue({Press(1)}); // "Adatta"
    SetVideoMonitorSizeChecked(&project, 640, 480);
    EXPECT_DOUBLE_EQ(project.pi_AspectRatio, 4.0 / 3.0);
    EXPECT_EQ(project.pi_Res[0], 720) << "the picture size stays";
    // Now they agree: nothing is asked.
    SetVideoMonitorSizeChecked(&project, 640, 480);
    EXPECT_EQ(script.seen.size(), 2u);
}

TEST_F(VideoMonitorSizing, ASizeBeyondTheWorkAreaIsAskedAboutFirst)
{
    script.Queue({Press(2)}); // "Annulla"
    SetVideoMonitorSizeChecked(&project, 1000, 480);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_NE(script.seen[0].message.find("1000 x 480"), std::string::npos) << script.seen[0].message;
    EXPECT_NE(script.seen[0].message.find("800 x 600"), std::string::npos);
    EXPECT_EQ(script.seen[0].captions[0], "Ignora");
    EXPECT_EQ(script.seen[0].captions[1], "Annulla");
    EXPECT_EQ(GetVideoMonitorWidth(), 640);

    // "Ignora": the resize is tried; no layout makes it, so no aspect question follows.
    script.Queue({Press(1)});
    SetVideoMonitorSizeChecked(&project, 1000, 480);
    EXPECT_EQ(script.seen.size(), 2u);
    EXPECT_DOUBLE_EQ(project.pi_AspectRatio, 16.0 / 9.0);
    // A size within the area is not asked about.
    SetVideoMonitorSizeChecked(nullptr, 640, 480);
    EXPECT_EQ(script.seen.size(), 2u);

    // On a screen smaller than the picture the monitor has: "Annulla" ends
    // it, "Ignora" keeps the size and goes on to the aspect.
    SetVirtualScreenSize(600, 400);
    script.Queue({Press(2)});
    SetVideoMonitorSizeChecked(&project, 640, 480);
    EXPECT_EQ(script.seen.size(), 3u);
    script.Queue({Press(1), Press(2)});
    SetVideoMonitorSizeChecked(&project, 640, 480);
    ASSERT_EQ(script.seen.size(), 5u);
    EXPECT_NE(script.seen[4].message.find("4:3"), std::string::npos) << script.seen[4].message;
}

TEST_F(VideoMonitorSizing, TheSizeDialogKeepsEachSideWithinItsRange)
{
    EXPECT_EQ(GetMaxMonitorPictureSize().cx, 800 - 11);
    EXPECT_EQ(GetMaxMonitorPictureSize().cy, 600 - 68);
    tev::test::Scripted<CVidRes> dialog;
    EXPECT_EQ(dialog.width, 640);
    EXPECT_EQ(dialog.height, 480);
    bool stayedOpen[2] = {false, false};
    dialog.script = [&](CVidRes& d) {
        d.SetDlgItemText(IDC_VIDEO_RESOLUTION_WIDTH, "159");
        d.SendMessage(WM_COMMAND, IDOK);
        stayedOpen[0] = ::IsWindowVisible(d.GetSafeHwnd());
        d.SetDlgItemText(IDC_VIDEO_RESOLUTION_WIDTH, "720");
        d.SetDlgItemText(IDC_VIDEO_RESOLUTION_HEIGHT, "533");
        d.SendMessage(WM_COMMAND, IDOK);
        stayedOpen[1] = ::IsWindowVisible(d.GetSafeHwnd());
        d.SetDlgItemText(IDC_VIDEO_RESOLUTION_HEIGHT, "532");
        d.PostMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(stayedOpen[0]) << "a width below 160";
    EXPECT_TRUE(stayedOpen[1]) << "a height above the largest picture";
    EXPECT_EQ(dialog.width, 720);
    EXPECT_EQ(dialog.height, 532);
}

} // namespace

TEST(MonitorFrameExtraHeight, CountsTheSkinsTopAndBottomBorderOnlyWhenItHasBoth)
{
    MainFramePieces pieces;
    EXPECT_EQ(MonitorFrameExtraHeight(pieces), 2);
    ASSERT_GT(pieces.border[1].Create(40, 7, 24, 0), 0);
    EXPECT_EQ(MonitorFrameExtraHeight(pieces), 2); // no bottom border
    ASSERT_GT(pieces.border[3].Create(40, 5, 24, 0), 0);
    ASSERT_GT(pieces.border[0].Create(9, 30, 24, 0), 0); // the sides do not count
    EXPECT_EQ(MonitorFrameExtraHeight(pieces), 2 + 7 + 5 - 4);
    EXPECT_EQ(GetMonitorFrameExtraHeight(), 2); // no main frame
}
