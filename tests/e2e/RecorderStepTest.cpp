// The TV recorder in the real program on a private X display, with the
// simulated converter: the import screen's "Videoregistratore" shows its
// live picture, a recording scheduled in the list before the start is
// recorded on time, and once the recorder is left the recording is the
// movie of the editor, which space plays.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using namespace tev::test;
using namespace std::chrono_literals;

namespace {

// The import screen's button, the recorder's caption, the colour bars and
// the frame-number blocks of the live picture, the editor's monitor.
constexpr int kRecorderButtonX = 643, kRecorderButtonY = 115;
constexpr int kRecorderCaptionX = 500, kRecorderCaptionY = 20;
constexpr int kGreyBarX = 100, kYellowBarX = 250, kBarsY = 250;
constexpr int kBlocksLeft = 226, kBlocksRight = 1050, kBlocksY = 650;
constexpr int kTimeLineLeft = 400, kTimeLineRight = 1250, kFirstRowY = 556;

bool RecorderLive(const Screenshot& s)
{
    const uint32_t grey = s.At(kGreyBarX, kBarsY), yellow = s.At(kYellowBarX, kBarsY);
    return Red(grey) > 150 && Red(grey) == Green(grey) && Green(grey) == Blue(grey) && Red(yellow) > 150 &&
           Green(yellow) > 150 && Blue(yellow) < 40;
}

// The frame number the live picture shows, as a row of bright and dark blocks.
std::vector<bool> FrameBlocks(const Screenshot& s)
{
    std::vector<bool> blocks;
    for (int x = kBlocksLeft; x < kBlocksRight; x += 8)
        blocks.push_back(Red(s.At(x, kBlocksY)) > 128);
    return blocks;
}

// The first row of the editor's time line shows the recording's pictures
// along its length (an empty movie's row is light).
bool RecordingOnTimeLine(const Screenshot& s)
{
    int dark = 0;
    for (int x = kTimeLineLeft; x < kTimeLineRight; x += 4)
        dark += Red(s.At(x, kFirstRowY)) < 100 ? 1 : 0;
    return dark > (kTimeLineRight - kTimeLineLeft) / 4 / 4;
}

// The scheduled-recordings file of the program's user with one recording
// that has begun and ends at the next whole minute at least 25 s ahead (the
// list keeps whole minutes); the file it records to.
std::filesystem::path ScheduleRecording(const std::filesystem::path& root)
{
    const std::time_t now = std::time(nullptr);
    std::tm start{};
    localtime_r(&now, &start);
    start.tm_sec = 0;
    std::tm end = start;
    std::tm probe{};
    localtime_r(&now, &probe);
    end.tm_min += probe.tm_sec < 35 ? 1 : 2;
    end.tm_isdst = -1;
    std::mktime(&end);
    const std::filesystem::path file = root / "home/Videos/Telegiornale.ZQV";
    const auto fields = [](const char* prefix, const std::tm& t) {
        const std::string p = prefix;
        return p + "Y=" + std::to_string(t.tm_year + 1900) + "\n" + p + "M=" + std::to_string(t.tm_mon + 1) + "\n" + p +
               "D=" + std::to_string(t.tm_mday) + "\n" + p + "h=" + std::to_string(t.tm_hour) + "\n" + p +
               "min=" + std::to_string(t.tm_min) + "\n";
    };
    const std::filesystem::path log = ProgramIni(root).parent_path() / "MediaCenter/ZQ_RecEventList.log";
    std::filesystem::create_directories(log.parent_path());
    WriteFileText(log, "[REC_EVENTS]\nEntrySize=1\n[REC_EVENTS0]\n" + fields("S", start) + fields("E", end) +
                           "CON=0\nTITLE=Telegiornale\nFNAME=" + file.string() + "\n");
    return file;
}

class RecorderStep : public ProgramOnDisplayTest {
protected:
    // A user who has opened the recorder before: the first start's question
    // and wizard (no channels yet) are behind them. The recorder's default
    // flags are 1184; 8 marks the first start done.
    void PastTheRecordersFirstStart()
    {
        WriteFileText(ProgramIni(m_dir.Path()), kNewProjectDialogHidden + "[Video Settings]\nVidRecFlags=1192\n");
    }
};

} // namespace

TEST_F(RecorderStep, TheRecorderShowsTheLiveChannelRecordsTheScheduledEntryAndHandsItToTheEditor)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path recording = ScheduleRecording(m_dir.Path());
    RunningProgram program(m_dir.Path() / "out.txt", {},
                           {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy", "TEV4_SIMULATED_CAPTURE=1"}, true);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();

    ASSERT_TRUE(Click(kRecorderButtonX, kRecorderButtonY));
    Screenshot first;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        first = s;
        return RecorderLive(s);
    })) << "the recorder shows the simulated channel";
    SaveScreenPng("recorder-live");
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return RecorderLive(s) && FrameBlocks(s) != FrameBlocks(first); }))
        << "the live picture's frame number moves on";

    // The entry began before the start: it records at once, until its end.
    const std::filesystem::path project = std::filesystem::path(recording).replace_extension(".MVM");
    const auto ceiling = std::chrono::steady_clock::now() + 150s;
    while (!std::filesystem::exists(project) && std::chrono::steady_clock::now() < ceiling)
        std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(std::filesystem::exists(project)) << "the recording saved as a movie beside its file";
    ASSERT_TRUE(std::filesystem::exists(recording));
    EXPECT_GT(std::filesystem::file_size(recording), 1'000'000u);
    EXPECT_TRUE(WaitFor(RecorderLive)) << "live again after the recording";

    // Left, the recorder hands its recording to the editor.
    ASSERT_TRUE(Click(kRecorderCaptionX, kRecorderCaptionY));
    ASSERT_EQ(RunCommand({"xdotool", "key", "alt+F4"}).exitCode, 0);
    EXPECT_TRUE(WaitFor(RecordingOnTimeLine)) << "the recording is the movie on the editor's time line";
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !RecorderLive(s); })) << "the recorder is gone";
    EXPECT_EQ(program.Pid() > 0 && ::kill(program.Pid(), 0) == 0, true) << "entered from the editor, it stays";

    ASSERT_TRUE(Click(700, 650));
    const std::vector<uint32_t> before = EditorMonitorPicture(TakeScreenshot(m_dir.Path() / "screen.rgb"));
    ASSERT_EQ(RunCommand({"xdotool", "key", "space"}).exitCode, 0);
    std::vector<uint32_t> last = before;
    int changes = 0;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        std::vector<uint32_t> now = EditorMonitorPicture(s);
        changes += now != last ? 1 : 0;
        last = std::move(now);
        return changes >= 2;
    })) << "space plays the recording on the monitor";
    ASSERT_EQ(RunCommand({"xdotool", "key", "space"}).exitCode, 0);
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// The recorder's window on the display: its dark frame and caption strip,
// the picture's menu by a right click, full screen by its button and back
// with Escape, the buttons' tooltips in the status bar.
TEST_F(RecorderStep, TheRecorderWindowOffersItsMenuAndGoesFullScreenAndBack)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    PastTheRecordersFirstStart();
    RunningProgram program(m_dir.Path() / "out.txt", {},
                           {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy", "TEV4_SIMULATED_CAPTURE=1"}, true);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
    ASSERT_TRUE(Click(kRecorderButtonX, kRecorderButtonY));
    ASSERT_TRUE(WaitFor(RecorderLive)) << "the recorder shows the simulated channel";
    // The first start covers the display: the frame's face at the left edge,
    // the caption strip above the picture.
    const auto windowShown = [](const Screenshot& s) {
        return s.At(2, 400) == Rgb(20, 20, 20) && s.At(600, 20) == Rgb(32, 34, 40);
    };
    EXPECT_TRUE(WaitFor(windowShown));

    // The full-screen button, third from the right in the caption strip.
    constexpr int kFullScreenX = 1210, kButtonsY = 23;
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", std::to_string(kFullScreenX), std::to_string(kButtonsY)}).exitCode,
              0);
    // The text's light pixels in the status bar's main field, below the transport bar.
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        for (int y = 772; y < 798; ++y)
            for (int x = 200; x < 780; ++x)
                if (Red(s.At(x, y)) > 150)
                    return true;
        return false;
    })) << "the button's tooltip shows in the status bar";
    ASSERT_TRUE(Click(kFullScreenX, kButtonsY));
    // Full screen: no caption strip, the picture centred on the dark face.
    const auto fullScreen = [](const Screenshot& s) {
        const uint32_t grey = s.At(300, 300);
        return s.At(600, 20) == Rgb(20, 20, 20) && s.At(2, 400) == Rgb(20, 20, 20) && Red(grey) > 150 &&
               Red(grey) == Blue(grey);
    };
    EXPECT_TRUE(WaitFor(fullScreen)) << "full screen";
    SaveScreenPng("recorder-fullscreen");
    ASSERT_EQ(RunCommand({"xdotool", "key", "Escape"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return windowShown(s) && RecorderLive(s); }))
        << "back in the window";

    // The picture's menu over the magenta bar.
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", "650", "300", "click", "3"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        const uint32_t face = s.At(700, 330);
        return Red(face) > 200 && Green(face) > 200 && Blue(face) > 200;
    })) << "the picture's menu, light over the magenta bar";
    SaveScreenPng("recorder-menu");
    ASSERT_EQ(RunCommand({"xdotool", "key", "Escape"}).exitCode, 0);
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

namespace {

// The transport bar along the recorder's foot and its Setup button; the
// settings dialog's face in the middle of the recorder.
constexpr int kBarFaceX = 650, kBarFaceY = 760, kSetupX = 608, kSetupY = 726;
constexpr int kRecorderSettingsX = 460, kRecorderSettingsY = 480;

bool DarkBarFace(const Screenshot& s)
{
    const uint32_t face = s.At(kBarFaceX, kBarFaceY);
    return Red(face) < 50 && Green(face) < 50 && Blue(face) < 60 && Blue(face) >= Red(face);
}

bool RecorderSettingsOpen(const Screenshot& s)
{
    const uint32_t face = s.At(kRecorderSettingsX, kRecorderSettingsY);
    return Red(face) > 200 && Green(face) > 200 && Blue(face) > 200;
}

} // namespace

TEST_F(RecorderStep, TheRecorderCarriesItsTransportBarWhoseSetupOpensTheSettings)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    PastTheRecordersFirstStart();
    RunningProgram program(m_dir.Path() / "out.txt", {},
                           {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy", "TEV4_SIMULATED_CAPTURE=1"}, true);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
    ASSERT_TRUE(Click(kRecorderButtonX, kRecorderButtonY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return RecorderLive(s) && DarkBarFace(s); }))
        << "the live picture above the dark transport bar";
    SaveScreenPng("recorder");
    ASSERT_FALSE(RecorderSettingsOpen(TakeScreenshot(m_dir.Path() / "screen.rgb"))) << "the picture is there before";
    ASSERT_TRUE(Click(kSetupX, kSetupY));
    EXPECT_TRUE(WaitFor(RecorderSettingsOpen)) << "Setup opens the recorder settings";
    SaveScreenPng("recorder-settings");
    ASSERT_EQ(RunCommand({"xdotool", "key", "Escape"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return !RecorderSettingsOpen(s) && RecorderLive(s); }))
        << "closed, the recorder is live again";
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// Started with "-mc" the program opens straight into the recorder's live TV
// page, whose caption strip offers the editor; the bar's "Indietro" closes
// the recorder for the editor, which stays open and can bring it back.
TEST_F(RecorderStep, StartedWithMcTheRecorderIsLiveAndItsBackLeavesItForTheEditor)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    constexpr int kBarBackX = 50, kBarBackY = 698;
    PastTheRecordersFirstStart();
    RunningProgram program(m_dir.Path() / "out.txt", {"-mc"},
                           {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy", "TEV4_SIMULATED_CAPTURE=1"}, true);
    ASSERT_TRUE(WaitForLogLine(ProgramLog(m_dir.Path()), "start-up complete")) << Output();
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return RecorderLive(s) && DarkBarFace(s); }))
        << "the live picture above the transport bar, without a click";
    // Left of the window buttons, the light text of the button to go on editing.
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        int light = 0;
        for (int y = 12; y < 30; ++y)
            for (int x = 1040; x < 1170; ++x)
                light += Red(s.At(x, y)) > 180 && Blue(s.At(x, y)) > 180 ? 1 : 0;
        return light >= 10;
    })) << "started for the recorder, the caption strip offers the editor";
    SaveScreenPng("recorder-started-mc");
    ASSERT_TRUE(Click(kBarBackX, kBarBackY));
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return !RecorderLive(s) && !DarkBarFace(s); }))
        << "the recorder is gone";
    SaveScreenPng("recorder-left-for-editing");
    ASSERT_FALSE(WaitForWindowTitled("^tev4$").empty()) << "the editor's window";
    ASSERT_TRUE(Click(kRecorderButtonX, kRecorderButtonY));
    EXPECT_TRUE(WaitFor(RecorderLive)) << "the editor stays, and its button opens the recorder again";
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// The page buttons of the recorder's foot lead from the live TV page to the
// photos page, whose start screen and then explorer take the picture's
// place, to the music page and back to TV.
TEST_F(RecorderStep, TheFootsPageButtonsOpenThePhotosPageAndGoBackToTv)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    constexpr int kPhotosButtonX = 545, kMusicButtonX = 604, kTvButtonX = 362;
    // "Directory" of the photos and the music page's start screens, in the middle of the window.
    constexpr int kDirectoryX = 725, kPhotosDirectoryY = 422, kMusicDirectoryY = 445;
    static constexpr int kPageButtonsY = 752;
    PastTheRecordersFirstStart();
    for (const char* folder : {"home/Pictures", "home/Music"})
        std::filesystem::create_directories(m_dir.Path() / folder);
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=64x48", "-frames:v",
                          "1", (m_dir.Path() / "home/Pictures/Tramonto sul lago.png").string()})
                  .exitCode,
              0);
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5",
                          (m_dir.Path() / "home/Music/Canzone della sera.wav").string()})
                  .exitCode,
              0);
    RunningProgram program(m_dir.Path() / "out.txt", {"-mc"},
                           {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy", "TEV4_SIMULATED_CAPTURE=1"}, true);
    ASSERT_TRUE(WaitForLogLine(ProgramLog(m_dir.Path()), "start-up complete")) << Output();
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return RecorderLive(s) && DarkBarFace(s); })) << "the live TV page";
    SaveScreenPng("recorder-page-buttons");
    // The shown page's button is pressed: its face turns blue.
    const auto pressed = [](const Screenshot& s, int x) {
        const uint32_t face = s.At(x - 16, kPageButtonsY - 5);
        return Blue(face) > Red(face) + 60;
    };
    ASSERT_TRUE(Click(kPhotosButtonX, kPageButtonsY));
    // A start screen's light face in the middle of the dark window.
    const auto startScreen = [](const Screenshot& s) {
        const uint32_t face = s.At(640, 335);
        return Red(face) > 200 && Green(face) > 200 && Blue(face) > 200;
    };
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return !RecorderLive(s) && startScreen(s); }))
        << "the photos page's start screen in place of the picture";
    SaveScreenPng("recorder-photos-start-screen");
    ASSERT_TRUE(Click(kDirectoryX, kPhotosDirectoryY));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return !RecorderLive(s) && DarkBarFace(s) && pressed(s, kPhotosButtonX) && !pressed(s, kTvButtonX);
    })) << "the photos page: the explorer over the picture, the page's bar below";
    SaveScreenPng("recorder-photos-by-page-button");
    ASSERT_TRUE(Click(kMusicButtonX, kPageButtonsY));
    EXPECT_TRUE(WaitFor(startScreen)) << "the music page's start screen";
    ASSERT_TRUE(Click(kDirectoryX, kMusicDirectoryY));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return !RecorderLive(s) && DarkBarFace(s) && pressed(s, kMusicButtonX) && !pressed(s, kPhotosButtonX);
    })) << "the music page";
    SaveScreenPng("recorder-music-by-page-button");
    ASSERT_TRUE(Click(kTvButtonX, kPageButtonsY));
    EXPECT_TRUE(WaitFor(RecorderLive)) << "the TV page's live picture again";
    EXPECT_EQ(program.Terminate(), 0) << Output();
}
