// A clip moved in the storyboard of the real program on a private X display,
// as a person does it with the mouse: three clips of one colour each dropped
// on the movie's first track, the "Storyboard" button, the first slide
// dragged behind the last. While the button is held the slide darkens, its
// image follows the pointer and the red drop marker stands behind the last
// slide; after the release the slides show the new order.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// A point of each slide's picture, left to right, and the row through them.
constexpr int kSlideX[] = {60, 204, 348};
constexpr int kSlideY = 617;
// Behind the last slide, and where the marker stands there.
constexpr int kBehindX = 450, kMarkerLeft = 426, kMarkerRight = 470;

bool IsRed(uint32_t c) { return Red(c) > 200 && Green(c) < 60 && Blue(c) < 60; }
bool IsGreen(uint32_t c) { return Green(c) > 100 && Red(c) < 60 && Blue(c) < 60; }
bool IsBlue(uint32_t c) { return Blue(c) > 200 && Red(c) < 60 && Green(c) < 60; }
// Half the brightness of the red slide.
bool IsDarkRed(uint32_t c) { return Red(c) > 100 && Red(c) < 150 && Green(c) < 40 && Blue(c) < 40; }

class StoryboardStep : public ProgramOnDisplayTest {
protected:
    bool MakeColourClip(const std::filesystem::path& path, const char* colour) const
    {
        return RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                           std::string("color=c=") + colour + ":s=320x240:r=25:d=2", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=2", "-c:v", "mjpeg", "-c:a", "pcm_s16le", path.string()})
                   .exitCode == 0;
    }
};

} // namespace

TEST_F(StoryboardStep, AClipDraggedBehindTheLastSlideShowsTheMarkerAndMovesThere)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path red = m_dir.Path() / "red.avi", green = m_dir.Path() / "green.avi",
                                blue = m_dir.Path() / "blue.avi";
    ASSERT_TRUE(MakeColourClip(red, "red") && MakeColourClip(green, "0x00c000") && MakeColourClip(blue, "blue"));
    const std::string window = StartWithNewMovie(0, {red, green, blue});
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());

    ASSERT_TRUE(Click(kStoryboardButtonX, kModeButtonsY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        return IsRed(s.At(kSlideX[0], kSlideY)) && IsGreen(s.At(kSlideX[1], kSlideY)) &&
               IsBlue(s.At(kSlideX[2], kSlideY));
    })) << "the three slides in the order dropped";

    // The first slide held and dragged behind the last one.
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", std::to_string(kSlideX[0]), std::to_string(kSlideY), "sleep", "0.1",
                          "mousedown", "1"})
                  .exitCode,
              0);
    for (int x = kSlideX[0] + 20; x <= kBehindX; x += 40)
        ASSERT_EQ(
            RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(kSlideY), "sleep", "0.05"}).exitCode,
            0);
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", std::to_string(kBehindX), std::to_string(kSlideY)}).exitCode, 0);
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        // The marker is pure red, the clip's picture in the image nearly so.
        int marker = 0, image = 0;
        for (int x = kSlideX[2]; x < kBehindX + 80; ++x)
            for (int y = kSlideY - 60; y < kSlideY + 70; ++y) {
                const bool pure = s.At(x, y) == Rgb(255, 0, 0);
                marker += pure && x >= kMarkerLeft && x <= kMarkerRight;
                image += IsRed(s.At(x, y)) && !pure;
            }
        return IsDarkRed(s.At(kSlideX[0], kSlideY)) && marker > 50 && image > 1000;
    })) << "the darkened slide, the marker behind the last slide and the image at the pointer";
    ASSERT_EQ(RunCommand({"xdotool", "mouseup", "1"}).exitCode, 0);

    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return IsGreen(s.At(kSlideX[0], kSlideY)) && IsBlue(s.At(kSlideX[1], kSlideY)) &&
               IsRed(s.At(kSlideX[2], kSlideY));
    })) << "the red clip moved behind the others";
    SaveScreenPng("storyboard-after-drag", "1280x250+0+480");
}

// The storyboard lays out the first track only: a movie whose clip lies on
// the second track shows there, in place of a slide, what is missing and
// where the clip can be seen.
TEST_F(StoryboardStep, AMovieWithNothingOnTheFirstTrackSaysSoInTheStoryboard)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path red = m_dir.Path() / "red.avi";
    ASSERT_TRUE(MakeColourClip(red, "red"));
    const std::string window = StartWithNewMovie(1, {red});
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());

    // In the light design the hint boxes are the soft accent, the words in them dark.
    const auto hintAndWords = [](const Screenshot& s, int fromX, int toX) {
        int hint = 0, words = 0;
        for (int x = fromX; x < toX; ++x)
            for (int y = kSlideY - 25; y < kSlideY + 25; ++y) {
                hint += s.At(x, y) == Rgb(206, 222, 248);
                words += Red(s.At(x, y)) < 100 && Green(s.At(x, y)) < 100;
            }
        return std::pair{hint, words};
    };
    ASSERT_TRUE(Click(kStoryboardButtonX, kModeButtonsY));
    std::pair<int, int> slide, note;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        slide = hintAndWords(s, kSlideX[0] - 40, kSlideX[0] + 40);
        note = hintAndWords(s, kSlideX[1] - 20, kSlideX[2] + 60);
        return slide.first > 1500 && slide.second > 40 && note.first > 4000 && note.second > 100;
    })) << "the empty slide's hint and the note beside it: "
        << slide.first << " " << slide.second << " " << note.first << " " << note.second;
    SaveScreenPng("storyboard-second-track", "1280x250+0+480");
}
