// The time line of the real program on a private X display, as a person
// uses it: a clip dropped on a new movie, the ruler above the tracks
// clicked, then the thumb of the monitor's position slider dragged. The
// play cursor's red line and the START marker's flag stand where the ruler
// was clicked, then follow the slider.
#include "ProgramOnDisplay.h"
#include "TimeLineOnScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace tev::test;

namespace {

// The monitor's position slider.
constexpr int kSliderY = 409, kSliderLeft = 745, kSliderRight = 1190;

bool IsCursorRed(uint32_t c) { return Red(c) > 200 && Green(c) < 60 && Blue(c) < 60; }
// The light design's accent: the START marker and the slider's played part.
bool IsAccent(uint32_t c) { return c == Rgb(38, 99, 204); }

// The x of the play cursor's line on an empty track row, -1 when none.
int CursorLineX(const Screenshot& s, const TimeLineOnScreen& timeLine)
{
    const int y = timeLine.RowMiddle(timeLine.RowCount() - 1);
    for (int x = timeLine.left; x < timeLine.right; ++x)
        if (IsCursorRed(s.At(x, y)))
            return x;
    return -1;
}

// The START marker's flag stands over the line: accent pixels in the ruler
// within a few pixels of x.
bool StartMarkerAt(const Screenshot& s, const TimeLineOnScreen& timeLine, int x)
{
    int flag = 0;
    for (int dx = -6; dx <= 6; ++dx)
        for (int y = timeLine.rulerTop; y < timeLine.RulerBottom(); ++y)
            flag += IsAccent(s.At(x + dx, y));
    return flag > 20;
}

// The right end of the slider's played part, where its thumb is.
int SliderThumbX(const Screenshot& s)
{
    int last = -1;
    for (int x = kSliderLeft; x < kSliderRight; ++x)
        if (IsAccent(s.At(x, kSliderY)))
            last = x;
    return last;
}

class TimeLineStep : public ProgramOnDisplayTest {};

} // namespace

TEST_F(TimeLineStep, RulerClickAndMonitorSliderMoveThePlayCursorAndTheStartMarker)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path clip = m_dir.Path() / "clip.avi";
    ASSERT_EQ(
        RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=6", "-f", "lavfi",
                    "-i", "sine=frequency=440:duration=6", "-c:v", "mjpeg", "-c:a", "pcm_s16le", clip.string()})
            .exitCode,
        0);
    const std::string window = StartWithNewMovie(0, {clip});
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        const int x = CursorLineX(s, timeLine);
        return x >= timeLine.left && x < timeLine.left + 16;
    })) << "the play cursor at the start of the movie";

    const int rulerClickX = (timeLine.left + timeLine.right) / 3;
    ASSERT_TRUE(Click(rulerClickX, timeLine.RulerMiddle()));
    int clicked = -1;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        clicked = CursorLineX(s, timeLine);
        return std::abs(clicked - rulerClickX) <= 3 && StartMarkerAt(s, timeLine, clicked);
    })) << "the line and the START marker at the ruler's click, the line at "
        << clicked;
    SaveScreenPng("time-line-ruler-click", "1280x" + std::to_string(timeLine.rowEdges.back() - 400) + "+0+400");

    Screenshot before;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        before = s;
        return SliderThumbX(s) > kSliderLeft;
    })) << "the slider's thumb follows the cursor";
    const int thumb = SliderThumbX(before) - 4;
    ASSERT_TRUE(Drag(thumb, kSliderY, thumb + 160, kSliderY));
    int followed = -1;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        followed = CursorLineX(s, timeLine);
        return followed > clicked + 150 && StartMarkerAt(s, timeLine, followed);
    })) << "the line and the START marker follow the slider: the line at "
        << followed << ", clicked at " << clicked;
}
