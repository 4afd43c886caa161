// "Crea capitolo..." in the real program on a private X display: the movie
// menu of the project selector opens the chapter-marker dialog on the
// movie, and its OK sets the chapters at the interval chosen.
#include "ExportRoadSupport.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// The movie window's "Capitoli..." in the band of its mode buttons; the
// dialog's face left of its OK button, over the time line; its interval
// choice and its OK.
constexpr int kChapterButtonX = 1183;
constexpr int kDialogFaceX = 450, kDialogFaceY = 580;
constexpr int kIntervalChoiceX = 466, kIntervalChoiceY = 320, kOkX = 694, kOkY = 578;
bool DialogShown(const Screenshot& s) { return IsDialogFace(s.At(kDialogFaceX, kDialogFaceY)); }

class ChapterMarkerStep : public ProgramOnDisplayTest {};

TEST_F(ChapterMarkerStep, TheMovieMenuOpensTheDialog)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path clip = m_dir.Path() / "Vacanze.avi";
    ASSERT_TRUE(MakeCounterClip(clip, 4));
    ASSERT_FALSE(StartWithNewMovie(kDropRow, {clip}).empty()) << ReadFileText(Log());
    ASSERT_TRUE(Click(kChapterButtonX, kModeButtonsY));
    const bool shown = WaitFor(DialogShown);
    EXPECT_TRUE(SaveScreenPng(shown ? "chapter-marker-dialog" : "chapter-marker-no-dialog"));
    ASSERT_TRUE(shown) << ReadFileText(Log());
    ASSERT_TRUE(Click(kIntervalChoiceX, kIntervalChoiceY));
    ASSERT_TRUE(Click(kOkX, kOkY));
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return !DialogShown(s); }));
    EXPECT_TRUE(SaveScreenPng("chapter-marker-made"));
}

} // namespace
