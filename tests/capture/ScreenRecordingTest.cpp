// Screen recording through the capture dialog on the stepped clocks: record
// opens the screen capture dialog, its start records the chosen area of the
// composed screen at the area's size, a click on the notification-area icon
// or the time limit stops it, and the program's windows come back.
#include "capture/ScreenCaptureDlg.h"

#include "tests/support/CaptureDialogFixture.h"
#include "tests/support/MovieTestSupport.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/RectCompare.h"

#include "ResourceIds.h"
#include "capture/CaptureDlgControls.h"
#include "platform/user/Compositor.h"
#include "platform/user/Input.h"
#include "platform/user/NotifyIcon.h"
#include "platform/user/Paint.h"
#include "tvcapture/DirectShowController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

using namespace tev::test;

namespace {

// The width is a whole number of steps, 320 / 16 = 20, so the bar is never split at the edge and
// is back at the left after 20 steps.
constexpr int kBarStep = 16, kPatternWidth = 320, kPatternHeight = 240;
constexpr RECT kPatternRect{96, 96, 96 + kPatternWidth, 96 + kPatternHeight};

// A topmost window with a white bar on black that moves one step each time it is told.
int g_patternStep = 0;

// Paints from g_patternStep alone, so a repaint without a new step gives the same picture.
LRESULT CALLBACK PatternProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Reports the background as erased without drawing, since the paint below covers the whole
    // client area and a recorded frame should not catch a blank state in between.
    if (message == WM_ERASEBKGND)
        return 1;
    if (message != WM_PAINT)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // BeginPaint also marks the window as painted; without it WM_PAINT would keep coming back
    // while messages are pumped.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const RECT all{0, 0, kPatternWidth, kPatternHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const int x = (g_patternStep * kBarStep) % kPatternWidth;
    const RECT bar{x, 0, x + kBarStep, kPatternHeight};
    FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(hwnd, &ps);
    return 0;
}

HWND MakePatternWindow()
{
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &PatternProc;
        wc.lpszClassName = "ScreenPattern";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    // Topmost, so that other windows do not cover the recorded area, and without an owner, so that
    // it stays when the main window hides. WS_EX_NOACTIVATE keeps it from taking the foreground,
    // which one test checks.
    return CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "ScreenPattern", "",
                          WS_POPUP | WS_VISIBLE, kPatternRect.left, kPatternRect.top, kPatternWidth, kPatternHeight,
                          nullptr, nullptr, nullptr, nullptr);
}

// The capture dialog, counting the stops the screen capture dialog reports.
class CountingCapture : public ScriptedCapture {
public:
    using ScriptedCapture::ScriptedCapture;
    int stops = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Code 0 is the stop. It is counted and still passed on, so the capture dialog handles it
        // as usual.
        if (message == WM_CAPTURE_SET_STATE && wParam == 0)
            ++stops;
        return ScriptedCapture::WindowProc(message, wParam, lParam);
    }
};

class ScreenRecordingTest : public CaptureDialogFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below use its devices, dir and main;
        // TearDown runs the other way round.
        CaptureDialogFixture::SetUp();
        screenBefore = GetVirtualScreenSize();
        // A full-screen client area of 1024 x 738 below the caption.
        SetVirtualScreenSize(1024, 758);
        std::filesystem::create_directories(Folder());
        devices.AddScreen();
        g_patternStep = 0;
        pattern = MakePatternWindow();
        main->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        DestroyWindow(pattern);
        SetVirtualScreenSize(screenBefore.cx, screenBefore.cy);
        CaptureDialogFixture::TearDown();
    }
    std::string Folder() const { return (dir.Path() / "rec").string(); }
    // Runs the screen-only capture dialog with the script.
    int RunScreen(std::function<void(CountingCapture&)> script)
    {
        CountingCapture dialog(CAPTURE_KIND_VIDEO, nullptr, 35298, CAPTURE_MODE_SCREEN | CAPTURE_MODE_SCREEN_OPTION);
        // A failed ASSERT inside a script returns from the script only, so control still comes
        // back here and the dialog is closed; otherwise DoModal would not return. The window check
        // covers a script that has closed the dialog itself.
        dialog.script = [&](ScriptedCapture& d) {
            script(dialog);
            if (d.GetSafeHwnd())
                d.EndDialog(IDABORT);
        };
        dialog.DoModal();
        // Read after DoModal, so a stop reported while the dialog closes is counted too.
        return dialog.stops;
    }
    static void Click(CWnd& dialog, int id)
    {
        // Sends the notification a real click would cause. SendMessage returns after the handler
        // has run, so callers can look at the result at once, but a check box is not toggled by
        // it.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog.GetSafeHwnd(), id)));
    }
    // Record pressed, the area put on the pattern window and the screen capture dialog's record pressed.
    CScreenCaptureDlg* StartOnThePattern(CCaptureDlg& d)
    {
        Click(d, IDC_CAP_RECORD);
        CScreenCaptureDlg* screen = d.ScreenCaptureDialog();
        if (!screen)
            return nullptr;
        // Set between the two presses: the screen dialog does not exist before the first, and the
        // second starts recording the area as it stands.
        screen->SetTrackerRect(kPatternRect);
        Click(*screen, IDC_SCR_RECORD);
        PumpWindowMessages();
        // Half a frame: the first frame, of the graph's start, is taken apart from the later ones.
        devices.AdvanceMs(20);
        return screen;
    }
    // Frame by frame: the pattern moves a step, then the clocks go on by a frame.
    void StepFrames(CCaptureDlg& d, int frames)
    {
        // The step is painted before the clocks move, so the frame due in the next 40 ms shows it;
        // 40 ms a frame is 25 frames a second. UpdateWindow paints at once, but only what
        // InvalidateRect has marked. The loop ends early once recording has stopped, so frames is
        // an upper limit.
        for (int i = 0; i < frames && d.Controller()->IsRecording(); ++i) {
            ++g_patternStep;
            InvalidateRect(pattern, nullptr, FALSE);
            UpdateWindow(pattern);
            devices.AdvanceMs(40);
            PumpWindowMessages();
        }
    }
    static std::string RecordedFile(CCaptureDlg& d)
    {
        RecordItem* item = nullptr;
        // An empty string stands for no recorded item or an item without files; otherwise the path
        // of the item's first file is returned.
        if (!d.GetRecordedItem(0, &item) || !item->PhysFiles().GetHeadPosition())
            return {};
        POSITION p = item->PhysFiles().GetHeadPosition();
        return item->PhysFiles().GetNext(p)->path;
    }

    SIZE screenBefore{};
    HWND pattern = nullptr;
};

TEST_F(ScreenRecordingTest, TheChosenAreaIsRecordedAtItsSizeUntilTheIconIsClicked)
{
    std::string recorded;
    bool mainShownAfter = false;
    // A tool window of the main window's: it steps aside with it.
    HWND tool = CreateWindowEx(WS_EX_TOOLWINDOW, PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 800, 40, 100, 100,
                               main->GetSafeHwnd(), nullptr, nullptr, nullptr);
    // The dialog is gone when RunScreen returns, so what is checked afterwards is copied into
    // recorded and mainShownAfter from inside the script.
    const int stops = RunScreen([&](CountingCapture& d) {
        d.SetRecordName(Folder().c_str());
        ASSERT_NE(d.Controller(), nullptr);
        ASSERT_TRUE(d.Controller()->IsScreenCaptureDevice());
        CScreenCaptureDlg* screen = StartOnThePattern(d);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(d.Controller()->IsRecording()) << ::testing::PrintToString(BoxTexts());
        EXPECT_FALSE(main->IsWindowVisible()) << "the program steps aside while the screen is recorded";
        EXPECT_FALSE(IsWindowVisible(tool));
        EXPECT_FALSE(IsDlgItemChecked(&d, IDC_CAP_VIDEO_ON)) << "no preview of the screen while it is recorded";
        EXPECT_TRUE(screen->IsWindowVisible()) << "the dialog stays, as the capture dialog asked";
        RECT placed{};
        screen->GetWindowRect(&placed);
        // The full-screen area is 1024 x 738 here, so the dialog ends at 1004 and 718.
        EXPECT_EQ(placed.right, GetSystemMetrics(SM_CXFULLSCREEN) - 20) << "at the screen's bottom right";
        EXPECT_EQ(placed.bottom, GetSystemMetrics(SM_CYFULLSCREEN) - 20);

        // 125 frames of 40 ms are five seconds of the stepped clock; the recording is still
        // running when the icon is looked up.
        StepFrames(d, 125);
        HWND icon = FindNotifyIconWindow(screen->GetSafeHwnd(), kScreenCaptureTrayIconId);
        ASSERT_NE(icon, nullptr);
        RECT at{};
        GetWindowRect(icon, &at);
        ClickAt((at.left + at.right) / 2, (at.top + at.bottom) / 2);
        PumpWindowMessages();
        EXPECT_FALSE(d.Controller()->IsRecording());
        EXPECT_EQ(FindNotifyIconWindow(screen->GetSafeHwnd(), kScreenCaptureTrayIconId), nullptr);
        EXPECT_FALSE(screen->IsWindowVisible());
        EXPECT_TRUE(IsDlgItemChecked(&d, IDC_CAP_VIDEO_ON));
        const CaptureSettings& kept = GetCaptureSettings();
        EXPECT_EQ(kept.screenCaptureFlags, screen->GetOptionFlags()) << "the options kept for the next time";
        // The area is kept without the frame's band, exactly as it was set.
        EXPECT_EQ(RECT({kept.trackerLeft, kept.trackerTop, kept.trackerRight, kept.trackerBottom}), kPatternRect);
        EXPECT_EQ(RECT({kept.dialogLeft, kept.dialogTop, kept.dialogRight, kept.dialogBottom}),
                  screen->GetDialogRect());
        EXPECT_TRUE(IsWindowVisible(tool)) << "back with the main window";
        mainShownAfter = main->IsWindowVisible() != FALSE;
        ASSERT_EQ(d.GetRecordedCount(), 1);
        recorded = RecordedFile(d);
    });
    DestroyWindow(tool);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(mainShownAfter);
    ASSERT_FALSE(recorded.empty()) << ::testing::PrintToString(BoxTexts());
    const auto frames = dir.Path() / "frames";
    std::filesystem::create_directory(frames);
    const auto check = RunPythonScript("export/zqv_check.py", {recorded, frames.string()});
    ASSERT_EQ(check.exitCode, 0) << check.output;
    auto facts = Fields(check.output);
    EXPECT_EQ(facts["width"], "320");
    EXPECT_EQ(facts["height"], "240");
    // Two frames either way are allowed for the start and the stop.
    EXPECT_NEAR(std::stoi(facts["frames"]), 125, 2);
    const auto read = RunPythonScript("capture/screen_bar_frames.py", {frames.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    facts = Fields(read.output);
    EXPECT_EQ(facts["size"], "320x240");
    std::vector<int> bars;
    std::istringstream list(facts["bars"]);
    for (std::string field; std::getline(list, field, ',');)
        bars.push_back(std::stoi(field));
    // Without a minimum, the loop below would pass on a list that is empty or nearly so.
    ASSERT_GE(bars.size(), 120u);
    for (size_t i = 1; i < bars.size(); ++i) {
        // Adding the width before the remainder handles the wrap: from 304 to 0 gives (0 - 304 +
        // 320) % 320 = 16. A repeated frame would give 0 and a skipped one 32, both well outside
        // the tolerance of 2.
        const int moved = (bars[i] - bars[i - 1] + kPatternWidth) % kPatternWidth;
        ASSERT_NEAR(moved, kBarStep, 2) << "each frame one step of the pattern on, at frame " << i << ": "
                                        << facts["bars"];
    }
}

TEST_F(ScreenRecordingTest, TheTimeLimitStopsThroughTheScreenDialogOnceAndBringsTheMainWindowBack)
{
    bool inFront = false;
    const int stops = RunScreen([&](CountingCapture& d) {
        d.SetRecordName(Folder().c_str());
        // The click sent next does not change the check mark, so the mark is set first and the
        // click then runs the handler that reads the new state.
        SetDlgItemChecked(&d, IDC_CAP_TIME_LIMIT, true);
        Click(d, IDC_CAP_TIME_LIMIT);
        ASSERT_NE(StartOnThePattern(d), nullptr);
        ASSERT_TRUE(d.Controller()->IsRecording());
        // 1750 frames are 70 seconds, ten more than the limit, and StepFrames leaves as soon as
        // the recording ends.
        StepFrames(d, 70 * 25);
        EXPECT_FALSE(d.Controller()->IsRecording()) << "a minute's limit";
        // Two more seconds, in steps with messages handled in between, give timers and posted
        // messages their turn, so that a second stop would show up in the count.
        for (int i = 0; i < 10; ++i) {
            devices.AdvanceMs(200);
            PumpWindowMessages();
        }
        inFront = main->IsWindowVisible() && GetForegroundWindow() == main->GetSafeHwnd();
        EXPECT_FALSE(IsDlgItemChecked(&d, IDC_CAP_TIME_LIMIT));
        EXPECT_EQ(d.GetRecordedCount(), 1);
    });
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(inFront);
}

TEST_F(ScreenRecordingTest, AFullDiskEndsTheScreenRecordingThroughTheScreenDialogAndTheProgramComesBack)
{
    constexpr uint64_t kMiB = 1 << 20;
    // Failures leave this function as text, and the one EXPECT outside compares that text with the
    // empty string. The later checks run only while found is empty, so the first reason is the one
    // reported.
    const std::string failure = InPrivateMounts([&]() -> std::string {
        // A small tmpfs over the recording folder lets the test fill a volume without touching the
        // real disk.
        if (mount("none", Folder().c_str(), "tmpfs", 0, "size=96m") != 0)
            return "no tmpfs";
        if (!LeaveFreeOnVolume(Folder(), 30 * kMiB))
            return "could not fill the volume";
        std::string found;
        const int stops = RunScreen([&](CountingCapture& d) {
            d.SetRecordName(Folder().c_str());
            if (!StartOnThePattern(d) || !d.Controller()->IsRecording())
                return void(found = "no recording");
            StepFrames(d, 50);
            // The recording started with 30 MiB free. Lowering that to 24 MiB while it runs has to
            // end it within the next 100 frames, four seconds of the stepped clock.
            if (!LeaveFreeOnVolume(Folder(), 24 * kMiB))
                return void(found = "could not fill the volume further");
            StepFrames(d, 100);
            if (d.Controller()->IsRecording())
                return void(found = "still recording with 24 MiB left");
            if (!main->IsWindowVisible())
                return void(found = "the main window stayed hidden");
            if (d.GetRecordedCount() != 1)
                return void(found = "the recording so far is not kept");
        });
        if (found.empty() && stops != 1)
            found = "stopped " + std::to_string(stops) + " times";
        const auto texts = BoxTexts();
        if (found.empty() && std::count(texts.begin(), texts.end(),
                                        "Spazio su hard disk insufficiente! Registrazione interrotta!\n") != 1)
            found = "not one disk-full message";
        return found;
    });
    EXPECT_EQ(failure, "");
}

TEST_F(ScreenRecordingTest, PlacingTheDialogPutsItAtTheBottomRightOfTheFullScreenArea)
{
    RunScreen([&](CountingCapture& d) {
        RECT rect{0, 0, 320, 240};
        // The rectangle keeps its 320 x 240 and moves to 20 pixels from the right and bottom: 1024
        // - 20 = 1004 and 738 - 20 = 718, so left is 684 and top 478.
        EXPECT_EQ(d.SendMessage(WM_CAPTURE_SET_STATE, SCREEN_CODE_PLACE_DIALOG, reinterpret_cast<LPARAM>(&rect)), 0);
        // The expected numbers rest on this height, 758 less 20 for the caption, so the test stops
        // here if it differs.
        ASSERT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 738);
        EXPECT_EQ(rect.left, 684);
        EXPECT_EQ(rect.top, 478);
        EXPECT_EQ(rect.right, 1004);
        EXPECT_EQ(rect.bottom, 718);
    });
}

} // namespace
