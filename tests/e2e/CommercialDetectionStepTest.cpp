// Commercial detection in the real program on a private X display, as a
// person opens it: a clip on the time line, its menu's "Trova e taglia
// pubblicità...", the dialog with its options and its start button, and
// "Annulla"; and a recording with a break between two black separators,
// found, marked and cut out, the movie then exported without the break.
#include "ExportRoadSupport.h"
#include "MediaClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

using namespace tev::test;

namespace {

constexpr int kCcClipX = 300, kCcClipAboveBottom = 7;
// "Trova e taglia pubblicità..." in the clip's menu.
constexpr int kCcEntryX = 400, kCcEntryY = 690;
// A point of the dialog's face over the black monitor (centred on the
// screen), and its "Annulla".
constexpr int kCcFaceX = 800, kCcFaceY = 370, kCcCancelX = 710, kCcCancelY = 585;
// Its black-bars check, its start button and its OK.
constexpr int kCcBlackBarsX = 462, kCcBlackBarsY = 316, kCcStartX = 550, kCcStartY = 434, kCcOkX = 598, kCcOkY = 580;

bool IsDetectionFace(uint32_t c) { return Red(c) > 230 && (c >> 8 & 0xFF) > 230 && (c & 0xFF) > 230; }

bool DetectionDialogShown(const Screenshot& s) { return IsDetectionFace(s.At(kCcFaceX, kCcFaceY)); }

class CommercialDetectionStep : public ProgramOnDisplayTest {
protected:
    // The program with a new movie of the clip, and the clip's "Trova e
    // taglia pubblicità..." chosen: true once the dialog shows.
    ::testing::AssertionResult OpenDetectionDialog(const std::filesystem::path& clip)
    {
        if (StartWithNewMovie(kDropRow, {clip}).empty())
            return ::testing::AssertionFailure() << Output() << ReadFileText(Log());
        const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
        if (!Click(kCcClipX, timeLine.RowBottom(kDropRow) - kCcClipAboveBottom) ||
            RunCommand({"xdotool", "click", "3"}).exitCode != 0)
            return ::testing::AssertionFailure() << "no click on the clip";
        if (!WaitForMenuAt(m_dir.Path() / "screen.rgb", kCcEntryX, kCcEntryY) || !Click(kCcEntryX, kCcEntryY))
            return ::testing::AssertionFailure() << "the clip's menu";
        if (!WaitFor(DetectionDialogShown))
            return ::testing::AssertionFailure() << "the detection dialog";
        return ::testing::AssertionSuccess();
    }
};

// A recording of 720x576 at 25 fps: programme, 12 black frames, a break of
// 300 frames, 12 black frames, programme.
constexpr int kProgrammeFrames = 100, kBlackFrames = 12, kBreakFrames = 300, kAfterFrames = 150;
bool MakeRecordingWithABreak(const std::string& path)
{
    const auto source = [](const char* kind, int frames) {
        return std::vector<std::string>{"-f", "lavfi", "-i",
                                        std::string(kind) + "s=720x576:r=25:d=" + std::to_string(frames / 25.0)};
    };
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
    for (const auto& input :
         {source("testsrc2=", kProgrammeFrames), source("color=c=black:", kBlackFrames),
          source("testsrc=", kBreakFrames), source("color=c=black:", kBlackFrames), source("testsrc2=", kAfterFrames)})
        argv.insert(argv.end(), input.begin(), input.end());
    argv.insert(argv.end(), {"-filter_complex", "[0][1][2][3][4]concat=n=5:v=1:a=0,format=yuv420p[v]", "-map", "[v]",
                             "-c:v", "mpeg2video", "-q:v", "2", "-g", "12", path});
    return RunCommand(argv).exitCode == 0;
}

} // namespace

TEST_F(CommercialDetectionStep, TheClipsMenuOpensTheDetectionDialogAndAnnullaClosesIt)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path clip = m_dir.Path() / "clip.avi";
    ASSERT_TRUE(MakeCounterClip(clip.string(), 4));
    ASSERT_TRUE(OpenDetectionDialog(clip));
    SaveScreenPng("commercial-detection-dialog", "440x430+420+180");
    ASSERT_TRUE(Click(kCcCancelX, kCcCancelY));
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return !DetectionDialogShown(s); })) << "Annulla closes it";
}

TEST_F(CommercialDetectionStep, ARecordingsBreakIsFoundMarkedAndCutOutFromTheClipsMenu)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg") || !OnPath("ffprobe"))
        GTEST_SKIP() << "Xvfb, xdotool, import, ffmpeg and ffprobe are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path recording = m_dir.Path() / "recording.mpg";
    ASSERT_TRUE(MakeRecordingWithABreak(recording.string()));
    ASSERT_TRUE(OpenDetectionDialog(recording));
    // Where the recording lies in the movie.
    const std::string log = ReadFileText(Log());
    const size_t line = log.find(recording.string() + " placed in ");
    ASSERT_NE(line, std::string::npos) << log;
    const std::regex placed(R"re(^ placed in "([^"]+)" from (-?[0-9]+) to ([0-9]+))re");
    const std::string rest = log.substr(line + recording.string().size());
    std::smatch at;
    ASSERT_TRUE(std::regex_search(rest, at, placed)) << log;
    const std::string movie = at[1];
    const int64_t start = std::stoll(at[2]), end = std::stoll(at[3]);

    // The recording has no black bars; the break is searched for, marked, then cut out at OK.
    ASSERT_TRUE(Click(kCcBlackBarsX, kCcBlackBarsY));
    ASSERT_TRUE(Click(kCcStartX, kCcStartY));
    ASSERT_TRUE(WaitForLogLine(Log(), "commercial detection in \"" + movie + "\": 1 breaks marked", 1,
                               std::chrono::seconds(180)))
        << ReadFileText(Log());
    SaveScreenPng("commercial-detection-found");
    ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0) << "the box that tells the breaks found";
    ASSERT_TRUE(WaitFor(DetectionDialogShown)) << "back to the dialog";
    ASSERT_TRUE(Click(kCcOkX, kCcOkY));
    ASSERT_TRUE(WaitForLogLine(Log(), "commercial breaks of \"" + movie + "\" cut out: 2 objects on the track"))
        << ReadFileText(Log());
    const std::regex cut(R"(cut out: 2 objects on the track, ending at ([0-9]+))");
    const std::string after = ReadFileText(Log());
    ASSERT_TRUE(std::regex_search(after, at, cut));
    // The break from the first separator to the second lies between 300 and 324 frames.
    const double frames = double(end - std::stoll(at[1])) * 25.0 / double(end - start) *
                          double(kProgrammeFrames + 2 * kBlackFrames + kBreakFrames + kAfterFrames) / 25.0;
    EXPECT_GE(frames, kBreakFrames - 1);
    EXPECT_LE(frames, kBreakFrames + 2 * kBlackFrames + 1);
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return !DetectionDialogShown(s); })) << "OK closes the dialog";
    SaveScreenPng("commercial-detection-cut");

    // Exported as MPEG-4, the movie holds the drop's gap and the programme
    // parts on either side of the break.
    const std::filesystem::path shot = m_dir.Path() / "screen.rgb";
    const int recordingFrames = kProgrammeFrames + 2 * kBlackFrames + kBreakFrames + kAfterFrames;
    const double gapFrames = double(start) * recordingFrames / double(end - start);
    ASSERT_TRUE(OpenQuickExport(shot, kExportMpeg4Y));
    ASSERT_TRUE(Click(kQuickExportOkX, kQuickExportOkY));
    if (start > 0) {
        ASSERT_TRUE(AnswerBox(shot, kGapIgnoreX, kGapIgnoreY, GapQuestionShown)); // "Ignora"
    }
    ASSERT_TRUE(WaitForLogLine(Log(), "export finished: ", 1, std::chrono::seconds(180))) << ReadFileText(Log());
    const std::string exported = ReadFileText(Log());
    std::smatch file;
    ASSERT_TRUE(std::regex_search(exported, file, std::regex(R"(export finished: ([^\r\n]+))"))) << exported;
    EXPECT_TRUE(AnswerBox(shot, kFinishedOkX, kFinishedOkY, FinishedBoxShown));
    const CommandResult probe = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                            "stream=duration", "-of", "csv=p=0", file[1]});
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    const long exportedFrames = std::lround(std::stod(probe.output) * 25);
    EXPECT_NEAR(exportedFrames, std::lround(gapFrames) + kProgrammeFrames + kAfterFrames, 1) << file[1];
}
