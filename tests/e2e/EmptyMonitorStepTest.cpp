// The monitor of the real program on a private X display shows only what the
// movie holds: once the clip it showed is gone, its picture is black, and an
// undo brings the clip's picture back.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace tev::test;

namespace {

bool IsClipRed(uint32_t c) { return Red(c) > 200 && Green(c) < 60 && Blue(c) < 60; }
bool IsPictureBlack(uint32_t c) { return Red(c) < 16 && Green(c) < 16 && Blue(c) < 16; }

// How many of a grid of points over the monitor's picture pass `test`, of 100.
template <class Test>
int PicturePoints(const Screenshot& s, Test test)
{
    int passed = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            passed += test(s.At(kPictureLeft + 20 + i * (kPictureWidth - 40) / 9,
                                kPictureTop + 20 + j * (kPictureHeight - 40) / 9));
    return passed;
}

class EmptyMonitorStep : public ProgramOnDisplayTest {
protected:
    bool MakeRedClip(const std::filesystem::path& path) const
    {
        return RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=320x240:r=25:d=2", "-f",
                           "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v", "mjpeg", "-c:a", "pcm_s16le",
                           path.string()})
                   .exitCode == 0;
    }
};

} // namespace

TEST_F(EmptyMonitorStep, TheMonitorTurnsBlackWhenItsClipIsDeletedAndShowsItAgainAfterUndo)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path red = m_dir.Path() / "red.avi";
    ASSERT_TRUE(MakeRedClip(red));
    const std::string window = StartWithNewMovie(0, {red});
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return PicturePoints(s, IsClipRed) == 100; }))
        << "the clip's picture on the monitor";

    // The clip clicked on the time line, and the Delete key.
    const TimeLineOnScreen timeLine = LastTimeLineOnScreen(ReadFileText(Log()));
    ASSERT_TRUE(timeLine.Known());
    ASSERT_TRUE(Click(timeLine.left + 60, timeLine.RowMiddle(0) + 8));
    ASSERT_EQ(RunCommand({"xdotool", "key", "Delete"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return PicturePoints(s, IsPictureBlack) == 100; }))
        << "the emptied movie's monitor is black";
    SaveScreenPng("monitor-after-delete", "560x400+720+40");

    ASSERT_EQ(RunCommand({"xdotool", "key", "ctrl+z"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return PicturePoints(s, IsClipRed) == 100; }))
        << "the clip's picture back after the undo";
}

// With the only movie closed there is nothing to show: the monitor does not
// keep the picture of a movie that is gone.
TEST_F(EmptyMonitorStep, TheMonitorTurnsBlackWhenTheOnlyMovieIsClosed)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path red = m_dir.Path() / "red.avi";
    ASSERT_TRUE(MakeRedClip(red));
    m_program = std::make_unique<RunningProgram>(
        m_dir.Path() / "out.txt", std::vector<std::string>{},
        std::vector<std::string>{"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"}, true);
    const std::string window = WaitForMainScreen(m_dir.Path());
    ASSERT_FALSE(window.empty()) << Output();
    // The movie the program starts with closed, and a new one with the clip.
    ASSERT_TRUE(SendKeys(window, {"ctrl+F4"}));
    ASSERT_TRUE(WaitForLogLine(Log(), "movie \"Film.MVM\" closed")) << ReadFileText(Log());
    ASSERT_TRUE(NewMovieWithDroppedFiles(window, Log(), 0, {red}));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return PicturePoints(s, IsClipRed) == 100; }))
        << "the clip's picture on the monitor";

    ASSERT_TRUE(SendKeys(window, {"ctrl+F4"}));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(800, 350)); })) << "the save question";
    ASSERT_TRUE(Click(728, 464)) << "No";
    ASSERT_TRUE(WaitForLogLine(Log(), "closed", 2)) << ReadFileText(Log());
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return PicturePoints(s, IsPictureBlack) == 100; }))
        << "the monitor with no movie is black";
    SaveScreenPng("monitor-no-movie");
}
