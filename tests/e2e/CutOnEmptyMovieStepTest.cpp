// "Taglia" on a new, empty movie in the real program on a private X display:
// the cut takes nothing away, and a photo brought in afterwards with
// "Importazione file" is drawn on the time line.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// The photo's red picture on a time line row.
int RedPixels(const Screenshot& s, const TimeLineOnScreen& timeLine, int row)
{
    int red = 0;
    for (int y = timeLine.RowTop(row); y < timeLine.RowBottom(row); ++y)
        for (int x = timeLine.left; x < timeLine.right; ++x)
            red += Red(s.At(x, y)) > 200 && Green(s.At(x, y)) < 60 && Blue(s.At(x, y)) < 60;
    return red;
}

// The import page's "Importazione file", and its chooser's face.
constexpr int kImportButtonX = 224, kImportButtonY = 115;
bool PhotoChooserShown(const Screenshot& s) { return s.At(640, 560) == Rgb(240, 240, 240); }

// The movie window's "Incolla" button: its text turns dark once the clipboard
// holds the cut.
bool PasteEnabled(const Screenshot& s)
{
    int dark = 0;
    for (int y = kModeButtonsY - 6; y < kModeButtonsY + 6; ++y)
        for (int x = 960; x < 1000; ++x)
            dark += Red(s.At(x, y)) < 80;
    return dark > 10;
}

using CutOnEmptyMovieStep = ProgramOnDisplayTest;

} // namespace

TEST_F(CutOnEmptyMovieStep, APhotoImportedAfterTheCutIsDrawn)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path photo = m_dir.Path() / "rosso.jpg";
    ASSERT_EQ(RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=red:size=720x576",
                          "-frames:v", "1", photo.string()})
                  .exitCode,
              0);
    m_program = std::make_unique<RunningProgram>(m_dir.Path() / "out.txt", std::vector<std::string>{},
                                                 std::vector<std::string>{"SDL_AUDIODRIVER=dummy"}, true);
    const std::string window = WaitForWindowTitled("^tev4$");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitForLogLine(Log(), "start-up complete")) << ReadFileText(Log());
    const int movies = LogLineCount(Log(), "new movie \"");
    ASSERT_TRUE(SendKeys(window, {"ctrl+n"}) && WaitForLogLine(Log(), "new movie \"", movies + 1));
    const TimeLineOnScreen timeLine = WaitForNewMovieTimeLine(Log());
    ASSERT_TRUE(timeLine.Known()) << ReadFileText(Log());

    ASSERT_TRUE(SendKeys(window, {"ctrl+x"}));
    ASSERT_TRUE(WaitFor(PasteEnabled)) << "no cut";
    bool chooser = false;
    for (int tries = 0; tries < 3 && !chooser; ++tries)
        chooser = Click(kImportButtonX, kImportButtonY) && WaitFor(PhotoChooserShown);
    ASSERT_TRUE(chooser);
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", photo.string()}).exitCode, 0);
    ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
    ASSERT_TRUE(WaitForLogLine(Log(), photo.string() + " placed in")) << ReadFileText(Log());
    const bool drawn = WaitFor([&](const Screenshot& s) { return RedPixels(s, timeLine, 0) > 500; });
    EXPECT_TRUE(SaveScreenPng(drawn ? "cut-then-import" : "cut-then-import-not-drawn"));
    EXPECT_TRUE(drawn) << "the imported photo is not on the time line";
}
