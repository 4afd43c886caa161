/*
 * Opens a preview monitor as a child of a plain popup window and checks the video mode that runs
 * inside it, from its start to its removal. The fixture makes the popup and selects the mode, and
 * each test then creates its own monitor through Open. One test lets the posted start run and
 * paints a frame, reading the result back from the composed screen. The other starts at once, then
 * resizes and destroys the monitor. The active mode and the list of mode owners are shared by the
 * whole process, so teardown checks that no owner is left.
 */
#include "monitor/PreviewMonitor.h"

#include "monitor/VfwVideoMode.h"
#include "tests/monitor/VideoModeFrames.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "platform/user/Styles.h"

#include <gtest/gtest.h>

namespace {
constexpr int kPreviewLeft = 30, kPreviewTop = 20;

class PreviewMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetVirtualScreenSize(640, 480);
        SetDefaultVideoModeId(VIDEO_MODE_VFW); // drawn by mode 0: its device windows are looked at
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "parent", WS_POPUP | WS_VISIBLE, kPreviewLeft,
                                kPreviewTop, 400, 300, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // A test's monitor is a local of its body, so it is already destructed when the parent
        // goes here.
        DestroyWindow(parent);
        PumpWindowMessages();
        EXPECT_TRUE(VideoModeOwners().empty());
    }
    bool Open(CPreviewMonitor& monitor, int width, int height)
    {
        return monitor.CreateEx(0, CWnd::AfxRegisterWndClass(0), "preview", WS_CHILD | WS_VISIBLE,
                                RECT{0, 0, width, height}, CWnd::FromHandle(parent), 1);
    }
    // The device window of the running mode.
    HWND DeviceWindow()
    {
        IZqVideoMode* mode = nullptr;
        if (FAILED(GetActiveVideoMode(&mode)))
            return nullptr;
        // The cast holds because SetUp made VIDEO_MODE_VFW the default; another mode class here
        // would be undefined behaviour.
        HWND window = static_cast<CZqVfWVideoMode*>(mode)->ActiveDeviceWindow();
        mode->Release();
        return window;
    }
    // Takes coordinates in the parent's client area: At(100, 75) reads screen pixel (130, 95).
    COLORREF At(int x, int y) { return ComposeScreen().ColorAt(kPreviewLeft + x, kPreviewTop + y); }
    HWND parent = nullptr;
};

TEST_F(PreviewMonitorTest, ItStartsItsModeAfterCreationAndShowsFramesInItsClientArea)
{
    CPreviewMonitor monitor;
    ASSERT_TRUE(Open(monitor, 200, 150));
    EXPECT_EQ(GetActiveVideoModeId(), VIDEO_MODE_OVERLAY); // nothing runs until the posted start
    PumpWindowMessages();
    EXPECT_EQ(GetActiveVideoModeId(), VIDEO_MODE_VFW);
    HWND device = DeviceWindow();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(GetParent(device), monitor.GetSafeHwnd());
    EXPECT_EQ(At(100, 75), RGB(0, 0, 0));

    IZqVideoMode* mode = nullptr;
    ASSERT_EQ(GetActiveVideoMode(&mode), S_OK);
    IZqPlaybackVideoMode* playback = nullptr;
    ASSERT_EQ(mode->QueryInterface(IID_IZqPlaybackVideoMode, reinterpret_cast<void**>(&playback)), S_OK);
    // The frame has the client area's size, so the colours meet at column 100 and the samples at
    // 10 and 190 lie well inside each half.
    IZQVideoFrame* frame = MakeRgbFrame(200, 150, -1.0,
                                        [](int x, int) { return x < 100 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    ASSERT_EQ(playback->PaintVideo(frame, 0), S_OK);
    EXPECT_EQ(At(10, 75), RGB(255, 0, 0));
    EXPECT_EQ(At(190, 75), RGB(0, 0, 255));
    frame->Release();
    playback->Release();
    mode->Release();
}

TEST_F(PreviewMonitorTest, ResizingResizesTheDeviceAndDestroyingLeavesTheStack)
{
    CPreviewMonitor monitor;
    monitor.SetStartPolicy(CPreviewMonitor::START_AT_ONCE);
    ASSERT_TRUE(Open(monitor, 160, 120));
    // No messages are pumped before this, so the device window must already exist when creation
    // returns. The handle is kept to show at the end that the window is gone.
    HWND device = DeviceWindow();
    ASSERT_NE(device, nullptr);
    monitor.MoveWindow(0, 0, 320, 240, TRUE);
    RECT r;
    GetClientRect(device, &r);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);

    monitor.DestroyWindow();
    EXPECT_TRUE(VideoModeOwners().empty());
    IZqVideoMode* mode = nullptr;
    EXPECT_EQ(GetActiveVideoMode(&mode), E_FAIL);
    EXPECT_FALSE(IsWindow(device));
}
} // namespace
