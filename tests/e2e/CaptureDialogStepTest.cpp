// The capture dialog in the real program on a private X display, with the
// simulated converter: the import screen's "Video analogico" opens it on
// the converter's moving bars, a recording with a one-minute limit stops by
// itself after 60 seconds, and OK puts the recording into the movie, which
// space plays.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace tev::test;
using namespace std::chrono_literals;

namespace {

// The import screen's button; the dialog's preview (its blue and yellow
// bars), "Limite tempo" with its minutes, "Registra", "Stop" and OK.
constexpr int kAnalogVideoX = 362, kAnalogVideoY = 115;
constexpr int kPreviewBlueX = 347, kPreviewYellowX = 552, kPreviewBarsY = 218;
constexpr int kVideoDlgLimitBoxX = 660, kVideoDlgLimitY = 562, kVideoDlgLimitMinutesX = 770;
constexpr int kVideoDlgRecordX = 334, kVideoDlgRecordY = 506, kVideoDlgStopX = 448;
constexpr int kVideoDlgOkX = 840, kVideoDlgOkY = 654;

bool PreviewShowsBars(const Screenshot& s)
{
    const uint32_t blue = s.At(kPreviewBlueX, kPreviewBarsY), yellow = s.At(kPreviewYellowX, kPreviewBarsY);
    return Blue(blue) > 150 && Red(blue) < 40 && Red(yellow) > 150 && Green(yellow) > 150 && Blue(yellow) < 40;
}

// A button's label: dark text while it can be pressed, grey while not.
bool LabelEnabled(const Screenshot& s, int x, int y)
{
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -20; dx <= 20; ++dx)
            if (Red(s.At(x + dx, y + dy)) < 60)
                return true;
    return false;
}

class CaptureDialogStep : public ProgramOnDisplayTest {};

} // namespace

TEST_F(CaptureDialogStep, AnalogVideoPreviewsRecordsAMinuteAndOkPutsItIntoTheMovieWhichPlays)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!OnPath(tool))
            GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    m_program = std::make_unique<RunningProgram>(
        m_dir.Path() / "out.txt", std::vector<std::string>{},
        std::vector<std::string>{"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy", "TEV4_SIMULATED_CAPTURE=1"},
        true);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
    ASSERT_TRUE(Click(kAnalogVideoX, kAnalogVideoY));
    const bool previewed = WaitFor(PreviewShowsBars);
    SaveScreenPng("capture-step-preview");
    ASSERT_TRUE(previewed) << "the converter's bars in the preview";

    // Checked, the limit is one minute.
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", std::to_string(kVideoDlgLimitBoxX), std::to_string(kVideoDlgLimitY),
                          "sleep", "0.3", "click", "1"})
                  .exitCode,
              0);
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return LabelEnabled(s, kVideoDlgLimitMinutesX, kVideoDlgLimitY); }))
        << "the minutes field shows 1";
    SaveScreenPng("capture-step-limit");
    ASSERT_TRUE(Click(kVideoDlgRecordX, kVideoDlgRecordY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return LabelEnabled(s, kVideoDlgStopX, kVideoDlgRecordY); }))
        << "recording";
    SaveScreenPng("capture-step-recording");
    const auto started = std::chrono::steady_clock::now();
    // The limit ends the recording: "Stop" greys again.
    const auto ceiling = started + 150s;
    while (LabelEnabled(TakeScreenshot(m_dir.Path() / "screen.rgb"), kVideoDlgStopX, kVideoDlgRecordY) &&
           std::chrono::steady_clock::now() < ceiling)
        std::this_thread::sleep_for(500ms);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 59s) << "not before the minute";
    ASSERT_LT(took, 150s) << "the limit stops the recording";
    SaveScreenPng("capture-step-recorded");

    // The dialog's first quality is MPEG-1.
    const std::filesystem::path recording = m_dir.Path() / "home/Documents/tev4/My Record/Registra.MPG";
    const CommandResult probed = RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", recording.string()});
    ASSERT_EQ(probed.exitCode, 0) << probed.output << RunCommand({"ls", "-lR", m_dir.Path().string()}).output;
    EXPECT_NEAR(std::stod(probed.output), 60, 2) << "a minute recorded";

    ASSERT_TRUE(Click(kVideoDlgOkX, kVideoDlgOkY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !PreviewShowsBars(s); })) << "the dialog is closed";
    SaveScreenPng("capture-step-movie");
    // An empty movie shows nothing moving: the pictures are the recording's.
    ASSERT_TRUE(Click(700, 650));
    std::vector<uint32_t> last = EditorMonitorPicture(TakeScreenshot(m_dir.Path() / "screen.rgb"));
    ASSERT_EQ(RunCommand({"xdotool", "key", "space"}).exitCode, 0);
    int changes = 0;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        std::vector<uint32_t> now = EditorMonitorPicture(s);
        changes += now != last ? 1 : 0;
        last = std::move(now);
        return changes >= 2;
    })) << "space plays the recording on the monitor";
    ASSERT_EQ(RunCommand({"xdotool", "key", "space"}).exitCode, 0);
    EXPECT_EQ(EndWithoutSaving(), 0) << Output();
}
