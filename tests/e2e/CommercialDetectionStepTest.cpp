// Commercial detection in the real program on a private X display, as a
// person opens it: a clip on the time line, its menu's "Trova e taglia
// pubblicità...", the dialog with its options and its start button, and
// "Annulla".
#include "MediaClips.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace tev::test;

namespace {

constexpr int kCcClipX = 300, kCcClipAboveBottom = 7;
// "Trova e taglia pubblicità..." in the clip's menu.
constexpr int kCcEntryX = 400, kCcEntryY = 690;
// A point of the dialog's face over the black monitor (centred on the
// screen), and its "Annulla".
constexpr int kCcFaceX = 800, kCcFaceY = 370, kCcCancelX = 710, kCcCancelY = 585;

bool IsDetectionFace(uint32_t c) { return Red(c) > 230 && (c >> 8 & 0xFF) > 230 && (c & 0xFF) > 230; }

class CommercialDetectionStep : public ProgramOnDisplayTest {};

} // namespace

TEST_F(CommercialDetectionStep, TheClipsMenuOpensTheDetectionDialogAndAnnullaClosesIt)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path clip = m_dir.Path() / "clip.avi";
    ASSERT_TRUE(MakeCounterClip(clip.string(), 4));
    const std::string window = StartWithNewMovie(kDropRow, {clip});
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    const int clipY = timeLine.RowBottom(kDropRow) - kCcClipAboveBottom;
    const std::filesystem::path scratch = m_dir.Path() / "screen.rgb";

    ASSERT_TRUE(Click(kCcClipX, clipY));
    ASSERT_EQ(RunCommand({"xdotool", "click", "3"}).exitCode, 0);
    ASSERT_TRUE(WaitForMenuAt(scratch, kCcEntryX, kCcEntryY)) << "the clip's menu";
    ASSERT_TRUE(Click(kCcEntryX, kCcEntryY));
    const auto shown = [](const Screenshot& s) { return IsDetectionFace(s.At(kCcFaceX, kCcFaceY)); };
    ASSERT_TRUE(WaitFor(shown)) << "the detection dialog";
    SaveScreenPng("commercial-detection-dialog", "440x430+420+180");
    ASSERT_TRUE(Click(kCcCancelX, kCcCancelY));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return !shown(s); })) << "Annulla closes it";
}
