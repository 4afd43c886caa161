// Failures the user must hear of, in the real program on a private X
// display: a movie saved into a read-only folder says so and keeps its name,
// its mark of unsaved changes and its old file.
#include "PrivateMounts.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Where files are dropped on the movie: its second track.
constexpr int kDropX = 20, kDropY = 600;
// Where the program's message box shows its sign.
constexpr int kBoxSignX = 430, kBoxSignY = 340;

bool MessageShown(const Screenshot& s) { return ShowsSign(s, kBoxSignX, kBoxSignY, Sign::Warning); }

// The main window's caption bar: the rows its title is written on, and the
// right end of the title's light text (0 without text).
constexpr int kCaptionTop = 6, kCaptionBottom = 20, kCaptionTextRight = 1150;

std::vector<uint32_t> CaptionStrip(const Screenshot& s)
{
    std::vector<uint32_t> strip;
    for (int y = kCaptionTop; y < kCaptionBottom; ++y)
        for (int x = 0; x < kCaptionTextRight; ++x)
            strip.push_back(s.At(x, y));
    return strip;
}

bool IsCaptionText(uint32_t c) { return (c >> 8 & 0xFF) > 150; }

// The caption ends with the mark of unsaved changes, " *": its last glyph
// stands above the line's middle, where the letters of a name reach down.
bool CaptionMarked(const Screenshot& s)
{
    int end = 0;
    for (int y = kCaptionTop; y < kCaptionBottom; ++y)
        for (int x = 0; x < kCaptionTextRight; ++x)
            if (IsCaptionText(s.At(x, y)))
                end = std::max(end, x + 1);
    int glyphLeft = end;
    while (glyphLeft > 0) {
        bool column = false;
        for (int y = kCaptionTop; y < kCaptionBottom && !column; ++y)
            column = IsCaptionText(s.At(glyphLeft - 1, y));
        if (!column)
            break;
        --glyphLeft;
    }
    int lowest = 0;
    for (int y = kCaptionTop; y < kCaptionBottom; ++y)
        for (int x = glyphLeft; x < end; ++x)
            if (IsCaptionText(s.At(x, y)))
                lowest = y;
    return end > 0 && lowest < (kCaptionTop + kCaptionBottom) / 2;
}

// The objects of a saved movie, as an independent RIFF walk counts them.
int SavedObjectCount(const std::filesystem::path& movie)
{
    const CommandResult walk = RunPythonScript("support/movie_objects.py", {movie.string()});
    return walk.exitCode == 0 ? int(std::count(walk.output.begin(), walk.output.end(), '\n')) : -1;
}

class FailureReportStep : public ProgramOnDisplayTest {
protected:
    std::filesystem::path Documents() const { return m_dir.Path() / "home/Documents/tev4"; }
    Screenshot Shot() const { return TakeScreenshot(m_dir.Path() / "screen.rgb"); }
    // The message box is shown, looked at and answered with its OK; empty or
    // what went wrong. `whileShown` checks the screen behind it.
    std::string AnswerMessage(
        const std::string& window, const std::string& screenshot,
        const std::function<bool(const Screenshot&)>& whileShown = [](const Screenshot&) { return true; }) const
    {
        if (!WaitFor(MessageShown))
            return "no message";
        SaveScreenPng(screenshot);
        if (!whileShown(Shot()))
            return "the screen behind the message is wrong";
        if (!SendKeys(window, {"Return"}) || !WaitFor([](const Screenshot& s) { return !MessageShown(s); }))
            return "the message did not close";
        return {};
    }
};

// A read-only folder of its own (a bind mount in a private mount namespace,
// so that even root may not write there).
std::string MountReadOnly(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return "no read-only folder at " + folder.string();
    return {};
}

} // namespace

// Saved once, changed, then saved into a read-only folder: the save says it
// failed, the caption keeps the movie's name with its "*", the saved file is
// untouched and nothing lands in the folder; Ctrl+S then saves the change
// and the "*" goes.
TEST_F(FailureReportStep, AFailedSaveKeepsTheNameTheMarkAndTheOldFile)
{
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path readOnly = m_dir.Path() / "read-only";
    const std::filesystem::path photo = m_dir.Path() / "photo.jpg";
    ASSERT_TRUE(MakeBlueAndOrangePhoto(photo));
    const std::string failure = InPrivateMounts([&]() -> std::string {
        if (std::string mounted = MountReadOnly(readOnly); !mounted.empty())
            return mounted;
        const std::string window = StartWithNewMovie(kDropX, kDropY, {photo});
        if (window.empty())
            return "no movie with the photo: " + Output();
        if (!WaitFor(CaptionMarked))
            return "the new movie's change is not marked";
        const std::filesystem::path kept = Documents() / "Kept.MVM";
        if (!SaveMovieAs(m_dir.Path() / "screen.rgb", "Kept") || !WaitUntil([&] { return exists(kept); }))
            return "the movie was not saved";
        std::vector<uint32_t> savedCaption;
        if (!WaitFor([&](const Screenshot& s) {
                savedCaption = CaptionStrip(s);
                return !CaptionMarked(s);
            }))
            return "the saved movie's caption keeps its mark";
        const std::string saved = ReadFileText(kept);
        if (SavedObjectCount(kept) != 1)
            return "the saved movie does not hold the photo";

        if (DropFiles(window, kDropX, kDropY + 28, {photo}).exitCode != 0 ||
            !WaitForLogLine(Log(), photo.string() + " placed in", 2))
            return "the second photo was not placed";
        std::vector<uint32_t> changedCaption;
        if (!WaitFor([&](const Screenshot& s) {
                changedCaption = CaptionStrip(s);
                return CaptionMarked(s);
            }))
            return "the change is not marked";
        if (!SaveMovieAs(m_dir.Path() / "screen.rgb", (readOnly / "Elsewhere").string()))
            return "no save into the read-only folder";
        const auto captionAsChanged = [&](const Screenshot& s) { return CaptionStrip(s) == changedCaption; };
        if (std::string answered = AnswerMessage(window, "failure-report-save", captionAsChanged); !answered.empty())
            return answered + " (the failed save)";
        if (!captionAsChanged(Shot()))
            return "the caption lost the movie's name or its mark";
        if (ReadFileText(kept) != saved || !std::filesystem::is_empty(readOnly))
            return "the failed save touched a file";

        if (!SendKeys(window, {"ctrl+s"}) || !WaitUntil([&] { return SavedObjectCount(kept) == 2; }))
            return "Ctrl+S did not save the change under the kept name";
        if (!WaitFor([&](const Screenshot& s) { return CaptionStrip(s) == savedCaption; }))
            return "Ctrl+S left the mark of the change";
        return m_program->Terminate() == 0 ? std::string() : "the program did not end well";
    });
    EXPECT_EQ(failure, "") << ReadFileText(Log());
}
