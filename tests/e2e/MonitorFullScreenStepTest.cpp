// The video monitor's full screen in the real program on a private X
// display: its transport's full-screen button spreads it over the screen,
// and Escape brings it back into the main screen, picture and transport
// controls where they were.
#include "MediaClips.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

using namespace tev::test;

namespace {

// The track the clip is dropped on.
// The docked monitor with its transport band, and the band's full-screen button.
constexpr int kMonitorLeft = 740, kMonitorTop = 64, kMonitorRight = 1192, kMonitorBottom = 463;
constexpr int kFullScreenX = 1176, kFullScreenY = 439;
// A point of the edit screen's media explorer list, left of the monitor.
constexpr int kPanelX = 300, kPanelY = 300;

bool IsWhitePanel(uint32_t c) { return c == Rgb(255, 255, 255); }

// The docked monitor shows a picture: most of its pixels are not black. The
// empty movie's picture is black, and stays so until the dropped clip's
// first frame is on the screen.
bool MonitorShowsPicture(const Screenshot& s)
{
    int lit = 0, all = 0;
    for (int y = kMonitorTop; y < kMonitorBottom; ++y)
        for (int x = kMonitorLeft; x < kMonitorRight; ++x, ++all)
            lit += s.At(x, y) != Rgb(0, 0, 0);
    return lit * 2 > all;
}

// The share of the docked monitor's pixels that two screens have alike.
double MonitorAlike(const Screenshot& a, const Screenshot& b)
{
    int alike = 0, all = 0;
    for (int y = kMonitorTop; y < kMonitorBottom; ++y)
        for (int x = kMonitorLeft; x < kMonitorRight; ++x, ++all)
            alike += a.At(x, y) == b.At(x, y);
    return double(alike) / all;
}

using MonitorFullScreenStep = ProgramOnDisplayTest;

} // namespace

TEST_F(MonitorFullScreenStep, EscapePutsTheFullScreenMonitorBackWithItsTransportControls)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path clip = m_dir.Path() / "clip.avi";
    ASSERT_TRUE(MakeCounterClip(clip.string(), 4));
    const std::string window = StartWithNewMovie(kDropRow, {clip});
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
    // Two screens alike in a row with the clip's frame in the monitor: the
    // docked monitor has settled.
    Screenshot docked = TakeScreenshot(m_dir.Path() / "screen.rgb");
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        const bool settled = IsWhitePanel(s.At(kPanelX, kPanelY)) && MonitorShowsPicture(s) &&
                             MonitorAlike(s, docked) == 1.0;
        docked = s;
        return settled;
    }));

    ASSERT_TRUE(Click(kFullScreenX, kFullScreenY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !IsWhitePanel(s.At(kPanelX, kPanelY)); }))
        << "the full screen";
    SaveScreenPng("monitor-full-screen");

    ASSERT_TRUE(SendKeys(window, {"Escape"}));
    double alike = 0;
    const bool back = WaitFor([&](const Screenshot& s) {
        alike = MonitorAlike(s, docked);
        return IsWhitePanel(s.At(kPanelX, kPanelY)) && alike > 0.99;
    });
    SaveScreenPng("monitor-after-escape");
    EXPECT_TRUE(back) << "the docked monitor came back with " << alike << " of its pixels";
}
