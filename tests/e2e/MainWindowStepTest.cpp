// The main window of the real program when its desktop window is resized
// from outside (xdotool windowsize, as a window manager does): it lays
// itself out at the new size, so that its caption buttons stay on the
// screen and work, its own restore button included. Minimised while a disc
// is copied and restored, it shows its panes where they were. Minimised by
// the user, it is a bar that brings it back, as a second start does.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace tev::test;

namespace {

// The caption's band, where its buttons' light glyphs stand on the dark
// caption, left of the frame's light border.
constexpr int kCaptionTop = 6, kCaptionBottom = 21, kButtonsWidth = 120, kBorder = 5;

bool IsGlyph(uint32_t c) { return Red(c) > 180 && Green(c) > 180 && Blue(c) > 180; }

// The middles of the caption's button glyphs, left to right, in the
// `width` pixels of the window: minimise, maximise or restore, close.
std::vector<int> CaptionButtons(const Screenshot& s, int width)
{
    std::vector<int> middles;
    int runStart = -1;
    for (int x = width - kButtonsWidth; x <= width - kBorder; ++x) {
        bool glyph = false;
        for (int y = kCaptionTop; y < kCaptionBottom && x < width - kBorder; ++y)
            glyph = glyph || IsGlyph(s.At(x, y));
        if (glyph && runStart < 0)
            runStart = x;
        if (!glyph && runStart >= 0) {
            middles.push_back((runStart + x - 1) / 2);
            runStart = -1;
        }
    }
    return middles;
}

// The frame's caption reaches the window's right edge with its three buttons.
bool CaptionButtonsWithin(const Screenshot& s, int width)
{
    const std::vector<int> buttons = CaptionButtons(s, width);
    return buttons.size() == 3 && buttons.back() > width - 30;
}

// Beside the movie window, the MDI client's 2-pixel border (x 8 and 9 on the
// 1280 x 1024 screen) is drawn from the arranger's edges: the monitor stands
// above, out of the client, and lends it no strip of its dark background.
bool ClientBorderTakesTheMonitorsColour(const Screenshot& s)
{
    for (int y = 480; y < 860; ++y)
        for (int x = 8; x < 10; ++x)
            if (s.At(x, y) == Rgb(24, 26, 30))
                return true;
    return false;
}

class MainWindowStep : public ProgramOnDisplayTest {
protected:
    // Starts the program and waits for its main screen with the caption's
    // buttons drawn; its desktop window goes to m_window.
    void StartProgram()
    {
        m_program = std::make_unique<RunningProgram>(m_dir.Path() / "out.txt", std::vector<std::string>{},
                                                     std::vector<std::string>{"LSAN_OPTIONS=detect_leaks=0"}, true);
        m_window = WaitForMainScreen(m_dir.Path());
        ASSERT_FALSE(m_window.empty()) << Output();
        ASSERT_TRUE(WaitFor([](const Screenshot& s) { return CaptionButtonsWithin(s, 1280); })) << "the caption";
    }
    std::string m_window;
};

} // namespace

TEST_F(MainWindowStep, ResizedFromOutsideTheWindowKeepsItsButtonsAndItsRestoreButtonFitsItToTheScreen)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const std::string& window = m_window;

    // Maximised on the full screen, then the desktop window made smaller:
    // the frame fills it again.
    Screenshot shot = TakeScreenshot(m_dir.Path() / "screen.rgb");
    ASSERT_TRUE(Click(CaptionButtons(shot, 1280)[1], (kCaptionTop + kCaptionBottom) / 2)) << "maximise";
    constexpr int kWidth = 1000, kHeight = 650;
    ASSERT_EQ(RunCommand({"xdotool", "windowsize", window, std::to_string(kWidth), std::to_string(kHeight)}).exitCode,
              0);
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        shot = s;
        return CaptionButtonsWithin(s, kWidth);
    })) << "the caption's buttons within the smaller window";
    SaveScreenPng("main-window-resized", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "+0+0");

    // Its restore button brings back the size it had, which the screen no
    // longer holds: the frame stays within the screen, its close button
    // ends the program.
    ASSERT_TRUE(Click(CaptionButtons(shot, kWidth)[1], (kCaptionTop + kCaptionBottom) / 2)) << "restore";
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        shot = s;
        return CaptionButtonsWithin(s, kWidth);
    })) << "the caption's buttons after the restore";
    ASSERT_TRUE(Click(CaptionButtons(shot, kWidth).back(), (kCaptionTop + kCaptionBottom) / 2)) << "close";
    EXPECT_EQ(m_program->WaitForExit(), 0) << Output();
}

namespace {

// The import page's "Copia CD/DVD" and, in the choice it opens, "Copia"; a
// point of the choice's face.
constexpr int kDiscCopyX = 503, kDiscCopyY = 115, kCopyX = 478, kCopyY = 332, kChoiceFaceX = 430, kChoiceFaceY = 390;

// Where the panes stand: the import page's buttons above its description
// line (which the pointer over a button fills), and the movie window across
// the bottom.
struct Band {
    int left, top, right, bottom;
};
constexpr Band kPaneBands[] = {{0, 60, 735, 200}, {0, 470, 1280, 800}};

// The pixels of the panes' bands that differ between two screenshots.
int DifferingPanePixels(const Screenshot& a, const Screenshot& b)
{
    int differing = 0;
    for (const Band& band : kPaneBands)
        for (int y = band.top; y < band.bottom; ++y)
            for (int x = band.left; x < band.right; ++x)
                differing += a.At(x, y) != b.At(x, y);
    return differing;
}

} // namespace

// "Copia" hands the disc to the burner and minimises the main window until
// the burner ends; restored, the window shows its panes where they were.
TEST_F(MainWindowStep, MinimisedWhileTheDiscIsCopiedTheWindowComesBackAsItWas)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    const auto burner = m_dir.Path() / "burner";
    WriteFileText(burner, "#!/bin/sh\nsleep 1\n");
    std::filesystem::permissions(burner, std::filesystem::perms::owner_all);
    const auto installation = m_dir.Path() / "machine/shared" / kCompanyFolder / "_app/installation.ini";
    WriteFileText(installation, "[install]\nBurnerPath=" + burner.string() + "\n");
    std::filesystem::permissions(installation,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const Screenshot before = TakeScreenshot(m_dir.Path() / "before.rgb");

    ASSERT_TRUE(Click(kDiscCopyX, kDiscCopyY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kChoiceFaceX, kChoiceFaceY)); }))
        << "no copy choice";
    ASSERT_TRUE(Click(kCopyX, kCopyY));
    Screenshot after;
    const bool same = WaitFor([&](const Screenshot& s) {
        after = s;
        return DifferingPanePixels(before, s) == 0;
    });
    SaveScreenPng(same ? "main-window-after-disc-copy" : "main-window-after-disc-copy-broken");
    EXPECT_TRUE(same) << DifferingPanePixels(before, after) << " pixels differ";
    EXPECT_EQ(m_program->Terminate(), 0) << Output();
}

namespace {

// The minimised frame's bar at the bottom left of the 1280 x 800 screen,
// on the desktop's colour: clicked near its left end, its caption's colour
// looked at between its title and its buttons, clear of its icon.
constexpr int kBarX = 12, kBarY = 776, kBarCaptionX = 72;
constexpr uint32_t kDesktop = Rgb(58, 110, 165), kBarCaption = Rgb(44, 56, 78);

bool ShowsOnlyTheBar(const Screenshot& s)
{
    return s.At(kBarCaptionX, kBarY) == kBarCaption && s.At(640, 400) == kDesktop;
}

// The movie list's right border, which the first layout of the import page
// leaves undrawn, is drawn by a full repaint: its column may differ.
constexpr int kRedrawnBorder = 2 * 150;

// Where the screen differs from `before`: the bounds of the differing pixels.
struct Difference {
    int pixels = 0;
    int left = 1280, top = 800, right = 0, bottom = 0;
};
Difference DifferenceFrom(const Screenshot& before, const Screenshot& s)
{
    Difference d;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1280; ++x)
            if (before.At(x, y) != s.At(x, y)) {
                ++d.pixels;
                d.left = std::min(d.left, x);
                d.top = std::min(d.top, y);
                d.right = std::max(d.right, x + 1);
                d.bottom = std::max(d.bottom, y + 1);
            }
    return d;
}

std::ostream& operator<<(std::ostream& out, const Difference& d)
{
    return out << d.pixels << " pixels differ within " << d.left << "," << d.top << " - " << d.right << "," << d.bottom;
}

} // namespace

// Minimised by its caption button, the main window is a bar at the bottom of
// the screen (no task bar stands for it): a click on the bar brings the
// window back whole, as it was. Minimised again, a second start
// of the program finds it and brings it back before it asks its question.
TEST_F(MainWindowStep, MinimisedItIsABarThatBringsItBackAsDoesASecondStart)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The pointer rests where nothing lights up under it.
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", "640", "0"}).exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Screenshot before = TakeScreenshot(m_dir.Path() / "before.rgb");
    EXPECT_FALSE(ClientBorderTakesTheMonitorsColour(before));
    const auto minimise = [&] {
        return Click(CaptionButtons(before, 1280)[0], (kCaptionTop + kCaptionBottom) / 2) && WaitFor(ShowsOnlyTheBar);
    };
    Difference left;
    const auto restoredWhole = [&] {
        return RunCommand({"xdotool", "mousemove", "640", "0"}).exitCode == 0 && WaitFor([&](const Screenshot& s) {
                   left = DifferenceFrom(before, s);
                   return left.pixels <= kRedrawnBorder;
               });
    };

    const bool minimised = minimise();
    SaveScreenPng("main-window-minimised", "200x40+0+760");
    ASSERT_TRUE(minimised) << "the bar";
    ASSERT_TRUE(Click(kBarX, kBarY));
    const bool whole = restoredWhole();
    SaveScreenPng(whole ? "main-window-restored" : "main-window-restored-broken");
    EXPECT_TRUE(whole) << "the window as it was before the minimise: " << left;

    ASSERT_TRUE(minimise()) << "the bar, again";
    RunningProgram second(m_dir.Path() / "second.txt", {}, {"TEV4_UI_ANSWERS=no", "LSAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(second.WaitForExit(), 0) << ReadFileText(m_dir.Path() / "second.txt");
    EXPECT_TRUE(restoredWhole()) << "the second start brought the window back: " << left;
    EXPECT_EQ(m_program->Terminate(), 0) << Output();
}
