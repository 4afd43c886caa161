// The start-up's process monitor: trace lines per mode and level with their
// times, texts on the splash window or in the status line, and the splash
// window itself.
#include "TestSupport.h"
#include "KeptServiceTables.h"
#include "WindowPicture.h"
#include "core/Logger.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Compositor.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "platform/win32/Errors.h"
#include "shell/ProcessMonitor.h"
#include "shell/SplashWnd.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

using namespace tev::test;

namespace {

// A counter of 1000 ticks a second that the test moves.
LONGLONG g_counter = 0;
// Result of the faked frequency query. When false the query still fills in 1000, so only a monitor
// that heeds the return value notices the failure.
bool g_counterWorks = true;
// Every text sent to SetStatusText, in order, including the empty one that clears the line.
std::vector<std::string> g_statusLine;

struct Monitor : ::testing::Test {
    void SetUp() override
    {
        IsolateUserFolders(dir.Path());
        log = dir / "monitor.log";
        GetGlobalLogger().SetLogFile(log.c_str());
        SetGlobalLogLevel(1);
        // These lambdas capture nothing, so what they hand out lives in the variables above, which
        // are reset below. At 1000 ticks a second g_counter reads as milliseconds.
        GetShellServices().QueryFrequency = [](LARGE_INTEGER* f) {
            f->QuadPart = 1000;
            return BOOL(g_counterWorks);
        };
        GetShellServices().QueryCounter = [](LARGE_INTEGER* c) {
            c->QuadPart = g_counter;
            return TRUE;
        };
        GetMainFrameServices().SetStatusText = [](const char* text) { g_statusLine.push_back(text); };
        g_counter = 0;
        g_counterWorks = true;
        g_statusLine.clear();
    }
    void TearDown() override
    {
        // A test that stopped at a failed ASSERT may leave its monitor open, and the next test's
        // ProcessMonitorOpen would then return E_FAIL.
        ProcessMonitorCloseIfOpen();
        // The writer thread finishes this test's lines before the next test
        // points the log elsewhere.
        LogPrintfAlways("monitor test done");
        // Called for its wait alone; the returned lines are dropped.
        Lines("monitor test done");
        SetGlobalLogLevel(5);
    }
    // The monitor's lines of the log, from its name on, once `last` is there.
    std::vector<std::string> Lines(const std::string& last)
    {
        // Running out of time is not reported here: the lines found so far are returned, and the
        // caller's comparison fails on them.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ReadFileText(log).find(last) == std::string::npos && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::string> lines;
        std::istringstream in(ReadFileText(log));
        for (std::string line; std::getline(in, line);) {
            // getline splits at the line feed only, so a carriage return would stay at the end and
            // spoil the comparison with the expected texts.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (const size_t at = line.find("StartMon: "); at != std::string::npos)
                lines.push_back(line.substr(at));
        }
        return lines;
    }
    TempDir dir;
    std::string log;
    KeptServiceTables keptTables;
};

// A step ends the one before it on its level. Avvio runs from tick 0 to 100 (0.100s) and Audio
// from 100 to 300 (0.200s), because Video at 200 is a level deeper and leaves no trace in mode 2.
// The source position appears in the Enter line only.
TEST_F(Monitor, EachModeTracesItsShare)
{
    struct Case {
        int mode;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {}},
        {1, {"StartMon: Open", "StartMon: Close (ProcessTime = 0.300s) "}},
        {2,
         {"StartMon: Open", "StartMon: Enter - Avvio", "StartMon: Leave - Avvio (Time = 0.100s)",
          "StartMon: Enter - Audio (shell.cpp::12)", "StartMon: Leave - Audio (Time = 0.200s)",
          "StartMon: Close (ProcessTime = 0.300s) "}},
    };
    for (const Case& c : cases) {
        // Lines() returns everything the monitor wrote to the file `log` names, so each mode needs
        // its own file, and `log` has to move along with the logger.
        GetGlobalLogger().SetLogFile((dir / ("mode" + std::to_string(c.mode) + ".log")).c_str());
        log = dir / ("mode" + std::to_string(c.mode) + ".log");
        // Has to come before the open, which takes its start time from the counter. Left at 300 by
        // the previous mode, it would make the times run backwards.
        g_counter = 0;
        ASSERT_EQ(ProcessMonitorOpen("StartMon", nullptr, "Avvio", c.mode, kMonitorNoSplash), S_OK);
        g_counter = 100;
        ProcessMonitorStep("Audio", "shell.cpp", 12, 0);
        g_counter = 200;
        ProcessMonitorStep("Video", nullptr, 0, 1); // level 1: traced in mode 3 only
        g_counter = 300;
        ASSERT_EQ(ProcessMonitorClose(0), S_OK);
        LogPrintfAlways("end of mode %d", c.mode);
        EXPECT_EQ(Lines("end of mode"), c.lines) << "mode " << c.mode;
    }
}

TEST_F(Monitor, LevelsNestAndSkippedLevelsAreNamed)
{
    ASSERT_EQ(ProcessMonitorOpen("StartMon", "Inizio", nullptr, 3, kMonitorNoSplash), S_OK);
    g_counter = 500;
    ProcessMonitorStep("Profondo", nullptr, 0, 2);
    g_counter = 750;
    // Back on level 0, this ends all open levels, deepest first: level 2 and the skipped level 1
    // after 750 - 500 = 250 ticks, Inizio after 750.
    ProcessMonitorStep("Di nuovo", nullptr, 0, 0);
    ProcessMonitorStep("Invisibile", nullptr, 0, 6); // shown, never traced
    g_counter = 1000;
    ProcessMonitorClose(kMonitorCloseMissing);
    const std::vector<std::string> expected = {
        "StartMon: Open",
        "StartMon: Enter - Inizio",
        "StartMon: Enter - \t(skipped hierarchy)",
        "StartMon: Enter - \t\tProfondo",
        "StartMon: Leave - \t\tProfondo (Time = 0.250s)",
        "StartMon: Leave - \t(skipped hierarchy) (Time = 0.250s)",
        "StartMon: Leave - Inizio (Time = 0.750s)",
        "StartMon: Enter - Di nuovo",
        "StartMon: Leave - Di nuovo (Time = 0.250s)",
        "StartMon: Close (ProcessTime = 1.000s) ; manual Close was missing!",
    };
    // The text waited for stands at the end of the Close line, the last one written, so the
    // earlier lines are in the file by then.
    EXPECT_EQ(Lines("manual Close was missing!"), expected);
    EXPECT_EQ(g_statusLine, (std::vector<std::string>{"Profondo", "Di nuovo", "Invisibile", ""}))
        << "no splash window: the steps in the status line, cleared at the close";
}

TEST_F(Monitor, OneMonitorAtATimeAndNoneAfterClose)
{
    ASSERT_EQ(ProcessMonitorOpen("StartMon", nullptr, "Primo", 1, kMonitorNoSplash), S_OK);
    // A refused open must leave the running monitor as it was: the step without a text below still
    // shows "Primo", not "Secondo".
    EXPECT_EQ(ProcessMonitorOpen("Altro", nullptr, "Secondo", 3, kMonitorNoSplash), E_FAIL);
    ProcessMonitorStep(nullptr, nullptr, 0, 0);
    EXPECT_EQ(g_statusLine, std::vector<std::string>{"Primo"}) << "the first monitor's default text";
    EXPECT_EQ(ProcessMonitorStepId(99999999, nullptr, 0, 0), E_FAIL);
    EXPECT_EQ(g_statusLine.size(), 1u) << "a missing string shows nothing";
    EXPECT_EQ(ProcessMonitorClose(0), S_OK);
    EXPECT_EQ(ProcessMonitorClose(0), E_FAIL);
    // Without a monitor a step reports E_FAIL but still puts its text in the status line; the
    // trace-only step after it shows nothing.
    EXPECT_EQ(ProcessMonitorStep("Tardi", nullptr, 0, 0), E_FAIL);
    EXPECT_EQ(ProcessMonitorStep("Solo traccia", nullptr, 0, kStepTraceOnly), E_FAIL);
    EXPECT_EQ(g_statusLine, (std::vector<std::string>{"Primo", "", "Tardi"})) << "the close clears the line";
    // Ticks 0 to 1000 would be one second at the faked rate; after the close the answer is -1.0,
    // the value a failing counter gives too.
    EXPECT_EQ(ProcessMonitorElapsed(0, 1000), -1.0);
}

TEST_F(Monitor, BrokenCounterPrintsMinusOne)
{
    g_counterWorks = false;
    ASSERT_EQ(ProcessMonitorOpen("StartMon", "Uno", nullptr, 2, kMonitorNoSplash), S_OK);
    ProcessMonitorStep(std::string(300, 'x').c_str(), nullptr, 0, 0);
    ProcessMonitorClose(0);
    const auto lines = Lines("ProcessTime");
    // Open, Enter and Leave for each of the two steps, and Close. An ASSERT, because the checks
    // below index into the lines.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "StartMon: Leave - Uno (Time = -1.000s)");
    EXPECT_EQ(lines[3], "StartMon: Enter - " + std::string(255, 'x')) << "texts are cut to 255 characters";
    EXPECT_EQ(lines[5], "StartMon: Close (ProcessTime = -1.000s) ");
}

// A splash picture with a 24-bit background and the skin's text format.
struct Splash : Monitor {
    void WriteFiles(const std::string& textFormat)
    {
        // Colours have red in the low byte, as in a COLORREF: 0x00C0FF is RGB(0xFF, 0xC0, 0x00).
        // The lower band starts at row 80, so row 88, 12 up from the bottom, lies inside it.
        WriteBmp(dir / "Splash.bmp", 200, 100, [](int, int y) { return y < 80 ? 0x804020u : 0x00C0FFu; });
        WriteFileText(dir / "surface.ini", "[Splashscreen]\n" + textFormat);
    }
};

TEST_F(Splash, TextLineFromTheSkinOrItsDefault)
{
    struct Case {
        const char* format;
        RECT expected; // top -1: the default line
    } cases[] = {
        {"progress.offset=10,20,150,40\n", {10, 20, 150, 40}},
        {"progress.offset=10,20,200,40\n", {-1, -1, -1, -1}}, // reaches the right edge
        {"progress.offset=10,-2,150,40\n", {-1, -1, -1, -1}},
        {"", {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        WriteFiles(c.format);
        CSplashWnd splash;
        ASSERT_TRUE(splash.ShowSplashFrom(dir / "Splash.bmp", dir / "surface.ini")) << c.format;
        const RECT r = splash.GetTextRect();
        if (c.expected.top >= 0) {
            EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.format;
        } else {
            // The default line follows from the 200 x 100 picture: 4 pixels in from either side,
            // and its bottom at 100 - 12 = 88. The top depends on the font, so only a minimum
            // height is checked.
            EXPECT_EQ(r.left, 4) << c.format;
            EXPECT_EQ(r.right, 196) << c.format;
            EXPECT_EQ(r.bottom, 88) << c.format;
            EXPECT_GT(r.bottom - r.top, 5) << "the sample text's height";
        }
        EXPECT_EQ(splash.GetBackgroundColor(), RGB(0xFF, 0xC0, 0x00)) << "the pixel 12 rows up from the bottom";
        EXPECT_TRUE(splash.IsTopmost());
    }
    // The loop's last round left both files in place, so each of the two calls lacks exactly one
    // of them. Neither may leave a window behind.
    CSplashWnd missing;
    EXPECT_FALSE(missing.ShowSplashFrom(dir / "Splash.bmp", dir / "none.ini")) << "without surface.ini";
    EXPECT_FALSE(missing.ShowSplashFrom(dir / "none.bmp", dir / "surface.ini"));
    EXPECT_FALSE(missing.GetSafeHwnd());
}

TEST_F(Splash, StepsDrawOnTheSplashAndItClosesForAModalDialog)
{
    // White occurs in neither band of the picture, so white pixels in the window can be counted as
    // text.
    WriteFiles("progress.offset=10,70,190,95\nprogress.color=255,255,255\n");
    CSplashWnd splash;
    ASSERT_TRUE(splash.ShowSplashFrom(dir / "Splash.bmp", dir / "surface.ini"));
    PumpPendingMessages();
    RECT window{};
    ::GetWindowRect(splash.m_hWnd, &window);
    // Counts the pure white pixels between two rows of the window, over the columns 10 to 190 of
    // the text line. The mask drops the top byte, which is no part of the colour.
    const auto inkIn = [&](int top, int bottom) {
        const ScreenImage& screen = ComposeScreen();
        int ink = 0;
        for (int y = window.top + top; y < window.top + bottom; ++y)
            for (int x = window.left + 10; x < window.left + 190; ++x)
                ink += (screen.ColorAt(x, y) & 0xFFFFFF) == RGB(255, 255, 255);
        return ink;
    };
    EXPECT_EQ(inkIn(70, 95), 0);
    splash.SetProgressText("Caricamento degli effetti");
    EXPECT_GT(inkIn(70, 95), 20) << "drawn at once, without the message loop";
    EXPECT_EQ(inkIn(0, 60), 0);

    splash.SetTopmost(false);
    EXPECT_FALSE(splash.IsTopmost());

    // A disabled main window (a modal dialog is up) closes the splash.
    CWinApp app("tev4");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "tev4", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, nullptr, 0));
    app.m_pMainWnd = &main;
    main.EnableWindow(FALSE);
    // Disabling the main window sends nothing to the splash itself. WM_NULL asks for no action but
    // gives the splash a message on which to notice the change.
    splash.SendMessage(WM_NULL);
    EXPECT_FALSE(splash.IsAlive());
    EXPECT_FALSE(splash.IsVisibleOnScreen());
    // The application must not keep pointing at a window that is about to be destroyed.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST_F(Monitor, ShowsTheProgramsSplashWhileOpen)
{
    // Mode 0 writes no trace, yet the splash appears: the mode governs the log, the last argument
    // the window.
    ASSERT_EQ(ProcessMonitorOpen("StartMon", nullptr, "Avvio", 0, 0), S_OK);
    ASSERT_NE(ProcessMonitorSplash(), nullptr);
    // Taken now, because after the close only the bare handle can still be asked about.
    const HWND window = ProcessMonitorSplash()->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(ProcessMonitorSplash()->GetProgressText(), "Avvio");
    ProcessMonitorStep("Effetti", nullptr, 0, kStepFlipTopmost);
    EXPECT_FALSE(ProcessMonitorSplash()->IsTopmost());
    ProcessMonitorStep("Solo traccia", nullptr, 0, kStepTraceOnly);
    EXPECT_TRUE(ProcessMonitorSplash()->IsTopmost()) << "any step without the flip puts it on top again";
    EXPECT_EQ(ProcessMonitorSplash()->GetProgressText(), "Effetti");
    EXPECT_TRUE(g_statusLine.empty());
    ProcessMonitorClose(0);
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(Splash, TheProgramsSplashPicture)
{
    CSplashWnd splash;
    const std::string skin = tev::test::SourceDir() + "/resources/skin/";
    ASSERT_TRUE(splash.ShowSplashFrom(skin + "SplashScreen.bmp", skin + "default/surface.ini"));
    splash.SetProgressText("Inizializzazione del motore audio...");
    std::vector<uint32_t> pixels;
    SIZE size{};
    ASSERT_TRUE(WriteWindowPng(splash.m_hWnd, tev::test::BinaryDir() + "/splash.png", &pixels, &size));
    EXPECT_EQ(size.cx, 360);
    const RECT line = splash.GetTextRect();
    int ink = 0;
    // The pixels are stored row by row from the top, size.cx to a row, and the text rectangle is
    // used directly as picture coordinates.
    for (int y = line.top; y < line.bottom; ++y)
        for (int x = line.left; x < line.right; ++x)
            ink += (pixels[size_t(y) * size.cx + x] & 0xFFFFFF) == 0xDCE4F0u;
    EXPECT_GT(ink, 30) << "the progress text in the skin's colour";
}

TEST_F(Monitor, WithoutItsPicturesTheStepsGoToTheStatusLine)
{
    // The recorder's picture is not shipped.
    ASSERT_EQ(ProcessMonitorOpen("StartMon", nullptr, "Avvio", 0, kMonitorSplashRecorder), S_OK);
    // The splash object exists even when its picture could not be loaded, so a non-null pointer
    // does not mean that a window is on the screen.
    ASSERT_NE(ProcessMonitorSplash(), nullptr);
    EXPECT_FALSE(ProcessMonitorSplash()->IsVisibleOnScreen());
    ProcessMonitorStep("Mixer", nullptr, 0, 0x21);
    ProcessMonitorStep("Progetto", nullptr, 0, 0);
    // Neither the opening text nor the step with flags 0x21 arrives here. "Progetto" does, and the
    // hidden splash keeps it as its progress text as well.
    EXPECT_EQ(g_statusLine, std::vector<std::string>{"Progetto"});
    EXPECT_EQ(ProcessMonitorSplash()->GetProgressText(), "Progetto");
}

} // namespace
