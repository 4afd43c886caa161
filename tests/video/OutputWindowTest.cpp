// An arrangement frame drawn through the output path into a window that the
// presenter shows in a real SDL2 window, read back from the window's
// surface. Runs only with a display (xvfb-run); with TEV4_VIDEO_SCREENSHOT
// set it also writes what the window shows there as a PNG.
#include "VideoTestReader.h"

#include "model/EffectValues.h"
#include "pictures/PictureFiles.h"
#include "platform/presenter/Presenter.h"
#include "platform/user/Compositor.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "video/ObjectGeometry.h"
#include "video/VideoOutput.h"
#include "listeners/ViewServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class OutputWindowTest : public ModelFixture {};

TEST_F(OutputWindowTest, AnArrangementFrameReachesAnSdlWindow)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    VideoTestReader reader;
    SetVirtualScreenSize(400, 260);
    SetDesktopColor(RGB(30, 30, 60));
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TevVideoMonitor";
    RegisterClass(&wc);
    static HWND monitor;
    monitor = CreateWindowEx(0, "TevVideoMonitor", "monitor", WS_POPUP | WS_VISIBLE, 40, 30, 320, 200, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(tev::presenter::StartPresenter({.title = "tev4 video output", .scale = 1}));

    // A checker board with a turned, half-size picture over it and the safe frame.
    ArrangementBuilder b(2);
    b.vip->pi_Res[0] = 320;
    b.vip->pi_Res[1] = 180;
    b.vip->pi_AspectRatio = 16.0 / 9;
    for (int i = 0; i < 4; ++i)
        b.vip->pi_SafeAreaMargins[i] = 10;
    PlayListEntry* board = b.Add(0, 0, 5000, MF_VIDEO);
    board->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
    reader[board].pixel = [](int x, int y) { return ((x / 20 + y / 20) & 1) ? 0x808080u : 0x404040u; };
    PlayListEntry* card = b.Add(1, 0, 5000, MF_VIDEO);
    card->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
    reader[card].pixel = [](int x, int) { return x < 160 ? 0x0000FFu : 0xFF8000u; };
    for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
        SFXSetActive(card, id);
        card->ple_FXValues[id] = EffectValueToPoint(0.5);
    }
    SFXSetActive(card, RFX_ROTATION_Z);
    card->ple_FXValues[RFX_ROTATION_Z] = 65536 / 16; // 22.5 degrees clockwise
    GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return monitor; };
    GetVideoEngineSettings().antiCroppingShowFrame = 1;
    EXPECT_EQ(DrawVideoAtPosition(b.vip, 100, 0), S_OK);
    GetVideoEngineSettings().antiCroppingShowFrame = 0;
    GetDiscServices().IsDiscMakerVisible = nullptr;
    GetDiscServices().GetDiscMakerPreview = nullptr;
    GetMonitorServices().GetPlayerWindow = nullptr;
    GetTitleServices().GetStylePreviewWindow = nullptr;
    GetMonitorServices().GetVideoMonitorWindow = nullptr;
    GetTvRecorderServices().IsRecorderMode = nullptr;
    GetViewServices().GetPlayCursorPos = nullptr;
    GetAudioEngineServices().IsPlaying = nullptr;
    GetMonitorServices().GetVideoOutputCaps = nullptr;
    GetMonitorServices().GetDisplayArea = nullptr;
    GetMonitorServices().GetActiveVideoMode = nullptr;
    GetMonitorServices().GetVideoModeName = nullptr;
    tev::presenter::PresentNow();

    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(tev::presenter::ReadPresentedPixels(shown, w, h));
    ASSERT_EQ(w, 400);
    auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
    // 320 x 180 letterboxed into 320 x 200: bands of 10 rows.
    EXPECT_EQ(at(40 + 5, 30 + 3), 0u);
    // The window shows 0xRRGGBB: the card's halves are orange-blue and red.
    EXPECT_EQ(at(40 + 160, 30 + 100), 0x0080FFu);
    EXPECT_EQ(at(40 + 150, 30 + 100), 0xFF0000u);
    EXPECT_EQ(at(40 + 2, 30 + 100), 0x404040u); // the board at the left edge
    if (const char* path = std::getenv("TEV4_VIDEO_SCREENSHOT")) {
        BITMAPINFOHEADER* shot = AllocDib(w, h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = DibRowAddress(shot, DibBits(shot), y) + 3 * x;
                const uint32_t c = at(x, y);
                p[0] = static_cast<BYTE>(c), p[1] = static_cast<BYTE>(c >> 8), p[2] = static_cast<BYTE>(c >> 16);
            }
        EXPECT_TRUE(WritePngFile(path, shot, DibBits(shot)));
        FreeDib(shot);
    }
    tev::presenter::StopPresenter();
    DestroyWindow(monitor);
}

} // namespace
