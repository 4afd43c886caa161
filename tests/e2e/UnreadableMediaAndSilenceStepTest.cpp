// What a user meets with files and a machine that are not as they should
// be, in the real program on a private X display: files that do not read,
// imported with "Importazione file", each get the loader's message naming
// what is wrong (and no question where they go); a machine without sound
// plays the movie's picture after one notice.
#include "ExportRoadSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tev::test;
using namespace std::chrono_literals;

namespace {

// The files go on the time line's third row; the points below are pixels
// of the 1280x800 display.
// The import page's "Importazione file".
constexpr int kImportFileX = 224, kImportFileY = 115;
// A message box's sign, and the time code after the monitor's slider.
constexpr int kBoxSignX = 430, kBoxSignY = 340;
constexpr int kTimeCodeLeft = 1106, kTimeCodeRight = 1182, kTimeCodeTop = 403, kTimeCodeBottom = 416;

bool WarningShown(const Screenshot& s) { return ShowsSign(s, kBoxSignX, kBoxSignY, Sign::Warning); }
bool ImportPageShown(const Screenshot& s) { return s.At(400, 220) == Rgb(240, 240, 240); }
bool RequesterShown(const Screenshot& s) { return IsDialogFace(s.At(640, 560)); }

std::vector<uint32_t> TimeCode(const Screenshot& s)
{
    std::vector<uint32_t> pixels;
    for (int y = kTimeCodeTop; y < kTimeCodeBottom; ++y)
        for (int x = kTimeCodeLeft; x < kTimeCodeRight; ++x)
            pixels.push_back(s.At(x, y));
    return pixels;
}

class UnreadableMediaAndSilenceStep : public ProgramOnDisplayTest {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg"})
            if (!OnPath(tool))
                GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
        ProgramOnDisplayTest::SetUp();
    }
    Screenshot Shot() const { return TakeScreenshot(m_dir.Path() / "screen.rgb"); }
    // The box `shown` sees answered with Return until it has gone.
    bool Dismiss(const std::string& window, const std::function<bool(const Screenshot&)>& shown) const
    {
        for (int tries = 0; tries < 3; ++tries) {
            if (!SendKeys(window, {"Return"}))
                return false;
            if (WaitFor([&](const Screenshot& s) { return !shown(s); }))
                return true;
        }
        return false;
    }
};

} // namespace

// A movie holding a photo; then an empty photo, a text file named as a
// sound and an MP4 cut short, each chosen in the import requester: the
// loader tells what is wrong with each before anything is asked, the disk
// is not blamed, and the movie stays as it was.
TEST_F(UnreadableMediaAndSilenceStep, UnreadableFilesGetTheLoadersMessageBeforeAnyQuestion)
{
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path photo = m_dir.Path() / "photo.jpg", empty = m_dir.Path() / "empty.jpg",
                                text = m_dir.Path() / "text.wav", cut = m_dir.Path() / "cut.mp4";
    ASSERT_TRUE(MakeBlueAndOrangePhoto(photo));
    WriteFileText(empty, "");
    WriteFileText(text, "words, not sound\n");
    ASSERT_TRUE(MakeTruncatedMp4(cut));
    const std::string window = StartWithNewMovie(kDropRow, {photo});
    ASSERT_FALSE(window.empty()) << Output();
    const int movies = LogLineCount(Log(), "new movie \"");
    ASSERT_TRUE(Click(kImportTabX, kTopBarTabY) && WaitFor(ImportPageShown));

    const std::string unreadable = "\nnon può essere letto!\n\nIl file è incompleto o danneggiato";
    const struct {
        std::filesystem::path file;
        std::string message;
    } cases[] = {
        {empty, "load error: Il file\n'" + empty.string() + "'\n è vuoto!"},
        {text, "load error: Il formato del file di \n" + text.string() + unreadable},
        {cut, "load error: Il formato del file di \n" + cut.string() + unreadable},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_TRUE(Click(kImportFileX, kImportFileY) && WaitFor(RequesterShown));
        ASSERT_EQ(RunCommand({"xdotool", "type", "--window", window, "--delay", "20", file.string()}).exitCode, 0);
        ASSERT_TRUE(SendKeys(window, {"Return"}));
        EXPECT_TRUE(WaitFor(WarningShown)) << "the loader's message, not a question";
        SaveScreenPng("unreadable-" + file.stem().string());
        EXPECT_TRUE(WaitForLogLine(Log(), message)) << ReadFileText(Log());
        ASSERT_TRUE(Dismiss(window, WarningShown));
    }
    const std::string log = ReadFileText(Log());
    EXPECT_EQ(log.find("protetta da scrittura"), std::string::npos) << "the disk is not what is wrong";
    EXPECT_EQ(LogLineCount(Log(), " placed in "), 1) << "only the photo";
    EXPECT_EQ(LogLineCount(Log(), "new movie \""), movies) << "no movie made for a file that does not read";
    EXPECT_EQ(EndWithoutSaving(), 0) << Output();
}

// No sound driver works on this machine: the first play says so once, in
// Italian, and the picture plays on (the time code runs); the next play
// runs without a word.
TEST_F(UnreadableMediaAndSilenceStep, WithoutSoundThePicturePlaysAfterOneNotice)
{
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path clip = m_dir.Path() / "clip.avi";
    ASSERT_TRUE(MakeCounterClip(clip, 6));
    m_program = std::make_unique<RunningProgram>(
        m_dir.Path() / "out.txt", std::vector<std::string>{},
        std::vector<std::string>{"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=no-such-driver"}, true);
    const std::string window = WaitForWindowTitled("^tev4$");
    ASSERT_FALSE(window.empty()) << Output();
    ASSERT_TRUE(WaitForLogLine(Log(), "start-up complete")) << Output();
    ASSERT_TRUE(NewMovieWithDroppedFiles(window, Log(), kDropRow, {clip}));
    // A click on the time line's empty last row gives the arrangement the keys.
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    const int emptyRowY = timeLine.RowMiddle(timeLine.RowCount() - 1);

    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE(play == 0 ? "first play" : "second play");
        ASSERT_TRUE(Click(700, emptyRowY));
        const std::vector<uint32_t> stopped = TimeCode(Shot());
        ASSERT_TRUE(SendKeys(window, {"space"}));
        if (play == 0) {
            EXPECT_TRUE(WaitFor(WarningShown)) << "the notice";
            SaveScreenPng("playing-without-sound");
            ASSERT_TRUE(Dismiss(window, WarningShown));
        }
        EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return !WarningShown(s) && TimeCode(s) != stopped; }))
            << "the picture plays";
        ASSERT_TRUE(SendKeys(window, {"space"}));
    }
    EXPECT_EQ(LogLineCount(Log(), "playing without sound: There is no sound device."), 1) << ReadFileText(Log());
    EXPECT_EQ(EndWithoutSaving(), 0) << Output();
}
