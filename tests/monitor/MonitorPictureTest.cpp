// The video monitor's picture against ffmpeg: a frame of a test clip,
// decoded by the program's reader, fitted into the monitor's 16:9 picture
// and painted through mode 0, is read back from the screen (from the SDL2
// window when there is a display) and compared by numpy with ffmpeg's own
// decode of that frame scaled into the same rectangle.
#include "monitor/Graphics.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoModeOwner.h"
#include "monitor/VideoModeSettings.h"
#include "monitor/VideoMonitorServices.h"
#include "tests/support/ClipReader.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowScreenshot.h"

#include "model/records/ModelRecords.h"
#include "platform/presenter/Presenter.h"
#include "platform/user/Compositor.h"
#include "video/ReaderFrames.h"
#include "video/VideoAllocator.h"
#include "video/VideoModeInterfaces.h"
#include "video/VideoOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr int kPictureLeft = 20, kPictureTop = 10, kPictureW = 480, kPictureH = 270, kPictureFrame = 30;

// The screen's pixels, from the SDL2 window with a display, else from the layer.
bool ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (std::getenv("DISPLAY") && tev::presenter::StartPresenter({.title = "tev4 monitor picture", .scale = 1})) {
        tev::presenter::PresentNow();
        const bool read = tev::presenter::ReadPresentedPixels(pixels, width, height);
        tev::presenter::StopPresenter();
        return read;
    }
    const ScreenImage& screen = ComposeScreen();
    pixels = screen.pixels, width = screen.width, height = screen.height;
    return true;
}

// The video monitor through mode 0 in a window of the screen, its picture
// kPictureW x kPictureH.
void OpenMonitor(HWND& parent, CTheNewTrakoGraphics*& monitor)
{
    SetVirtualScreenSize(800, 600);
    SetDefaultVideoModeId(VIDEO_MODE_VFW);
    parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "screen", WS_POPUP | WS_VISIBLE, kPictureLeft,
                            kPictureTop, 700, 500, nullptr, nullptr, nullptr, nullptr);
    monitor = new CTheNewTrakoGraphics;
    ASSERT_EQ(monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr), 1);
    monitor->SetWindowPos(nullptr, 0, 0, kPictureW + 11, kPictureH + 68, SWP_NOZORDER | SWP_SHOWWINDOW);
    PumpWindowMessages();
}

TEST(MonitorPicture, AFrameOnTheMonitorMatchesFfmpegsDecodeAfterTheSameFit)
{
    tev::test::TempDir temp;
    // The hue turns by 36 degrees a frame: a neighbouring frame differs plainly.
    const std::string clip = temp / "testsrc.mpg";
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=320x240:rate=25:duration=2,hue=H=2*PI*t*2.5", "-c:v", "mpeg2video",
                                     "-q:v", "1", "-g", "5", clip})
                  .exitCode,
              0);
    HWND parent = nullptr;
    CTheNewTrakoGraphics* monitor = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenMonitor(parent, monitor));

    // The frame as the program reads it.
    IZQVideoImportPlugIn* reader = OpenMpeg2Clip(clip);
    ASSERT_NE(reader, nullptr);
    ProjektInfo source{};
    source.pi_VideoReader = static_cast<IUnknown*>(reader);
    LONGLONG time = kPictureFrame * 40 + 10;
    IZQVideoFrame* frame = nullptr;
    ASSERT_EQ(ProjektReader_GetFrameRGB24(&source, &time, &frame, 0, __FILE__, __LINE__), S_OK);
    ASSERT_NE(frame, nullptr);

    // Fitted into the picture as the monitor keeps the aspect, and painted by mode 0.
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    IZQVideoFrame* fitted = FitVideo(RECT{0, 0, kPictureW, kPictureH}, frame, true, allocator);
    ASSERT_NE(fitted, nullptr);
    IZqVideoMode* mode = nullptr;
    ASSERT_EQ(GetActiveVideoMode(&mode), S_OK);
    IZqPlaybackVideoMode* playback = nullptr;
    ASSERT_EQ(mode->QueryInterface(IID_IZqPlaybackVideoMode, reinterpret_cast<void**>(&playback)), S_OK);
    ASSERT_EQ(playback->PaintVideo(fitted, 0), S_OK);
    PumpWindowMessages();

    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadScreen(pixels, width, height));
    RECT picture;
    monitor->GetPictureRect(&picture);
    POINT origin{picture.left, picture.top};
    ClientToScreen(monitor->GetSafeHwnd(), &origin);
    ASSERT_LE(origin.x + kPictureW, width);
    ASSERT_LE(origin.y + kPictureH, height);
    std::string shown;
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) {
            const uint32_t p = pixels[size_t(origin.y + y) * width + origin.x + x];
            shown += char(p >> 16), shown += char(p >> 8), shown += char(p);
        }
    std::ofstream(temp / "shown.rgb", std::ios::binary) << shown;
    SaveWindowScreenshot(monitor->GetSafeHwnd(), "monitor_picture_against_ffmpeg");

    // 4:3 in 16:9: 360 x 270, centred between bars of 60.
    const tev::test::CommandResult compared = tev::test::RunPythonScript(
        "monitor/compare_picture.py", {temp / "shown.rgb", std::to_string(kPictureW), std::to_string(kPictureH), clip,
                                       std::to_string(kPictureFrame), "60", "0", "360", "270"});
    ASSERT_EQ(compared.exitCode, 0) << compared.output;
    std::istringstream answer(compared.output);
    double meanDifference = 0;
    int brightestBar = 0;
    answer >> meanDifference >> brightestBar;
    EXPECT_LT(meanDifference, 6.0) << compared.output;
    EXPECT_EQ(brightestBar, 0) << "the bars are black";

    playback->Release();
    mode->Release();
    fitted->Release();
    frame->Release();
    allocator->Release();
    source.pi_VideoReader = nullptr;
    reader->Release();
    DestroyVideoMonitor();
    DestroyWindow(parent);
    PumpWindowMessages();
}

// A red frame on the monitor, then nothing to show (no movie plays): the
// picture turns black and stays black when the window is painted again.
TEST(MonitorPicture, WithNoMovieToShowThePictureTurnsBlack)
{
    HWND parent = nullptr;
    CTheNewTrakoGraphics* monitor = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenMonitor(parent, monitor));
    ASSERT_EQ(monitor->GetProject(), nullptr);

    IZqVideoMode* mode = nullptr;
    ASSERT_EQ(GetActiveVideoMode(&mode), S_OK);
    IZqPlaybackVideoMode* playback = nullptr;
    ASSERT_EQ(mode->QueryInterface(IID_IZqPlaybackVideoMode, reinterpret_cast<void**>(&playback)), S_OK);
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    VideoFrameInfo format{};
    format.Set(MEDIASUBTYPE_RGB24, SIZE{kPictureW, kPictureH}, double(kPictureW) / kPictureH, 0);
    IZQVideoFrame* red = nullptr;
    ASSERT_EQ(allocator->AllocVideoFrame(&red, &format, 0, __FILE__, __LINE__), S_OK);
    auto* bits = static_cast<uint8_t*>(red->GetBits());
    for (int i = 0; i < kPictureW * kPictureH; ++i)
        bits[i * 3] = 0, bits[i * 3 + 1] = 0, bits[i * 3 + 2] = 255;
    ASSERT_EQ(playback->PaintVideo(red, 0), S_OK);
    PumpWindowMessages();

    RECT picture;
    monitor->GetPictureRect(&picture);
    POINT origin{picture.left, picture.top};
    ClientToScreen(monitor->GetSafeHwnd(), &origin);
    // Points of a grid over the picture that are red, and that are black.
    const auto count = [&](int& redPoints, int& blackPoints) {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadScreen(pixels, width, height));
        redPoints = blackPoints = 0;
        for (int y = 10; y < kPictureH; y += 25)
            for (int x = 10; x < kPictureW; x += 25) {
                const uint32_t p = pixels[size_t(origin.y + y) * width + origin.x + x] & 0xFFFFFF;
                redPoints += p == 0xFF0000;
                blackPoints += p == 0;
            }
    };
    int redPoints = 0, blackPoints = 0;
    ASSERT_NO_FATAL_FAILURE(count(redPoints, blackPoints));
    ASSERT_EQ(redPoints, 19 * 11) << "the red frame shown";

    monitor->RefreshPicture();
    PumpWindowMessages();
    ASSERT_NO_FATAL_FAILURE(count(redPoints, blackPoints));
    EXPECT_EQ(blackPoints, 19 * 11) << "black with nothing to show";
    monitor->GetPreviewMonitor()->InvalidateRect(nullptr, TRUE);
    PumpWindowMessages();
    ASSERT_NO_FATAL_FAILURE(count(redPoints, blackPoints));
    EXPECT_EQ(blackPoints, 19 * 11) << "still black after a paint";
    SaveWindowScreenshot(monitor->GetSafeHwnd(), "monitor_with_nothing_to_show");

    red->Release();
    allocator->Release();
    playback->Release();
    mode->Release();
    DestroyVideoMonitor();
    DestroyWindow(parent);
    PumpWindowMessages();
}

} // namespace
