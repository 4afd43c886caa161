// Mode 0 drawing into its device window: pixels read from the composed
// screen, and once through the presenter's SDL2 window (with a display).
#include "monitor/VfwVideoMode.h"
#include "monitor/VideoModeCreation.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/presenter/Presenter.h"
#include "tests/monitor/VideoModeFrames.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "platform/user/Paint.h"
#include "platform/user/Styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {
constexpr int kVfwLeft = 20, kVfwTop = 10;

COLORREF Gradient(int x, int row) { return RGB(BYTE(x), BYTE(row), 200); }

class VfwVideoModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetVirtualScreenSize(800, 640);
        SetDesktopColor(RGB(30, 90, 30));
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "monitor", WS_POPUP | WS_VISIBLE, kVfwLeft, kVfwTop,
                                760, 600, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        if (mode)
            mode->Release();
        DestroyWindow(parent);
        PumpWindowMessages();
    }

    // Mode 0 in the parent at {0, 0, width, height}.
    CZqVfWVideoMode* Open(int width, int height)
    {
        const RECT rect{0, 0, width, height};
        IZqVideoMode* made = nullptr;
        EXPECT_EQ(CreateVideoModeForWindow(&made, parent, &rect, VIDEO_MODE_VFW, nullptr, nullptr, 0), S_OK);
        mode = static_cast<CZqVfWVideoMode*>(made);
        PumpWindowMessages();
        return mode;
    }
    // Sets the active device's fractions and aspect (action 1).
    void Show(double left, double top, double right, double bottom, double aspect)
    {
        DeviceActionRecord record;
        ASSERT_EQ(mode->DoDeviceAction(&record, CZqVfWVideoMode::ACTION_GET_ACTIVE), S_OK);
        record.shownLeft = left, record.shownTop = top, record.shownRight = right, record.shownBottom = bottom;
        record.aspectRatio = aspect;
        ASSERT_EQ(mode->DoDeviceAction(&record, CZqVfWVideoMode::ACTION_SET), S_OK);
    }
    COLORREF At(int x, int y) { return ComposeScreen().ColorAt(kVfwLeft + x, kVfwTop + y); }

    HWND parent = nullptr;
    CZqVfWVideoMode* mode = nullptr;
};

TEST_F(VfwVideoModeTest, TheBackgroundIsErasedBlackUntilAFrameArrives)
{
    Open(160, 120);
    ASSERT_NE(mode->ActiveDeviceWindow(), nullptr);
    EXPECT_EQ(GetParent(mode->ActiveDeviceWindow()), parent);
    for (const POINT p : {POINT{0, 0}, POINT{80, 60}, POINT{159, 119}})
        EXPECT_EQ(At(p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
}

TEST_F(VfwVideoModeTest, AFrameOfTheWindowsSizeIsDrawnWithoutACopy)
{
    Open(256, 144);
    IZQVideoFrame* frame = MakeRgbFrame(256, 144, -1.0, Gradient);
    const ULONG before = ReferencesOf(frame);
    IZqPlaybackVideoMode* playback = nullptr;
    ASSERT_EQ(mode->QueryInterface(IID_IZqPlaybackVideoMode, reinterpret_cast<void**>(&playback)), S_OK);
    ASSERT_EQ(playback->PaintVideo(frame, 0), S_OK);
    EXPECT_EQ(ReferencesOf(frame), before + 2); // held as the last frame and as the device's picture
    playback->Release();
    for (const POINT p : {POINT{0, 0}, POINT{100, 50}, POINT{255, 143}})
        EXPECT_EQ(At(p.x, p.y), Gradient(p.x, p.y)) << p.x << "," << p.y;
    frame->Release();
}

// Only frames drawn into the window count as presented: not a repaint of the
// kept picture, nor a paint that fails.
TEST_F(VfwVideoModeTest, TheFramesDrawnIntoTheWindowAreCounted)
{
    Open(160, 120);
    EXPECT_EQ(mode->PresentedFrames(), 0u);
    IZQVideoFrame* frame = MakeRgbFrame(320, 240, -1.0, Gradient);
    ASSERT_EQ(mode->PaintVideo(frame, 0), S_OK);
    ASSERT_EQ(mode->PaintVideo(frame, 0), S_OK);
    EXPECT_EQ(mode->PresentedFrames(), 2u);
    InvalidateRect(mode->ActiveDeviceWindow(), nullptr, TRUE);
    PumpWindowMessages();
    EXPECT_EQ(At(80, 60), Gradient(160, 120)) << "the repaint shows the kept picture";
    EXPECT_EQ(mode->PaintVideo(nullptr, 0), E_POINTER);
    EXPECT_EQ(mode->PresentedFrames(), 2u);
    frame->Release();
}

// Every pixel of the window shows the frame's pixel at left + x * width /
// window width (rows alike) of the part shown: shrinking and enlarging, odd
// sizes, a part of the frame, and again after a repaint.
TEST_F(VfwVideoModeTest, EveryPixelShowsTheNearestPixelOfThePartShown)
{
    struct Case {
        SIZE window, frame;
        double left, top, right, bottom;
    };
    const Case cases[] = {
        {{480, 270}, {1920, 1080}, 0, 0, 1, 1},        {{361, 203}, {720, 576}, 0, 0, 1, 1},
        {{317, 251}, {101, 77}, 0, 0, 1, 1},           {{241, 135}, {1281, 721}, 0.25, 0.1, 0.9, 0.8},
        {{100, 60}, {1919, 1079}, 0.5, 0.5, 1.0, 1.0},
    };
    // No two pixels of a frame alike.
    const auto colour = [](int x, int row) { return RGB(BYTE(x), BYTE(row), BYTE((x >> 8) * 16 + (row >> 8))); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.cx << "x" << c.window.cy << " of " << c.frame.cx);
        Open(c.window.cx, c.window.cy);
        // The device's aspect is the window's: no bars.
        Show(c.left, c.top, c.right, c.bottom,
             double(c.window.cx) / c.window.cy * (c.bottom - c.top) / (c.right - c.left));
        IZQVideoFrame* frame = MakeRgbFrame(c.frame.cx, c.frame.cy, 0.0, colour);
        ASSERT_EQ(mode->PaintVideo(frame, 0), S_OK);
        const LONG left = std::lround(c.frame.cx * c.left), top = std::lround(c.frame.cy * c.top);
        const LONG width = std::lround(c.frame.cx * c.right) - left, height = std::lround(c.frame.cy * c.bottom) - top;
        for (const bool repainted : {false, true}) {
            if (repainted) {
                InvalidateRect(mode->ActiveDeviceWindow(), nullptr, TRUE);
                PumpWindowMessages();
            }
            const ScreenImage& screen = ComposeScreen();
            int wrong = 0;
            for (int y = 0; y < c.window.cy; ++y)
                for (int x = 0; x < c.window.cx; ++x) {
                    const COLORREF expected = colour(int(left + x * width / c.window.cx),
                                                     int(top + y * height / c.window.cy));
                    if (screen.ColorAt(kVfwLeft + x, kVfwTop + y) != expected && wrong++ == 0)
                        ADD_FAILURE() << "first wrong pixel " << x << "," << y << (repainted ? " repainted" : "")
                                      << std::hex << " shows " << screen.ColorAt(kVfwLeft + x, kVfwTop + y) << ", not "
                                      << expected;
                }
            EXPECT_EQ(wrong, 0);
        }
        frame->Release();
        mode->Release();
        mode = nullptr;
    }
}

TEST_F(VfwVideoModeTest, FractionsSelectThePartOfTheFrameShown)
{
    Open(360, 288);
    Show(0.25, 0.25, 0.75, 0.75, 360.0 / 288.0);
    IZQVideoFrame* frame = MakeRgbFrame(720, 576, -1.0,
                                        [](int x, int row) { return RGB(BYTE(x / 4), BYTE(row / 4), 7); });
    ASSERT_EQ(mode->PaintVideo(frame, 0), S_OK);
    // (180, 144, 540, 432) of the frame fills the window one to one.
    EXPECT_EQ(At(0, 0), RGB(180 / 4, 144 / 4, 7));
    EXPECT_EQ(At(359, 287), RGB(539 / 4, 431 / 4, 7));
    EXPECT_EQ(At(200, 100), RGB((180 + 200) / 4, (144 + 100) / 4, 7));
    frame->Release();
}

TEST_F(VfwVideoModeTest, AFourThirdsPictureGetsBlackBarsInAWideWindow)
{
    Open(320, 180); // the mode keeps its 4:3 aspect (fixed by the settings)
    IZQVideoFrame* frame = MakeRgbFrame(160, 120, 4.0 / 3.0, [](int, int) { return RGB(250, 200, 20); });
    ASSERT_EQ(mode->PaintVideo(frame, 0), S_OK);
    // 240 x 180 in the middle: bars of 40 columns each side.
    for (const int x : {0, 39, 280, 319})
        EXPECT_EQ(At(x, 90), RGB(0, 0, 0)) << x;
    for (const int x : {40, 160, 279})
        EXPECT_EQ(At(x, 90), RGB(250, 200, 20)) << x;

    // A repaint of the window shows the kept picture again.
    InvalidateRect(mode->ActiveDeviceWindow(), nullptr, TRUE);
    PumpWindowMessages();
    EXPECT_EQ(At(160, 90), RGB(250, 200, 20));
    frame->Release();
}

// A picture of another aspect than the window's gets black bars, whatever
// the memory of the mode's picture held. Before it a frame of the window's
// size was shown as it is: the next one is scaled into the mode's own
// picture, never into that caller's frame.
TEST_F(VfwVideoModeTest, BarsAreBlackAndNoCallersFrameIsWritten)
{
    struct Case {
        SIZE window, picture;
        double aspect;
        POINT bars[2], inside[2]; // bars of 52/53 rows or 40 columns
    };
    const Case cases[] = {
        {{240, 240}, {320, 180}, 16.0 / 9.0, {{120, 51}, {120, 188}}, {{120, 53}, {120, 186}}},
        {{320, 180}, {160, 120}, 4.0 / 3.0, {{39, 90}, {280, 90}}, {{40, 90}, {279, 90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.cx);
        Open(c.window.cx, c.window.cy);
        // Memory of the window's size, left red for the next picture of that size.
        MakeRgbFrame(c.window.cx, c.window.cy, 1.0, [](int, int) { return RGB(200, 0, 0); })->Release();
        Show(0, 0, 1, 1, c.aspect);
        IZQVideoFrame* first = MakeRgbFrame(c.window.cx, c.window.cy, 1.0, [](int, int) { return RGB(10, 220, 10); });
        ASSERT_EQ(mode->PaintVideo(first, 0), S_OK);
        EXPECT_EQ(At(c.bars[0].x, c.bars[0].y), RGB(10, 220, 10));
        IZQVideoFrame* shaped = MakeRgbFrame(c.picture.cx, c.picture.cy, c.aspect,
                                             [](int, int) { return RGB(250, 200, 20); });
        ASSERT_EQ(mode->PaintVideo(shaped, 0), S_OK);
        for (const POINT p : c.bars)
            EXPECT_EQ(At(p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
        for (const POINT p : c.inside)
            EXPECT_EQ(At(p.x, p.y), RGB(250, 200, 20)) << p.x << "," << p.y;
        const BYTE* kept = first->GetBits();
        EXPECT_EQ(RGB(kept[2], kept[1], kept[0]), RGB(10, 220, 10));
        first->Release();
        shaped->Release();
        mode->Release();
        mode = nullptr;
    }
}

TEST_F(VfwVideoModeTest, MovingWithoutResizingIsIgnoredButActionOneMoves)
{
    Open(200, 100);
    VideoModeDescription moved;
    moved.mask = VMD_WINDOW_RECT;
    moved.windowRect = RECT{50, 50, 250, 150};
    ASSERT_EQ(mode->SetDescription(&moved), S_OK);
    RECT r;
    GetWindowRect(mode->ActiveDeviceWindow(), &r);
    EXPECT_EQ(r.left, kVfwLeft);

    DeviceActionRecord record;
    mode->DoDeviceAction(&record, CZqVfWVideoMode::ACTION_GET_ACTIVE);
    record.windowRect = RECT{50, 50, 250, 150};
    ASSERT_EQ(mode->DoDeviceAction(&record, CZqVfWVideoMode::ACTION_SET), S_OK);
    GetWindowRect(mode->ActiveDeviceWindow(), &r);
    EXPECT_EQ(r.left, kVfwLeft + 50);
    EXPECT_EQ(mode->DoDeviceAction(&record, 9), E_NOTIMPL);
    record.regionId = GUID{1, 2, 3, {4}};
    EXPECT_EQ(mode->DoDeviceAction(&record, CZqVfWVideoMode::ACTION_GET), E_INVALIDARG);
}

TEST_F(VfwVideoModeTest, AFrameReachesTheSdlWindow)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    Open(320, 240);
    ASSERT_TRUE(tev::presenter::StartPresenter({.title = "tev4 video mode 0", .scale = 1}));
    IZQVideoFrame* frame = MakeRgbFrame(
        640, 480, -1.0, [](int x, int row) { return ((x / 40 + row / 40) & 1) ? RGB(230, 60, 40) : RGB(40, 60, 230); });
    ASSERT_EQ(mode->PaintVideo(frame, 0), S_OK);
    tev::presenter::PresentNow();
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(tev::presenter::ReadPresentedPixels(shown, w, h));
    auto at = [&](int x, int y) { return shown[size_t(kVfwTop + y) * w + kVfwLeft + x] & 0xFFFFFF; };
    EXPECT_EQ(at(5, 5), 0x283CE6u);     // the first square, blue, halved to 20 pixels
    EXPECT_EQ(at(25, 5), 0xE63C28u);    // the next one, red
    EXPECT_EQ(at(319, 239), 0x283CE6u); // the last square
    if (const char* path = std::getenv("TEV4_VIDEO_SCREENSHOT")) {
        BITMAPINFOHEADER* shot = AllocDib(w, h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = DibRowAddress(shot, DibBits(shot), y) + 3 * x;
                const uint32_t c = shown[size_t(y) * w + x];
                p[0] = BYTE(c), p[1] = BYTE(c >> 8), p[2] = BYTE(c >> 16);
            }
        EXPECT_TRUE(WritePngFile(path, shot, DibBits(shot)));
        FreeDib(shot);
    }
    tev::presenter::StopPresenter();
    frame->Release();
}
} // namespace
