// The video monitor on the offscreen window layer: its picture rectangle,
// caption and limits, the skin frame painted around the picture, frames
// shown through its preview monitor's video mode, the full-screen
// placement and the layout's size snapping.
#include "monitor/Graphics.h"

#include "gui/core/DIB.h"
#include "mainframe/MainFrame.h"
#include "gui/core/QuadrangleTracker.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/MonitorSizes.h"
#include "monitor/PictureTools.h"
#include "monitor/VideoMonitorServices.h"
#include "tests/monitor/VideoModeFrames.h"
#include "tests/support/ConfigTestFixture.h"
#include "tests/support/RectCompare.h"
#include "tests/support/TestSupport.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "listeners/DiscServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "mainframe/MainFrameAccess.h"
#include "model/records/ModelRecords.h"
#include "pictures/BitmapCache.h"
#include "platform/mfc/DC.h"
#include "platform/user/Input.h"
#include "platform/user/Styles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {
// The parent's place on the screen and the monitor's outer size. With margins of 6 and 5 across
// and 3 and 65 down, 400 x 300 leaves a picture of 389 x 232, a size that many expectations below
// rest on.
constexpr int kGraphicsLeft = 40, kGraphicsTop = 30, kWidth = 400, kHeight = 300;

// The skin picture: red counts its columns, green its rows from the
// bottom, so that each part of the frame shows where it was read from.
constexpr int kSkinW = 60, kSkinH = 80;
// The largest values are 4 * 59 = 236 and 3 * 79 = 237, so neither channel wraps within a BYTE and
// each column and row has its own value. A larger skin would need smaller factors.
COLORREF SkinPixel(int x, int rowFromBottom) { return RGB(BYTE(4 * x), BYTE(3 * rowFromBottom), 0); }

// The monitor's frame alone, painted from that skin picture.
void PaintSkinFrame(CTheNewTrakoGraphics* monitor)
{
    // Without the picture child and the transport panel the frame alone is seen.
    monitor->GetPreviewMonitor()->DestroyWindow();
    monitor->Transport().ShowWindow(SW_HIDE);
    CZQ_DIB skin;
    ASSERT_GT(skin.Create(kSkinW, kSkinH, 24, 0), 0);
    for (int y = 0; y < kSkinH; ++y)
        for (int x = 0; x < kSkinW; ++x) {
            // GetRowAddress counts rows from the top while SkinPixel counts from the bottom: y = 0
            // is filled with row 79. The 24-bit pixels lie in memory as blue, green, red.
            BYTE* p = skin.GetRowAddress(y) + 3 * x;
            const COLORREF c = SkinPixel(x, kSkinH - 1 - y);
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    // The frame is drawn straight into the window's DC without a paint message, so callers can
    // read the pixels as soon as this returns.
    HDC dc = ::GetDC(monitor->GetSafeHwnd());
    ASSERT_TRUE(monitor->DrawSkinFrame(skin, dc, true, false));
    ::ReleaseDC(monitor->GetSafeHwnd(), dc);
}

// No member holds the monitor. It is found through GetVideoMonitor and ended by
// DestroyVideoMonitor, so a test may create any subclass and leave its end to TearDown.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The full-screen tests count on this size: a monitor in full screen becomes 800 wide.
        SetVirtualScreenSize(800, 600);
        SetDefaultVideoModeId(VIDEO_MODE_VFW); // frames drawn by mode 0 (the monitor tests of mode 4 are its own)
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "screen", WS_POPUP | WS_VISIBLE, kGraphicsLeft,
                                kGraphicsTop, 700, 520, nullptr, nullptr, nullptr, nullptr);
        // The chosen size outlives a monitor, so it is forgotten both before and after each test;
        // otherwise one test's choice would steer the size search of the next.
        ForgetChosenMonitorSize();
    }
    void TearDown() override
    {
        // The monitor goes before its parent window, and the queue is emptied before the checks
        // that no monitor and no owner of a video mode is left registered.
        DestroyVideoMonitor();
        DestroyWindow(parent);
        PumpWindowMessages();
        EXPECT_EQ(GetVideoMonitor(), nullptr);
        EXPECT_TRUE(VideoModeOwners().empty());
        ForgetChosenMonitorSize();
    }
    // Returns a monitor that the caller must not delete. It lies at the parent's corner with the
    // standard size, and pending size and paint messages are handled before the test goes on.
    CTheNewTrakoGraphics* Open()
    {
        auto* monitor = new CTheNewTrakoGraphics;
        EXPECT_EQ(monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr), 1);
        monitor->SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
        PumpWindowMessages();
        return monitor;
    }
    // Composes the screen anew at each call, so it shows the current state. The coordinates count
    // from the parent's corner and match the monitor's own only while the monitor lies at (0, 0)
    // in the parent.
    COLORREF At(int x, int y) { return ComposeScreen().ColorAt(kGraphicsLeft + x, kGraphicsTop + y); }
    HWND parent = nullptr;
};

TEST_F(GraphicsTest, ThePictureIsTheClientAreaInsideTheMarginsAndTheCaptionTellsItsSize)
{
    CTheNewTrakoGraphics* monitor = Open();
    EXPECT_EQ(GetVideoMonitor(), monitor);
    RECT picture;
    monitor->GetPictureRect(&picture);
    EXPECT_EQ(picture.left, 6);
    EXPECT_EQ(picture.top, 3);
    EXPECT_EQ(picture.right, kWidth - 5);
    EXPECT_EQ(picture.bottom, kHeight - 65);
    EXPECT_EQ(GetVideoMonitorWidth(), kWidth - 11);
    EXPECT_EQ(GetVideoMonitorHeight(), kHeight - 68);
    // The reverse way adds the margins back: (6, 3, 395, 235) must become (0, 0, 400, 300).
    RECT back = picture;
    monitor->PictureToClientRect(&back);
    EXPECT_TRUE(back.left == 0 && back.top == 0 && back.right == kWidth && back.bottom == kHeight);

    // An empty prefix leaves a blank before the size.
    monitor->SetWindowPos(nullptr, 0, 0, 720 + 11, 576 + 68, SWP_NOZORDER | SWP_NOMOVE);
    PumpWindowMessages();
    CString caption;
    // The caption tells the picture's size, not the window's: 731 - 11 = 720 and 644 - 68 = 576.
    monitor->GetWindowText(caption);
    EXPECT_STREQ(static_cast<const char*>(caption), " (720 x 576)");
    monitor->SetCaptionPrefix("Monitor");
    // The prefix is set first and the text is then rebuilt from it and the current picture size.
    monitor->UpdateCaption();
    monitor->GetWindowText(caption);
    EXPECT_STREQ(static_cast<const char*>(caption), "Monitor (720 x 576)");

    MINMAXINFO limits{};
    monitor->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The smallest window is the margins around a picture of 88 x 68, which makes 99 x 136.
    EXPECT_EQ(limits.ptMinTrackSize.x, 6 + 5 + 88);
    EXPECT_EQ(limits.ptMinTrackSize.y, 3 + 65 + 68);
}

TEST_F(GraphicsTest, ThePreviewMonitorFillsThePictureAndShowsFramesThroughModeZero)
{
    CTheNewTrakoGraphics* monitor = Open();
    CGraphicsPreviewMonitor* preview = monitor->GetPreviewMonitor();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->GetSafeHwnd(), nullptr);
    RECT r;
    preview->GetWindowRect(&r);
    EXPECT_EQ(r.left, kGraphicsLeft + 6);
    EXPECT_EQ(r.top, kGraphicsTop + 3);
    EXPECT_EQ(r.right - r.left, kWidth - 11);
    EXPECT_EQ(GetActiveVideoModeId(), VIDEO_MODE_VFW);                       // started at once, 6 and 4 fail
    EXPECT_EQ(GetMonitorServices().GetVideoMonitorWindow(nullptr), nullptr); // not installed

    IZqVideoMode* mode = nullptr;
    // A reference is handed out here and another by QueryInterface; both are given back below, as
    // is the frame, or TearDown would find the mode still held.
    ASSERT_EQ(GetActiveVideoMode(&mode), S_OK);
    IZqPlaybackVideoMode* playback = nullptr;
    ASSERT_EQ(mode->QueryInterface(IID_IZqPlaybackVideoMode, reinterpret_cast<void**>(&playback)), S_OK);
    // The frame has exactly the picture's 389 x 232 pixels, so nothing is scaled, the edge at
    // column 100 stays sharp and the colours can be compared for equality.
    IZQVideoFrame* frame = MakeRgbFrame(kWidth - 11, kHeight - 68, -1.0,
                                        [](int x, int) { return x < 100 ? RGB(240, 120, 0) : RGB(0, 90, 250); });
    ASSERT_EQ(playback->PaintVideo(frame, 0), S_OK);
    PumpWindowMessages();
    // Columns 50 and 200 lie on either side of that edge; 6 and 3 are the margins from the
    // monitor's corner to the picture.
    EXPECT_EQ(At(6 + 50, 3 + 100), RGB(240, 120, 0));
    EXPECT_EQ(At(6 + 200, 3 + 100), RGB(0, 90, 250));
    SaveWindowScreenshot(monitor->GetSafeHwnd(), "video_monitor");
    frame->Release();
    playback->Release();
    mode->Release();

    // Resizing the monitor moves the picture child with it.
    monitor->SetWindowPos(nullptr, 0, 0, 500, 360, SWP_NOZORDER | SWP_NOMOVE);
    PumpWindowMessages();
    // The margins stay fixed while the window grows, so the picture becomes 489 x 292.
    preview->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 500 - 11);
    EXPECT_EQ(r.bottom - r.top, 360 - 68);
}

TEST_F(GraphicsTest, TheSkinFrameIsANinePartStretchAroundABlackPicture)
{
    CTheNewTrakoGraphics* monitor = Open();
    PaintSkinFrame(monitor);
    // Target and source margins are the same (left 6, top 3, right 5,
    // bottom 65), so across each edge the skin is copied one to one: the
    // corners exactly, the edges in the colour that counts across them.
    // Source rows count from the bottom; the top band is read from rows
    // H - 4 to H - 2, so the frame's row 0 shows row H - 2.
    const int top = kSkinH - 2;
    // Each row compares only the channels that its mask keeps. Along a stretched edge one channel
    // is smeared, so only the other is checked: 0x0000FF keeps red, the column, and 0x00FF00 keeps
    // green, the row. For example, y = 290 is 9 rows above the bottom and must show green 27.
    const struct {
        POINT at;
        COLORREF expected;
        COLORREF mask;
    } checks[] = {
        {{2, kHeight - 1}, SkinPixel(2, 0), 0xFFFFFF},                   // bottom left
        {{kWidth - 2, kHeight - 1}, SkinPixel(kSkinW - 2, 0), 0xFFFFFF}, // bottom right
        {{kWidth - 4, 1}, SkinPixel(kSkinW - 4, top - 1), 0xFFFFFF},     // top right
        {{1, 2}, SkinPixel(1, top - 2), 0xFFFFFF},                       // top left
        {{kWidth - 3, 150}, SkinPixel(kSkinW - 3, 0), 0x0000FF},         // right edge: its columns
        {{3, 150}, SkinPixel(3, 0), 0x0000FF},                           // left edge
        {{200, kHeight - 10}, SkinPixel(0, 9), 0x00FF00},                // bottom edge: its rows
        {{200, 0}, SkinPixel(0, top), 0x00FF00},                         // top edge
        {{200, 120}, RGB(0, 0, 0), 0xFFFFFF},                            // the picture
        {{6, 3}, RGB(0, 0, 0), 0xFFFFFF},
        {{kWidth - 6, kHeight - 66}, RGB(0, 0, 0), 0xFFFFFF},
    };
    // The picture's corners are checked at (6, 3) and (394, 234), its first and last pixel, so a
    // margin wrong by one would show.
    for (const auto& check : checks)
        EXPECT_EQ(At(check.at.x, check.at.y) & check.mask, check.expected & check.mask)
            << check.at.x << "," << check.at.y << " " << std::hex << At(check.at.x, check.at.y);
    SaveWindowScreenshot(monitor->GetSafeHwnd(), "video_monitor_frame");
}

TEST_F(GraphicsTest, AKeyOfTheSkinKeepsTheFirstPixelsOfTheTopEdgeUnstretched)
{
    // The skin file lies below the program's folder.
    tev::test::TempDir folder;
    std::filesystem::create_directories(folder.Path() / "bitmaps/default");
    tev::test::WriteFileText(folder.Path() / "tev4", "");
    // The first of the four numbers is the count of columns kept one to one at the start of the
    // top edge.
    tev::test::WriteFileText(folder.Path() / "bitmaps/default/surface.ini",
                             "[VIDEO_MONITOR]\nBKG_WIDTH_TOPLEFT=20,0,0,0\n");
    CConfigurationManager program((folder.Path() / "tev4").c_str());
    FixedConfigManFactory installed(&program);
    // Installed before the monitor is opened and painted, so that the skin key is found when the
    // frame is drawn.
    SetConfigManFactory(&installed);
    CTheNewTrakoGraphics* monitor = Open();
    PaintSkinFrame(monitor);
    // The factory and the configuration are locals of this test, so the global pointer must be
    // cleared before they go out of scope.
    SetConfigManFactory(nullptr);
    // The top edge's row 0 shows the skin's row H - 2: columns 6 to 25 one to
    // one, the rest stretched from column 26 on.
    const int top = kSkinH - 2;
    for (int x : {6, 16, 25})
        EXPECT_EQ(At(x, 0), SkinPixel(x, top)) << x;
    // The 369 target columns from 26 to 394 are stretched from the 29 skin columns 26 to 54.
    // Position 27 therefore still shows about column 26, red 104, and the tolerance of 4 is one
    // skin column.
    EXPECT_NEAR(GetRValue(At(27, 0)), 4 * 26, 4);
    EXPECT_NEAR(GetRValue(At(kWidth - 6, 0)), 4 * (kSkinW - 6), 4);
}

TEST_F(GraphicsTest, AFullScreenPictureIsCentredAtItsSizeOrShrunkToItsAspect)
{
    const RECT display{0, 0, 1000, 600};
    // A size that fits is not enlarged: 720 x 576 keeps its size, with (1000 - 720) / 2 = 140 at
    // the sides and (600 - 576) / 2 = 12 above and below. Only a larger one is scaled, and an odd
    // remainder goes to the right or the bottom.
    const struct {
        SIZE size;
        RECT expected;
    } cases[] = {
        {{720, 576}, {140, 12, 860, 588}},  // fits: centred
        {{1920, 1080}, {0, 18, 1000, 581}}, // wider: full width, 563 lines, loss 37 split 18 and 19
        {{800, 800}, {200, 0, 800, 600}},   // taller: full height
        {{799, 800}, {200, 0, 799, 600}},   // 599 columns: the odd pixel of the loss at the right
        {{0, 0}, {0, 0, 1000, 600}},        // no size: the display
    };
    for (const auto& c : cases) {
        const RECT r = FitRectAspectCentred(display, c.size);
        EXPECT_TRUE(r.left == c.expected.left && r.top == c.expected.top && r.right == c.expected.right &&
                    r.bottom == c.expected.bottom)
            << c.size.cx << "x" << c.size.cy << " gave " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(GraphicsTest, ThePlacementWithControlsKeepsTheSkinMarginsAndTheTransportBand)
{
    CTheNewTrakoGraphics* monitor = Open();
    // Stretched, the picture fills the display inside the controls.
    const RECT picture = monitor->CalcFullScreenPictureRect(RECT{0, 0, 1024, 768}, true, true);
    // With the controls shown the picture keeps the skin's left, top and right margins, and the
    // transport band takes the bottom: 768 - 65 = 703.
    EXPECT_EQ(picture.left, 6);
    EXPECT_EQ(picture.top, 3);
    EXPECT_EQ(picture.right, 1024 - 5);
    EXPECT_EQ(picture.bottom, 768 - monitor->GetTransportHeight());
    // Without the controls no margin is kept and the picture covers the whole display.
    const RECT bare = monitor->CalcFullScreenPictureRect(RECT{0, 0, 1024, 768}, false, true);
    EXPECT_TRUE(bare.left == 0 && bare.top == 0 && bare.right == 1024 && bare.bottom == 768);
    EXPECT_EQ(monitor->GetTransportHeight(), 65); // the skin has no transport section
    // The recorder draws its own controls over the picture.
    GetTvRecorderServices().IsRecorderMode = [] { return true; };
    // The controls are asked for here as well, but recorder mode overrides the request and gives
    // the whole display.
    const RECT recording = monitor->CalcFullScreenPictureRect(RECT{0, 0, 1024, 768}, true, true);
    // The services are shared by the whole process, so the hook is taken out again before later
    // tests run.
    GetTvRecorderServices().IsRecorderMode = nullptr;
    EXPECT_TRUE(recording.left == 0 && recording.top == 0 && recording.right == 1024 && recording.bottom == 768);
}

// Where each window of the monitor (its transport controls among them) lies on the screen.
std::vector<RECT> Placements(HWND monitor)
{
    // The monitor comes first and its descendants follow in enumeration order, hidden ones
    // included. Two lists can be compared index by index as long as no window was created,
    // destroyed or reordered between them.
    std::vector<HWND> windows{monitor};
    EnumChildWindows(
        monitor,
        [](HWND child, LPARAM list) {
            // The callback captures nothing, so the vector travels through the LPARAM; returning
            // TRUE keeps the enumeration going.
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    std::vector<RECT> placements;
    for (HWND window : windows) {
        RECT r{};
        GetWindowRect(window, &r);
        placements.push_back(r);
    }
    return placements;
}

// Without a layout the monitor stays hidden once it leaves the full screen
// (the layout's windows do not name it): the places tell where it went back to.
TEST_F(GraphicsTest, EscapeLeavesTheFullScreenAndPutsTheMonitorAndItsControlsBack)
{
    CMainFrame frame; // the full screen needs a main frame
    CTheNewTrakoGraphics* monitor = Open();
    // Moves the monitor away from the parent's corner, so that coming back to (0, 0) cannot pass
    // for a restored position.
    monitor->SetWindowPos(nullptr, 30, 20, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    PumpWindowMessages();
    const auto before = Placements(monitor->m_hWnd);
    // Makes sure that child windows are in the list; with the monitor alone the comparison would
    // say nothing about its controls.
    ASSERT_GT(before.size(), 3u);
    ASSERT_EQ(monitor->SetFullScreen(true), 1);
    PumpWindowMessages();
    ASSERT_TRUE(monitor->IsFullScreen());
    RECT full{};
    monitor->GetWindowRect(&full);
    EXPECT_EQ(full.right - full.left, 800);
    // The key goes straight to PreTranslateMessage, without the queue or the focus; true means
    // that the monitor used it up.
    MSG escape{monitor->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
    EXPECT_TRUE(monitor->PreTranslateMessage(&escape));
    PumpWindowMessages();
    EXPECT_FALSE(monitor->IsFullScreen());
    const auto after = Placements(monitor->m_hWnd);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const RECT &was = before[i], &is = after[i];
        EXPECT_TRUE(EqualRect(&was, &is))
            << "window " << i << " moved from " << was.left << "," << was.top << "," << was.right << "," << was.bottom
            << " to " << is.left << "," << is.top << "," << is.right << "," << is.bottom;
    }
    // Escape outside the full screen does not hide a shown monitor.
    monitor->ShowWindow(SW_SHOW);
    // The key is used up here too, but there is no full screen to leave, so the monitor must
    // simply stay visible.
    EXPECT_TRUE(monitor->PreTranslateMessage(&escape));
    PumpWindowMessages();
    EXPECT_TRUE(monitor->IsWindowVisible());
}

TEST_F(GraphicsTest, TheLayoutSnapsThePaneToTheSizeTable)
{
    CTheNewTrakoGraphics* monitor = Open();
    // The pane starts with a picture of 640 x 480. Directions 0 to 2 find an entry to snap to,
    // while direction 3 finds none and must leave the pane as it was.
    const struct {
        int direction;
        bool found;
        SIZE picture;
    } cases[] = {{0, true, {440, 330}}, {1, true, {768, 576}}, {2, true, {768, 576}}, {3, false, {640, 480}}};
    for (const auto& c : cases) {
        // Each case starts without a chosen size, so the result of one direction cannot influence
        // the next.
        ForgetChosenMonitorSize();
        RECT pane{100, 50, 100 + 640 + 11, 50 + 480 + 68};
        EXPECT_EQ(monitor->AdjustRect(pane, c.direction), c.found) << c.direction;
        EXPECT_EQ(pane.left, 100);
        EXPECT_EQ(pane.top, 50);
        // The table holds picture sizes and the margins are added again: 440 x 330 gives a pane of
        // 451 x 398, with the top left corner unmoved.
        EXPECT_EQ(pane.right - pane.left, c.picture.cx + 11) << c.direction;
        EXPECT_EQ(pane.bottom - pane.top, c.picture.cy + 68) << c.direction;
    }
}

// A monitor whose layout rectangle is given by the test.
class CPlacedMonitor : public CTheNewTrakoGraphics {
public:
    // Answers false and leaves the rectangle untouched while `known` is off, like a layout that
    // has no place for the monitor.
    bool GetLayoutRect(RECT* rect, DWORD) const override
    {
        if (!known)
            return false;
        *rect = layoutRect;
        return true;
    }
    bool known = false;
    RECT layoutRect{};
};

TEST_F(GraphicsTest, OnlyAMonitorOnItsOwnersDisplayStartsDockedAndForgetsItsFullScreen)
{
    // Two displays side by side that meet at x = 800. The parent lies at (40, 30), so the first
    // one is the owner's display.
    SetDisplayMonitors({{{0, 0, 800, 600}, {0, 0, 800, 600}}, {{800, 0, 1600, 600}, {800, 0, 1600, 600}}});
    auto* monitor = new CPlacedMonitor;
    ASSERT_EQ(monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr), 1);
    // Only one combination forbids staying in full screen: the check is wanted, the layout knows a
    // rectangle, and that rectangle is on the owner's display. Each other row changes one of these
    // and the answer turns.
    const struct {
        bool check, known;
        RECT rect;
        bool mayStayFullScreen;
    } cases[] = {
        {true, true, {100, 100, 500, 400}, false}, // on the owner's display
        {true, true, {900, 100, 1300, 400}, true}, // on the other one
        {true, false, {100, 100, 500, 400}, true}, // no rectangle in the layout
        {false, true, {100, 100, 500, 400}, true}, // shown in this layout before
    };
    for (const auto& c : cases) {
        monitor->known = c.known;
        monitor->layoutRect = c.rect;
        EXPECT_EQ(monitor->MayStayMaximized(c.check), c.mayStayFullScreen) << c.rect.left << " " << c.check;
    }

    _tLayoutWindowInfo info;
    info.isMaximized = 1;
    monitor->OnWindowInfoFinal(nullptr, info); // docked: the layout keeps what it has
    EXPECT_EQ(info.isMaximized, 1);
    CMainFrame frame;
    // The qualified call runs CGraphics's own version, whatever a derived class overrides.
    ASSERT_EQ(monitor->CGraphics::SetFullScreen(true), 1);
    PumpWindowMessages();
    ASSERT_TRUE(monitor->IsFullScreen());
    monitor->OnWindowInfoFinal(nullptr, info); // full screen on the owner's display
    EXPECT_EQ(info.isMaximized, 0);
    // Set again because the call before cleared it; only from 1 can the next call show that it
    // leaves the flag alone.
    info.isMaximized = 1;
    // The offset is reckoned from the parent: 860 + 40 = 900 on the screen. The check on
    // `full.left` makes sure that the window really lies past x = 800 before the flag is judged.
    monitor->SetWindowPos(nullptr, 900 - kGraphicsLeft, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE); // onto the other display
    RECT full{};
    monitor->GetWindowRect(&full);
    ASSERT_GE(full.left, 800);
    monitor->OnWindowInfoFinal(nullptr, info);
    EXPECT_EQ(info.isMaximized, 1);
    // The full screen is left while the main frame, a local of this test, still exists.
    monitor->CGraphics::SetFullScreen(false);
    PumpWindowMessages();
}

TEST_F(GraphicsTest, AResizeThatTheMonitorCannotMakeIsRefused)
{
    CTheNewTrakoGraphics* monitor = Open();
    EXPECT_TRUE(ResizeVideoMonitorTo(kWidth - 11, kHeight - 68)); // already that size
    // A refusal must also leave the monitor unchanged, which the width check after it shows.
    EXPECT_FALSE(ResizeVideoMonitorTo(640, 480));                 // no layout gives it that size
    EXPECT_EQ(GetVideoMonitorWidth(), kWidth - 11);
    EXPECT_TRUE(monitor->ResizeToVideo(kWidth - 11, kHeight - 68));
    EXPECT_FALSE(monitor->ResizeToVideo(640, 480));
}

TEST_F(GraphicsTest, ARectangleDrawnOnThePictureBecomesTheSelectionAndDisarmsTheToolUnlessCtrlIsHeld)
{
    CTheNewTrakoGraphics* monitor = Open();
    HWND picture = monitor->GetPreviewMonitor()->GetSafeHwnd();
    // Sends the messages straight to the picture window in its own client coordinates, with one
    // move halfway. This passes by the hit test and the message queue, so the result is there when
    // the call returns.
    auto drag = [&](POINT from, POINT to) {
        SendMessage(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        SendMessage(picture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
        SendMessage(picture, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    };
    // Without a tool a drag marks nothing.
    drag({10, 10}, {100, 80});
    // An untouched selection has width 0: `right` holds a width here, not an edge.
    EXPECT_EQ(monitor->GetSelection().right, 0);

    SetMonitorToolMode(MONITOR_TOOL_FREE_RECT);
    drag({100, 80}, {20, 30}); // drawn up and left
    // The drag from (100, 80) to (20, 30) is turned the right way round: the origin is the smaller
    // corner, and 100 - 20 = 80 and 80 - 30 = 50 are stored as width and height in `right` and
    // `bottom`.
    const RECT& s = monitor->GetSelection();
    EXPECT_EQ(s.left, 20);
    EXPECT_EQ(s.top, 30);
    EXPECT_EQ(s.right, 80);  // width
    EXPECT_EQ(s.bottom, 50); // height
    // The tool serves for one rectangle and then disarms itself.
    EXPECT_EQ(GetMonitorToolMode(), MONITOR_TOOL_NONE);

    // Held Ctrl keeps the tool armed; a fixed aspect shapes the rectangle.
    SetMonitorToolMode(MONITOR_TOOL_ASPECT_RECT);
    // With the aspect 2.0 the height follows from the width: the drag is 100 wide and only 10
    // high, and the selection becomes 100 x 50.
    monitor->SetTrackerAspectRatio(2.0);
    // Ctrl has to be down while the button is released, and it goes up again so that the injected
    // key state does not reach later tests.
    InjectKey(VK_CONTROL, true);
    drag({10, 10}, {110, 20});
    InjectKey(VK_CONTROL, false);
    EXPECT_EQ(GetMonitorToolMode(), MONITOR_TOOL_ASPECT_RECT);
    EXPECT_EQ(monitor->GetSelection().right, 100);
    EXPECT_EQ(monitor->GetSelection().bottom, 50);
    // The setter returns the former aspect, so this call reads it back: -1.0 instead of 2.0 shows
    // that the finished drag reset it.
    EXPECT_EQ(monitor->SetTrackerAspectRatio(-1.0), -1.0) << "a finished rectangle frees the aspect";
    // The tool mode is not part of the monitor, so an armed tool would outlast this test.
    SetMonitorToolMode(MONITOR_TOOL_NONE);
}

TEST_F(GraphicsTest, TheMouseOverThePictureReachesTheTracker)
{
    CTheNewTrakoGraphics* monitor = Open();
    SetMonitorToolMode(MONITOR_TOOL_FREE_RECT);
    // Screen points over the picture: the device window of mode 0 lies on top.
    const int x = kGraphicsLeft + 6, y = kGraphicsTop + 3;
    // Injected input goes through the screen's hit test, unlike SendMessage, so this also shows
    // that the window lying on top lets the mouse through to the tracker.
    InjectMouseMove(x + 40, y + 30);
    InjectMouseButton(MouseButton::Left, true, x + 40, y + 30);
    // The queue is emptied after each step, so that press, move and release are handled one after
    // another.
    PumpWindowMessages();
    InjectMouseMove(x + 140, y + 90);
    PumpWindowMessages();
    InjectMouseButton(MouseButton::Left, false, x + 140, y + 90);
    PumpWindowMessages();
    EXPECT_EQ(monitor->GetSelection().left, 40);
    EXPECT_EQ(monitor->GetSelection().top, 30);
    EXPECT_EQ(monitor->GetSelection().right, 100);
    EXPECT_EQ(GetMonitorToolMode(), MONITOR_TOOL_NONE);
}

TEST_F(GraphicsTest, ThePictureLendsItsDCAndThePickCursorShowsOverIt)
{
    {
        // Both helpers draw on the window's DC, so without a window they must answer false instead
        // of handing out an empty object.
        CGraphics windowless;
        CDC dc;
        CBitmap bitmap;
        EXPECT_FALSE(windowless.CreatePictureMemoryDC(&dc));
        EXPECT_FALSE(windowless.CreatePictureBitmap(&bitmap, SIZE{8, 8}));
    }
    CTheNewTrakoGraphics* monitor = Open();
    CDC dc;
    ASSERT_TRUE(monitor->CreatePictureMemoryDC(&dc));
    EXPECT_EQ(GetObjectType(dc.GetSafeHdc()), DWORD(OBJ_MEMDC));
    CBitmap bitmap;
    ASSERT_TRUE(monitor->CreatePictureBitmap(&bitmap, SIZE{32, 16}));
    BITMAP info{};
    ASSERT_TRUE(bitmap.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 32);
    EXPECT_EQ(info.bmHeight, 16);
    EXPECT_EQ(info.bmBitsPixel, 32) << "a colour bitmap like the picture's";

    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), pick = LoadCursor(nullptr, MAKEINTRESOURCE(906));
    ASSERT_NE(pick, nullptr);
    const int x = kGraphicsLeft + 6 + 50, y = kGraphicsTop + 3 + 40;
    // Starts from a known cursor, so that the pick cursor found later must come from the mouse
    // move.
    SetCursor(arrow);
    monitor->SetPickCursor(true);
    InjectMouseMove(x, y);
    PumpWindowMessages();
    EXPECT_EQ(GetCursor(), pick);
    // Switching off restores the arrow at once, without waiting for the mouse to move.
    monitor->SetPickCursor(false);
    EXPECT_EQ(GetCursor(), arrow);
    // One more pixel of movement makes the monitor choose a cursor again, and it must not return
    // to the pick cursor.
    InjectMouseMove(x + 1, y);
    PumpWindowMessages();
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(GraphicsTest, EachToolShowsItsOwnCursorOverTheMonitor)
{
    CMainFrame frame;
    Open();
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const struct {
        int mode;
        uintptr_t cursor; // 0: the one shown before stays
    } cases[] = {{MONITOR_TOOL_FREE_RECT, 1028},
                 {MONITOR_TOOL_ASPECT_RECT, 1030},
                 {MONITOR_TOOL_PICK_POINT, 906},
                 {MONITOR_TOOL_NONE, 0}};
    // Moves each case one pixel further down, so that no case puts the mouse where it already is.
    int step = 0;
    for (const auto& c : cases) {
        SetMonitorToolMode(c.mode);
        SetCursor(arrow);
        // Over the frame's left edge, beside the picture.
        InjectMouseMove(kGraphicsLeft + 2, kGraphicsTop + 100 + step++);
        PumpWindowMessages();
        // For the last row the arrow set just before is expected, since without a tool the monitor
        // leaves the cursor alone.
        const HCURSOR expected = c.cursor ? LoadCursor(nullptr, MAKEINTRESOURCE(c.cursor)) : arrow;
        ASSERT_NE(expected, nullptr) << c.cursor;
        EXPECT_EQ(GetCursor(), expected) << "tool " << c.mode;
    }
    SetMonitorToolMode(MONITOR_TOOL_NONE);
}

TEST_F(GraphicsTest, ActivatingTheMonitorRaisesTheFloatingToolWindowsUnlessRecording)
{
    CTheNewTrakoGraphics* monitor = Open();
    const auto popup = [](DWORD style, DWORD exStyle) {
        return CreateWindowEx(exStyle, tev::test::PlainWindowClass(), "w", WS_POPUP | WS_VISIBLE | style, 500, 400, 100,
                              80, nullptr, nullptr, nullptr, nullptr);
    };
    // Of the four windows only this one is visible and has both a caption and the tool-window
    // style; each of the others lacks one of the three. They are made in this order, so `cover`
    // starts on top.
    HWND tool = popup(WS_CAPTION, WS_EX_TOOLWINDOW);
    HWND hiddenTool = CreateWindowEx(WS_EX_TOOLWINDOW, tev::test::PlainWindowClass(), "w", WS_POPUP | WS_CAPTION, 500,
                                     400, 100, 80, nullptr, nullptr, nullptr, nullptr);
    HWND captionless = popup(0, WS_EX_TOOLWINDOW);
    HWND cover = popup(WS_CAPTION, 0); // a plain window over them
    // Walks from `a` towards the top of the z-order. Meeting `b` on the way means that `b` lies
    // over `a`, so the answer is false.
    auto above = [](HWND a, HWND b) {
        for (HWND w = GetWindow(a, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
            if (w == b)
                return false;
        return true;
    };
    ASSERT_TRUE(above(cover, tool));
    GetTvRecorderServices().IsRecorderMode = [] { return true; };
    monitor->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(above(cover, tool)) << "the recorder leaves the windows as they are";
    GetTvRecorderServices().IsRecorderMode = nullptr;
    monitor->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(above(cover, tool)) << "nothing when the monitor loses the activation";
    // The same message with the recorder hook gone and an activating value: only now may the order
    // change.
    monitor->SendMessage(WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_TRUE(above(tool, cover));
    EXPECT_TRUE(above(cover, captionless)) << "only windows with a caption are tool windows";
    EXPECT_TRUE(above(cover, hiddenTool));
    // The tool window is raised without being activated, so the monitor does not lose the
    // activation it has just received.
    EXPECT_NE(GetActiveWindow(), tool);
    for (HWND w : {tool, hiddenTool, captionless, cover})
        DestroyWindow(w);
}

TEST_F(GraphicsTest, TheMonitorTakesTheCachedPicturesWithIt)
{
    tev::test::TempDir folder;
    tev::test::WriteBmp(folder.Path() / "still.bmp", 8, 6, [](int, int) { return 0x336699u; });
    ProjektInfo still{};
    std::strcpy(still.pi_FileName, (folder.Path() / "still.bmp").c_str());
    CTheNewTrakoGraphics* monitor = Open();
    ASSERT_TRUE(PreloadPicture(&still));
    ASSERT_EQ(ListBitmapCache().size(), 1u);
    (void)monitor;
    // TearDown calls this once more, so it must also cope with a monitor that is already gone.
    DestroyVideoMonitor();
    EXPECT_TRUE(ListBitmapCache().empty());
}

// A monitor that notes whether it reports its rectangles to the layout
// while the full-screen layout is applied.
class CFeedbackMonitor : public CTheNewTrakoGraphics {
public:
    // Notes the feedback state before passing the call on, at the moment when the windows are
    // about to be moved.
    HRESULT ApplyWindowLayout(bool showControls) override
    {
        feedbackDuringLayout = GetFeedback();
        return CTheNewTrakoGraphics::ApplyWindowLayout(showControls);
    }
    // Starts at a value that is neither 0 nor 1, so a layout that was not applied at all cannot
    // pass for one with the feedback off.
    DWORD feedbackDuringLayout = 99;
};

TEST_F(GraphicsTest, TheFullScreenLayoutIsNotReportedToTheLayout)
{
    CMainFrame frame; // the full screen needs a main frame
    auto* monitor = new CFeedbackMonitor;
    ASSERT_EQ(monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr), 1);
    // The feedback is off before the switch and on after it, so ShowFullScreen ends by turning it
    // on and does not restore the value it found.
    monitor->SetFeedback(0);
    monitor->ShowFullScreen();
    PumpWindowMessages();
    EXPECT_EQ(monitor->feedbackDuringLayout, 0u);
    EXPECT_EQ(monitor->GetFeedback(), 1u) << "reported again afterwards";
    monitor->CGraphics::SetFullScreen(false);
    PumpWindowMessages();
}

// A floating monitor kept on top stays above a window brought to the front,
// in its place and at its size; let go, the other window covers it again.
TEST_F(GraphicsTest, AMonitorOnTopStaysAboveWindowsBroughtToTheFront)
{
    MonitorServices& services = GetMonitorServices();
    // The services are installed before any monitor exists, to show that asking and setting do
    // nothing harmful then.
    InstallMonitorServices();
    EXPECT_FALSE(services.IsVideoMonitorTopmost());
    services.SetVideoMonitorTopmost(true); // no monitor: nothing happens
    CTheNewTrakoGraphics* monitor = Open();
    // The monitor was created inside the parent. Style and parent are both changed to make it a
    // top-level window, because the topmost state orders only top-level windows among each other.
    monitor->ModifyStyle(WS_CHILD, WS_POPUP);
    ::SetParent(monitor->GetSafeHwnd(), nullptr);
    monitor->SetWindowPos(nullptr, 100, 100, kWidth, kHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    RECT before{};
    monitor->GetWindowRect(&before);
    HWND other = CreateWindowEx(0, tev::test::PlainWindowClass(), "other", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400,
                                nullptr, nullptr, nullptr, nullptr);
    // The monitor covers 100 to 500 by 100 to 400 and the other window 0 to 500 by 0 to 400, so
    // the point lies in both and whichever is in front is found there.
    const POINT inBoth{150, 150};
    // Raises the other window first and then looks. GA_ROOT is needed because the point usually
    // hits a child of the monitor, such as its picture, and not the monitor itself.
    const auto inFront = [&] {
        ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return ::GetAncestor(::WindowFromPoint(inBoth), GA_ROOT);
    };
    EXPECT_EQ(inFront(), other);
    services.SetVideoMonitorTopmost(true);
    EXPECT_TRUE(services.IsVideoMonitorTopmost());
    EXPECT_EQ(inFront(), monitor->GetSafeHwnd());
    RECT after{};
    monitor->GetWindowRect(&after);
    // Only the z-order may change, so the rectangle is compared with the one from before.
    EXPECT_TRUE(::EqualRect(&before, &after));
    services.SetVideoMonitorTopmost(false);
    EXPECT_FALSE(services.IsVideoMonitorTopmost());
    EXPECT_EQ(inFront(), other);
    DestroyWindow(other);
    // Uninstalled again, because other tests expect the services without a monitor behind them.
    RemoveMonitorServices();
}

TEST_F(GraphicsTest, TheServicesReachTheMonitorOnceInstalled)
{
    MonitorServices& services = GetMonitorServices();
    InstallMonitorServices();
    EXPECT_FALSE(services.HasVideoMonitor());
    CTheNewTrakoGraphics* monitor = Open();
    EXPECT_TRUE(services.HasVideoMonitor());
    EXPECT_EQ(services.IsVideoMonitorOpen(), 1);
    EXPECT_TRUE(services.IsVideoMonitorWindow(monitor->GetSafeHwnd()));
    EXPECT_FALSE(services.IsVideoMonitorWindow(parent));
    EXPECT_EQ(services.GetVideoMonitorWindow(nullptr), monitor->GetPreviewMonitor()->GetSafeHwnd());
    EXPECT_FALSE(services.IsMonitorFullScreen());
    EXPECT_EQ(services.GetVideoOutputMode(), VIDEO_MODE_VFW);
    // The second argument chooses between the picture, 389 wide, and the whole monitor, 300 high.
    RECT area{};
    ASSERT_TRUE(services.GetDisplayArea(nullptr, false, &area));
    EXPECT_EQ(area.right - area.left, kWidth - 11);
    ASSERT_TRUE(services.GetDisplayArea(nullptr, true, &area));
    EXPECT_EQ(area.bottom - area.top, kHeight);
    // Switched on only to show that resetting the monitor switches it off again.
    monitor->SetFilePreviewShown(true);
    EXPECT_TRUE(services.IsVideoMonitorPreviewActive());
    services.ResetVideoMonitor();
    EXPECT_FALSE(services.IsVideoMonitorPreviewActive());
    RemoveMonitorServices();
    // The monitor still exists here; after removal the services no longer reach it and answer
    // false and -1.
    EXPECT_FALSE(services.HasVideoMonitor());
    EXPECT_EQ(services.GetVideoOutputMode(), -1);
}

} // namespace

namespace {

// What an effect page hears from the monitor's tools.
struct ToolListener : CTrackerOwnerListener, CPipetteListener {
    // The monitor has two listener lists with functions of the same name, so each call names the
    // base class it means.
    explicit ToolListener(CGraphicsPreviewMonitor* monitor) : owner(monitor)
    {
        owner->CTrackerOwnerListenerAccu::AddListener(this);
        owner->CPipetteOwnerListenerAccu::AddListener(this);
    }
    ~ToolListener() override
    {
        // Once the owner has announced its end the pointer must not be used any more, and there is
        // no list left to leave.
        if (!gone) {
            owner->CTrackerOwnerListenerAccu::RemoveListener(this);
            owner->CPipetteOwnerListenerAccu::RemoveListener(this);
        }
    }
    void QuadrangleChanged(CTrackerOwnerListenerAccu*, const TrackerQuad&, const TrackerQuad& now, int) override
    {
        // Corners 0 and 2 lie opposite each other, top left and bottom right, which is enough to
        // describe an upright rectangle.
        rectangles.push_back(RECT{now.p[0].x, now.p[0].y, now.p[2].x, now.p[2].y});
    }
    void TrackerOwnerGone() override { gone = true; }
    void PipetteClicked(CPipetteOwnerListenerAccu*, POINT point) override { clicks.push_back(point); }
    std::vector<RECT> rectangles;
    std::vector<POINT> clicks;
    bool gone = false;
    CGraphicsPreviewMonitor* owner;
};

TEST_F(GraphicsTest, ThePicturesRectanglesAndPipetteClicksReachTheEffectPages)
{
    CTheNewTrakoGraphics* monitor = Open();
    CGraphicsPreviewMonitor* picture = monitor->GetPreviewMonitor();
    // The cast picks the listener base inside the picture object, the same address that the getter
    // returns.
    ASSERT_EQ(GetVideoMonitorTrackerOwner(), static_cast<CTrackerOwnerListenerAccu*>(picture));
    ToolListener page(picture);
    RECT client{};
    ASSERT_TRUE(picture->GetTrackerMonitorRect(&client));
    EXPECT_EQ(client.right, kWidth - 11);

    // Screen points over the picture: the device window of mode 0 lies on top.
    const int x = kGraphicsLeft + 6, y = kGraphicsTop + 3;
    auto drag = [&](POINT from, POINT to) {
        // Drags through screen input with a single move, and the queue is emptied after every step
        // so that each is handled before the next.
        InjectMouseMove(x + from.x, y + from.y);
        InjectMouseButton(MouseButton::Left, true, x + from.x, y + from.y);
        PumpWindowMessages();
        InjectMouseMove(x + to.x, y + to.y);
        PumpWindowMessages();
        InjectMouseButton(MouseButton::Left, false, x + to.x, y + to.y);
        PumpWindowMessages();
    };
    drag({40, 30}, {140, 90});
    EXPECT_TRUE(page.rectangles.empty()) << "no tool armed";

    // The setter returns the former flags, so 0 also shows that nothing was armed during the drag
    // before.
    EXPECT_EQ(picture->SetTrackerFlags(1), 0);
    drag({140, 90}, {40, 30});
    drag({10, 10}, {20, 25});
    drag({10, 10}, {30, 35}); // pressed again at once, where the last one began
    ASSERT_EQ(page.rectangles.size(), 3u);
    EXPECT_EQ(page.rectangles[0].left, 40);
    EXPECT_EQ(page.rectangles[0].top, 30);
    EXPECT_EQ(page.rectangles[0].right, 140);
    EXPECT_EQ(page.rectangles[0].bottom, 90);
    // The selection comes from the third drag, (10, 10) to (30, 35): left 10 and height 35 - 10 =
    // 25.
    EXPECT_EQ(monitor->GetSelection().left, 10) << "the monitor hears each finished quadrangle";
    EXPECT_EQ(monitor->GetSelection().bottom, 25);

    // The movie's rectangle tool goes first; a geometry page's mode ends the rectangles.
    SetMonitorToolMode(MONITOR_TOOL_FREE_RECT);
    drag({40, 30}, {140, 90});
    // The page's count stays at 3 because the movie's tool took this drag; the selection has its
    // width, 140 - 40 = 100.
    EXPECT_EQ(page.rectangles.size(), 3u);
    EXPECT_EQ(monitor->GetSelection().right, 100);
    picture->SetTrackerMode(CTrackerOwnerBase::HANDLES_ACTIVE);
    drag({150, 100}, {200, 120});
    EXPECT_EQ(page.rectangles.size(), 3u);

    // The pipette: one click, one report, and no rectangle; with the point
    // tool the commercial search is offered the click for its black value.
    static std::vector<std::pair<HWND, POINT>> sampled;
    // The vector is static because the hook captures nothing and could not reach a local. It is
    // emptied here, as it would keep its entries if the test ran twice in one process.
    sampled.clear();
    GetTvRecorderServices().SampleBlackValue = [](HWND window, int px, int py) {
        sampled.push_back({window, POINT{px, py}});
        return true;
    };
    SetMonitorToolMode(MONITOR_TOOL_PICK_POINT);
    // The rectangles are armed again just before the pipette, so that the 0 read back can only
    // come from the pipette switching them off.
    picture->SetTrackerFlags(1);
    monitor->SetTrackerMode(true);
    EXPECT_EQ(picture->SetTrackerFlags(0), 0) << "the pipette switched the rectangles off";
    // Press and release at the same point make a click.
    drag({50, 60}, {50, 60});
    GetTvRecorderServices().SampleBlackValue = nullptr;
    SetMonitorToolMode(MONITOR_TOOL_FREE_RECT);
    ASSERT_EQ(page.clicks.size(), 1u);
    EXPECT_EQ(page.clicks[0].x, 50);
    EXPECT_EQ(page.clicks[0].y, 60);
    ASSERT_EQ(sampled.size(), 1u);
    // The hook is given the picture's window and the point in that window's coordinates, not a
    // screen point.
    EXPECT_EQ(sampled[0].first, picture->GetSafeHwnd());
    EXPECT_EQ(sampled[0].second.x, 50);
    EXPECT_EQ(sampled[0].second.y, 60);
    EXPECT_EQ(page.rectangles.size(), 3u);
    monitor->SetTrackerMode(false);
    // With the pipette off a click is no longer reported, and the count stays at 1.
    drag({70, 80}, {70, 80});
    EXPECT_EQ(page.clicks.size(), 1u);

    // The listener is still registered when the monitor goes. It must be told, because its
    // destructor runs after this and would otherwise use the dead owner.
    DestroyVideoMonitor();
    PumpWindowMessages();
    EXPECT_TRUE(page.gone);
    EXPECT_EQ(GetVideoMonitorTrackerOwner(), nullptr);
}

} // namespace

namespace {

constexpr COLORREF kTrackerOrange = RGB(255, 134, 51);

// The corners run clockwise from the top left, so corner 2 is the bottom right; the handle numbers
// in the tests follow this order.
TrackerQuad Box(LONG l, LONG t, LONG r, LONG b) { return TrackerQuad{{{l, t}, {r, t}, {r, b}, {l, b}}}; }

RECT BoundsOf(const TrackerQuad& q) { return QuadrangleBounds(q); }

// Everything the tracker monitor tells a geometry page.
struct TrackerListener : CTrackerOwnerListener {
    explicit TrackerListener(CGraphicsPreviewMonitor* monitor) : owner(monitor)
    {
        owner->CTrackerOwnerListenerAccu::AddListener(this);
    }
    // Leaves the list without asking whether the owner still lives, so a test must let this
    // listener end before the monitor. A local does, since TearDown runs after the test body.
    ~TrackerListener() override { owner->CTrackerOwnerListenerAccu::RemoveListener(this); }
    bool QuadrangleTracking(CTrackerOwnerListenerAccu*, int handle, const TrackerQuad&, TrackerQuad*) override
    {
        // Notes which handle each step belongs to. Answering true without writing to the last
        // argument accepts the proposed quadrangle as it is.
        steps.push_back(handle);
        return true;
    }
    void QuadrangleChanged(CTrackerOwnerListenerAccu*, const TrackerQuad& old, const TrackerQuad& now, int) override
    {
        changed.push_back({BoundsOf(old), BoundsOf(now)});
    }
    void ClickBesideQuadrangle(CTrackerOwnerListenerAccu*, POINT point, const RECT&) override
    {
        clicks.push_back(point);
    }
    void MonitorResized(CTrackerOwnerListenerAccu*, int cx, int cy) override { sizes.push_back(SIZE{cx, cy}); }
    void KeyPressed(CTrackerOwnerListenerAccu*, UINT key, bool* handled) override
    {
        // Every key is noted, but only VK_DOWN is marked as handled, which decides whether the
        // monitor uses the message up.
        keys.push_back(key);
        *handled = key == VK_DOWN;
    }
    std::vector<int> steps;
    std::vector<std::pair<RECT, RECT>> changed;
    std::vector<POINT> clicks;
    std::vector<UINT> keys;
    std::vector<SIZE> sizes;
    CGraphicsPreviewMonitor* owner;
};

class TrackerMonitorTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        // The base set-up makes the parent window that Open needs.
        GraphicsTest::SetUp();
        monitor = Open();
        picture = monitor->GetPreviewMonitor();
    }
    // A frame of one colour through the monitor's video mode.
    void ShowFrame(COLORREF colour)
    {
        IZqVideoMode* mode = nullptr;
        ASSERT_EQ(GetActiveVideoMode(&mode), S_OK);
        IZqPlaybackVideoMode* playback = nullptr;
        ASSERT_EQ(mode->QueryInterface(IID_IZqPlaybackVideoMode, reinterpret_cast<void**>(&playback)), S_OK);
        // The frame has the picture's exact size, so the colours arrive unscaled and can be
        // compared for equality.
        IZQVideoFrame* frame = MakeRgbFrame(kWidth - 11, kHeight - 68, -1.0, [colour](int, int) { return colour; });
        EXPECT_EQ(playback->PaintVideo(frame, 0), S_OK);
        frame->Release();
        playback->Release();
        mode->Release();
        PumpWindowMessages();
    }
    // A drag on the screen between points of the picture.
    void Drag(POINT from, POINT to)
    {
        // Converts picture points to screen points: the parent's corner plus the margins 6 and 3.
        // The move is made in two halves, with the queue emptied after each, so the tracker sees a
        // step between start and end.
        const int x = kGraphicsLeft + 6, y = kGraphicsTop + 3;
        InjectMouseMove(x + from.x, y + from.y);
        InjectMouseButton(MouseButton::Left, true, x + from.x, y + from.y);
        PumpWindowMessages();
        InjectMouseMove(x + (from.x + to.x) / 2, y + (from.y + to.y) / 2);
        PumpWindowMessages();
        InjectMouseMove(x + to.x, y + to.y);
        PumpWindowMessages();
        InjectMouseButton(MouseButton::Left, false, x + to.x, y + to.y);
        PumpWindowMessages();
    }
    // Takes a point of the picture; the margins lead to the monitor's coordinates that At expects.
    COLORREF PictureAt(int x, int y) { return At(6 + x, 3 + y); }
    CTheNewTrakoGraphics* monitor = nullptr;
    CGraphicsPreviewMonitor* picture = nullptr;
};

TEST_F(TrackerMonitorTest, TheFrameStaysOverEveryNewPictureAndGoesWithTheTracker)
{
    ShowFrame(RGB(0, 0, 250));
    // The setter returns the former mode, 0 for a tracker that was off.
    EXPECT_EQ(picture->SetTrackerMode(CTrackerOwnerBase::HANDLES_ACTIVE), 0);
    picture->SetTrackerQuad(Box(20, 10, 120, 80), true);
    PumpWindowMessages();
    // The tracker draws a pixel inside the quadrangle it was given.
    EXPECT_EQ(PictureAt(50, 11), kTrackerOrange);
    // The box starts at row 10 but its line is drawn on row 11, and on the right on column 119
    // instead of 120, so the pixels just outside still show the picture.
    EXPECT_EQ(PictureAt(50, 10), RGB(0, 0, 250));
    EXPECT_EQ(PictureAt(119, 40), kTrackerOrange);
    EXPECT_EQ(PictureAt(50, 40), RGB(0, 0, 250));
    EXPECT_EQ(PictureAt(18, 11), RGB(0, 0, 0)) << "the corner handle's border";
    EXPECT_EQ(PictureAt(21, 79), kTrackerOrange) << "the corner handle";
    // The top edge's handle sits at the middle, (20 + 120) / 2 = 70, and row 8 is three above the
    // line on row 11, where only a handle reaches.
    EXPECT_EQ(PictureAt(70, 8), RGB(0, 0, 0)) << "the top edge's handle";

    ShowFrame(RGB(250, 0, 0));
    // The new picture covers the whole area, so the line is found here only if the tracker is
    // drawn again after each frame.
    EXPECT_EQ(PictureAt(50, 11), kTrackerOrange);
    EXPECT_EQ(PictureAt(50, 40), RGB(250, 0, 0));

    EXPECT_EQ(picture->SetTrackerMode(0), CTrackerOwnerBase::HANDLES_ACTIVE);
    PumpWindowMessages();
    EXPECT_EQ(PictureAt(50, 11), RGB(250, 0, 0)) << "the picture comes back where the frame was";
    EXPECT_EQ(PictureAt(18, 11), RGB(250, 0, 0));
    TrackerQuad none{};
    // Switching the tracker off also drops its quadrangle, so there is none to read back.
    EXPECT_FALSE(picture->GetTrackerQuad(&none));
}

TEST_F(TrackerMonitorTest, ACornerDraggedWithTheMouseReachesTheListenersAndTheMonitor)
{
    TrackerListener page(picture);
    picture->SetTrackerMode(CTrackerOwnerBase::HANDLES_ACTIVE);
    picture->SetTrackerQuad(Box(20, 10, 120, 80), true);
    // The corner is gripped where it is drawn, at (119, 79). The movement of (30, 20) is added to
    // the real corner: (120, 80) becomes (150, 100).
    Drag({119, 79}, {149, 99});
    ASSERT_FALSE(page.steps.empty());
    EXPECT_EQ(page.steps, std::vector<int>(page.steps.size(), 2)) << "corner 2 at every step";
    // However many steps a drag has, the finished change is reported once, with the quadrangle
    // from before the drag and the one after it.
    ASSERT_EQ(page.changed.size(), 1u);
    EXPECT_EQ(page.changed[0].first, (RECT{20, 10, 120, 80}));
    EXPECT_EQ(page.changed[0].second, (RECT{20, 10, 150, 100}));
    TrackerQuad now{};
    ASSERT_TRUE(picture->GetTrackerQuad(&now));
    EXPECT_EQ(BoundsOf(now), (RECT{20, 10, 150, 100}));
    // The selection holds a width: 150 - 20 = 130.
    EXPECT_EQ(monitor->GetSelection().right, 130) << "the monitor heard the finished gesture";
    PumpWindowMessages();
    EXPECT_EQ(PictureAt(80, 11), kTrackerOrange);
    // Only the corner moved: the right edge slants from (119, 11) to (149, 99).
    EXPECT_EQ(PictureAt(136, 60), kTrackerOrange) << "the frame moved with the corner";
    // On row 60 the slanted edge has moved to 119 + 30 * 49 / 88, about column 136, so its old
    // column 119 is free again. It is black because this test shows no frame.
    EXPECT_EQ(PictureAt(119, 60), RGB(0, 0, 0));
    EXPECT_TRUE(page.clicks.empty());

    // Beside the quadrangle a press is a click, with no new quadrangle.
    Drag({200, 150}, {230, 170});
    // The click carries the point of the press, (200, 150), not that of the release.
    ASSERT_EQ(page.clicks.size(), 1u);
    EXPECT_EQ(page.clicks[0].x, 200);
    EXPECT_EQ(page.clicks[0].y, 150);
    EXPECT_EQ(page.changed.size(), 1u);

    // Keys go to the listeners first.
    MSG key{picture->GetSafeHwnd(), WM_KEYDOWN, VK_DOWN, 0, 0, {}};
    // True comes from the listener, which marks VK_DOWN as handled.
    EXPECT_TRUE(monitor->PreTranslateMessage(&key));
    EXPECT_EQ(page.keys, (std::vector<UINT>{VK_DOWN}));

    // A drag whose mouse another window takes ends where it began.
    const int x = kGraphicsLeft + 6, y = kGraphicsTop + 3;
    // Grips the bottom right corner at its new drawn place, one pixel inside (150, 100).
    InjectMouseMove(x + 149, y + 99);
    InjectMouseButton(MouseButton::Left, true, x + 149, y + 99);
    PumpWindowMessages();
    ::SetCapture(parent);
    // The parent now holds the capture, so this move and the release must neither carry the drag
    // on nor finish it.
    InjectMouseMove(x + 60, y + 60);
    InjectMouseButton(MouseButton::Left, false, x + 60, y + 60);
    PumpWindowMessages();
    ::ReleaseCapture();
    // One more move over the picture shows that the broken-off drag does not start again.
    InjectMouseMove(x + 70, y + 70);
    PumpWindowMessages();
    EXPECT_EQ(page.changed.size(), 1u);
    ASSERT_TRUE(picture->GetTrackerQuad(&now));
    // The quadrangle is back where the drag began and no change was reported for it.
    EXPECT_EQ(BoundsOf(now), (RECT{20, 10, 150, 100}));

    // A tracker switched off during a drag gives the mouse back.
    InjectMouseMove(x + 149, y + 99);
    InjectMouseButton(MouseButton::Left, true, x + 149, y + 99);
    PumpWindowMessages();
    // The picture must hold the mouse here, otherwise the null found after switching off would
    // prove nothing.
    ASSERT_EQ(::GetCapture(), picture->GetSafeHwnd());
    picture->SetTrackerMode(0);
    EXPECT_EQ(::GetCapture(), nullptr);
    // The button is still down from the press above; the late release must not report a change
    // either.
    InjectMouseButton(MouseButton::Left, false, x + 100, y + 100);
    PumpWindowMessages();
    EXPECT_EQ(page.changed.size(), 1u);

    // The listeners hear the picture's new size.
    monitor->SetWindowPos(nullptr, 0, 0, 500, 360, SWP_NOZORDER | SWP_NOMOVE);
    PumpWindowMessages();
    ASSERT_FALSE(page.sizes.empty());
    // The last size counts, since a resize may report more than one: 500 - 11 = 489 and 360 - 68 =
    // 292.
    EXPECT_EQ(page.sizes.back().cx, 500 - 11);
    EXPECT_EQ(page.sizes.back().cy, 360 - 68);
}

TEST_F(TrackerMonitorTest, ANewQuadrangleSmallerThanTheMinimumIsNoQuadrangle)
{
    TrackerListener page(picture);
    // The first two numbers are the smallest width and height, which a new quadrangle has to
    // exceed. The last is the same value as kTrackerOrange, with red in the low byte.
    const int params[4] = {10, 10, 7, 0x3386FF};
    ASSERT_TRUE(picture->SetTrackerParams(params));
    // Null parameters are refused, and the minimum of 10 set just before still applies to the
    // drags below.
    EXPECT_FALSE(picture->SetTrackerParams(nullptr));
    picture->SetTrackerFlags(CTrackerOwnerBase::NEW_QUADRANGLE);
    // At 8 x 30 the height would do but the width does not: both have to pass, or the drag counts
    // as a click.
    Drag({40, 40}, {48, 70}); // 8 wide
    EXPECT_TRUE(page.changed.empty());
    EXPECT_EQ(monitor->GetSelection().right, 0) << "no gesture reached the monitor";
    ASSERT_EQ(page.clicks.size(), 1u) << "it was a click";
    // Here the height of 50 - 40 = 10 equals the minimum, and that is still too small.
    Drag({40, 40}, {80, 50}); // no higher than the minimum
    EXPECT_TRUE(page.changed.empty());
    EXPECT_EQ(page.clicks.size(), 2u);
    // At 40 x 30 both sides exceed 10, so this drag is the first to report a change.
    Drag({40, 40}, {80, 70});
    ASSERT_EQ(page.changed.size(), 1u);
    EXPECT_EQ(page.changed[0].second, (RECT{40, 40, 80, 70}));
    EXPECT_EQ(monitor->GetSelection().right, 40);
    EXPECT_EQ(page.steps.front(), -1) << "a new quadrangle's steps have no handle";
    // Filled with other values beforehand, so that the comparison shows that the call wrote all
    // four.
    RECT bounds{1, 2, 3, 4};
    ASSERT_TRUE(picture->GetTrackerBounds(&bounds));
    EXPECT_EQ(bounds, (RECT{40, 40, 80, 70}));
    // Without handles the drawn quadrangle is not shown, and another drag
    // inside it draws a new one.
    PumpWindowMessages();
    EXPECT_NE(PictureAt(60, 41), kTrackerOrange);
    Drag({50, 50}, {70, 65});
    ASSERT_EQ(page.changed.size(), 2u);
    EXPECT_EQ(page.changed[1].second, (RECT{50, 50, 70, 65}));
}

TEST_F(TrackerMonitorTest, TheTrackerStateDecidesWhetherADragMovesTheQuadrangleOrDrawsANewOne)
{
    struct Case {
        int state;
        POINT from, to;
        // 8 stands for moving the whole quadrangle, 2 for its bottom right corner and -1 for
        // drawing a new one.
        int handle; // of the drag's steps
        RECT after;
    };
    using B = CTrackerOwnerBase;
    // The start is always the box from (20, 10) to (120, 80). A press inside moves it, by (10, 10)
    // to (30, 20, 130, 90), unless NEW_FROM_INSIDE is set or there are no handles; then it draws a
    // new one. A press beside it draws with NEW_QUADRANGLE, and a press on a corner handle goes to
    // the handle even with NEW_FROM_INSIDE.
    const Case cases[] = {
        {B::HANDLES_ACTIVE, {60, 40}, {70, 50}, 8, {30, 20, 130, 90}},
        {B::HANDLES_ACTIVE | B::NEW_QUADRANGLE, {60, 40}, {70, 50}, 8, {30, 20, 130, 90}},
        {B::HANDLES_ACTIVE | B::NEW_QUADRANGLE, {150, 100}, {200, 140}, -1, {150, 100, 200, 140}},
        {B::HANDLES_ACTIVE | B::NEW_QUADRANGLE | B::NEW_FROM_INSIDE, {60, 40}, {90, 70}, -1, {60, 40, 90, 70}},
        {B::HANDLES_ACTIVE | B::NEW_QUADRANGLE | B::NEW_FROM_INSIDE, {119, 79}, {129, 89}, 2, {20, 10, 130, 90}},
        {B::NEW_QUADRANGLE, {60, 40}, {90, 70}, -1, {60, 40, 90, 70}},
    };
    for (const Case& c : cases) {
        // A listener of its own for each case: it leaves the list at the end of the pass, so steps
        // and changes are counted from zero.
        TrackerListener page(picture);
        picture->SetTrackerMode(c.state);
        picture->SetTrackerQuad(Box(20, 10, 120, 80), true);
        Drag(c.from, c.to);
        ASSERT_FALSE(page.steps.empty()) << "state " << c.state;
        EXPECT_EQ(page.steps.front(), c.handle) << "state " << c.state;
        ASSERT_EQ(page.changed.size(), 1u) << "state " << c.state;
        EXPECT_EQ(page.changed[0].second, c.after) << "state " << c.state;
        // Switching off drops the quadrangle, so the next state does not start with the result of
        // this one.
        picture->SetTrackerMode(0);
    }
}

} // namespace

namespace {
// A monitor that takes any picture size it is asked for.
class CSizedMonitor : public CTheNewTrakoGraphics {
public:
    bool ResizeToPicture(SIZE size) override
    {
        // Notes the size and agrees without resizing, so the monitor keeps its 400 x 300 and both
        // passes of the test start from the same picture.
        asked.push_back(size);
        return true;
    }
    std::vector<SIZE> asked;
};

TEST_F(GraphicsTest, FittingTheMonitorToAMovieAsksItForTheTableSizeNearestItsPicture)
{
    auto* monitor = new CSizedMonitor;
    ASSERT_EQ(monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr), 1);
    monitor->SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    ProjektInfo movie{};
    movie.pi_Kind = PROJEKT_KIND_VIP;
    movie.pi_Res[0] = 720;
    movie.pi_Res[1] = 576;
    // The pixels alone would give 720 / 576 = 1.25. The 4:3 size expected below agrees with this
    // field, not with the resolution.
    movie.pi_AspectRatio = 4.0 / 3.0;
    // With flag 4 at once, without it through the questions (the size fits the screen).
    for (const uint32_t flags : {5u, 1u}) {
        // The chosen size and the list are cleared, so that the second pass has to ask again by
        // itself.
        ForgetChosenMonitorSize();
        monitor->asked.clear();
        EXPECT_TRUE(FitVideoMonitorToProject(&movie, flags));
        ASSERT_EQ(monitor->asked.size(), 1u) << flags;
        EXPECT_EQ(monitor->asked[0].cx, 320) << flags; // the 4:3 row nearest 389 x 232
        EXPECT_EQ(monitor->asked[0].cy, 240) << flags;
    }
}
} // namespace

namespace {
// The disc button opens the movie into the disc project, then the arrangers
// show the movies in the display mode now current.
TEST_F(GraphicsTest, TheDiscButtonOpensTheMovieIntoTheDiscThenRefreshesTheArrangers)
{
    CTheNewTrakoGraphics* monitor = Open();
    // Static because the hooks capture nothing. It is cleared first, as entries from an earlier
    // run in the same process would stay.
    static std::vector<std::string> steps;
    steps.clear();
    GetDiscServices().OpenProjectIntoDisc = [] { steps.push_back("disc"); };
    GetViewServices().RefreshArrangerDisplayMode = [] { steps.push_back("arrangers"); };
    // SendMessage returns only after the command was handled, so both steps are already noted in
    // their order.
    monitor->SendMessage(WM_COMMAND, 1094, 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"disc", "arrangers"}));
    // Both hooks are taken out again because the services are shared with other tests.
    GetDiscServices().OpenProjectIntoDisc = nullptr;
    GetViewServices().RefreshArrangerDisplayMode = nullptr;
}

// Loading a project leaves a full screen that covers the main window; one
// on another display stays.
TEST_F(GraphicsTest, ALoadedProjectEndsOnlyAFullScreenOnTheMainWindowsDisplay)
{
    SetDisplayMonitors({{{0, 0, 800, 600}, {0, 0, 800, 600}}, {{800, 0, 1600, 600}, {800, 0, 1600, 600}}});
    CTheNewTrakoGraphics* monitor = Open();
    CMainFrame frame;
    HWND main = CreateWindowEx(0, tev::test::PlainWindowClass(), "main", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
    // A plain window stands in for the main window: the frame object only needs a handle whose
    // position the test can choose.
    frame.Attach(main);
    // The monitor is in full screen on the first display. With the main window at x = 100 it would
    // be covered, and the full screen ends; at x = 900 it is on the other display and the full
    // screen stays.
    const struct {
        int mainLeft;
        bool leaves;
    } cases[] = {{100, true}, {900, false}};
    for (const auto& c : cases) {
        ::SetWindowPos(main, nullptr, c.mainLeft, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Entered anew in each pass, since the first case has left it.
        ASSERT_EQ(monitor->CGraphics::SetFullScreen(true), 1);
        monitor->SendMessage(WM_COMMAND, 34174, 0); // load project
        PumpWindowMessages();
        EXPECT_EQ(!monitor->IsFullScreen(), c.leaves) << c.mainLeft;
        // Ends the full screen that the second case keeps; after the first case there is nothing
        // left to end.
        monitor->CGraphics::SetFullScreen(false);
    }
    // The handle is taken from the frame object before the window is destroyed, so that the object
    // does not go on to own a dead window.
    frame.Detach();
    DestroyWindow(main);
}
} // namespace
