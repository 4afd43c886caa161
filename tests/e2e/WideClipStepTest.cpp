// A high-definition 16:9 clip dropped as the first object of a new 4:3
// movie, in the real program on a private X display: the movie offers to
// take the clip's format, and once it has, the monitor shows the clip in
// its own shape, with black bands above and below.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// The clip goes on the time line's third row; the points below are pixels
// of the 1280x800 display.
// The question's sign and its "Adatta".
constexpr int kQuestionSignX = 360, kQuestionSignY = 340, kAdaptX = 801, kAdaptY = 465;
// In the monitor's picture: a row the 16:9 picture leaves black in the
// 4:3 frame, and a row in its middle.
constexpr int kMonitorX = 960, kLetterboxY = 80, kMiddleY = 200;

bool AdaptQuestionShown(const Screenshot& s) { return ShowsSign(s, kQuestionSignX, kQuestionSignY, Sign::Question); }

bool Colourful(uint32_t c)
{
    const int r = Red(c), g = Green(c), b = Blue(c);
    return std::max({r, g, b}) - std::min({r, g, b}) > 100;
}

class WideClipStep : public ProgramOnDisplayTest {};

} // namespace

TEST_F(WideClipStep, AnHdClipOffersTheNewMovieItsFormat)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg"})
        if (!OnPath(tool))
            GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path clip = m_dir.Path() / "wide.mp4";
    ASSERT_EQ(RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25",
                          "-t", "2", "-pix_fmt", "yuv420p", clip.string()})
                  .exitCode,
              0);
    m_program = std::make_unique<RunningProgram>(
        m_dir.Path() / "out.txt", std::vector<std::string>{},
        std::vector<std::string>{"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"}, true);
    const std::string window = WaitForWindowTitled("^tev4$");
    ASSERT_FALSE(window.empty()) << Output();
    ASSERT_TRUE(WaitForLogLine(Log(), "start-up complete")) << Output();
    ASSERT_TRUE(ShowEditScreen(m_dir.Path() / "screen.rgb"));
    ASSERT_TRUE(SendKeys(window, {"ctrl+n"}) && WaitForLogLine(Log(), "new movie \"", 2));
    const TimeLineOnScreen timeLine = WaitForNewMovieTimeLine(Log());
    ASSERT_TRUE(timeLine.Known()) << ReadFileText(Log());
    ASSERT_EQ(DropOnTimeLine(window, timeLine, kDropRow, {clip}).exitCode, 0);

    ASSERT_TRUE(WaitFor(AdaptQuestionShown)) << "the offer to take the clip's format";
    SaveScreenPng("wide-clip-offer");
    ASSERT_TRUE(Click(kAdaptX, kAdaptY));
    ASSERT_TRUE(WaitForLogLine(Log(), clip.string() + " placed in")) << ReadFileText(Log());
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return !AdaptQuestionShown(s) && s.At(kMonitorX, kLetterboxY) == Rgb(0, 0, 0) &&
               Colourful(s.At(kMonitorX, kMiddleY));
    })) << "the clip in its own shape";
    SaveScreenPng("wide-clip-adapted");
    EXPECT_EQ(EndWithoutSaving(), 0) << Output();
}
