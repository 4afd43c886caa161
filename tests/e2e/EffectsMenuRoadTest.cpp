// The tools of the menu bar's Effects menu in the real program on a private
// X display, as a user reaches them: a wave dropped on the movie and
// selected, its Audio sub-menu opens the gater and the loop finder, both
// drawing the sound, and the finder's "Tempo" fits the sound to the movie's
// tempo; a green picture dropped and selected, its chroma key entry shows the chroma key
// page, whose green keying takes the picture off the monitor; and its
// colour keying, with a rectangle drawn on the monitor over the colour.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tev::test;
using namespace std::chrono_literals;

namespace {

// Where the program's screen shows things at 1280x800.
constexpr int kChromaKeyY = 116, kAudioY = 156;
constexpr int kAudioToolsX = 420, kGaterY = 157, kLoopFinderY = 172;
// The movie's tracks the wave and the picture are dropped on, this far
// right of the movie's start: a point of each object is a little above the
// middle of its track.
constexpr int kWaveRow = 2, kPictureRow = 0, kAboveMiddle = 5;
constexpr int kObjectX = 300;
// In the dialogs and the page: "Annulla" of each and the page's "Verde".
constexpr int kGaterCancelX = 943, kGaterCancelY = 597;
constexpr int kFinderCancelX = 850, kFinderCancelY = 503;
// The loop finder's tempo field and its "Tempo" button, on the row of "Annulla".
constexpr int kFinderTempoFieldX = 462, kFinderTempoFieldY = 416, kFinderTempoButtonX = 623;
constexpr int kGreenKeyX = 270, kGreenKeyY = 179, kColourKeyX = 150, kColourKeyY = 140;
// The colour-range hint's OK, and a rectangle inside the green half of a
// half green, half blue picture on the monitor.
constexpr int kHintOkX = 728, kHintOkY = 464;
constexpr int kGreenHalfLeft = 780, kGreenHalfTop = 120, kGreenHalfRight = 930, kGreenHalfBottom = 340;

constexpr uint32_t kLastSliceColour = 0xC000C0; // the gater's 16th column
constexpr uint32_t kWaveGround = 0x3F3F3F;      // the loop finder's wave display
constexpr uint32_t kPictureGreen = 0x00C800, kPictureBlue = 0x0000C8;
constexpr uint32_t kWaveform = 0x60D060;       // the sound in the gater's display
constexpr uint32_t kFinderWaveform = 0xFFFF7F; // and in the loop finder's

// The ends of the selected object's body on the row y; -1 when none.
std::pair<int, int> SelectedObjectEnds(const Screenshot& s, int y)
{
    int left = -1, right = -1;
    for (int x = 0; x < s.width; ++x)
        if (const uint32_t c = s.At(x, y); Blue(c) > 150 && Red(c) < 80) {
            left = left < 0 ? x : left;
            right = x;
        }
    return {left, right};
}

int PixelsOf(const Screenshot& s, uint32_t colour)
{
    int count = 0;
    for (size_t at = 0; at + 2 < s.rgb.size(); at += 3)
        count += Rgb(s.rgb[at], s.rgb[at + 1], s.rgb[at + 2]) == colour;
    return count;
}

class EffectsMenuRoad : public ::testing::Test {
protected:
    void SetUp() override { PrepareProgramHome(m_dir.Path()); }
    std::filesystem::path Log() const { return ProgramLog(m_dir.Path()); }
    std::filesystem::path Shot() const { return m_dir.Path() / "screen.rgb"; }
    bool Make(const std::vector<std::string>& command)
    {
        const CommandResult made = RunCommand(command);
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return made.exitCode == 0;
    }
    // Effects, then an entry (or the Audio sub-menu's entry).
    ::testing::AssertionResult ChooseEffectsEntry(int y, bool inAudio) const
    {
        if (!inAudio)
            return ChooseMenuEntry(Shot(), kEffectsMenuX, kMenuBarY, kEffectsMenuX + 40, y);
        return ChooseSubmenuEntry(Shot(), kEffectsMenuX, kMenuBarY, kEffectsMenuX + 30, kAudioY, kAudioToolsX, y);
    }
    // The object just dropped drawn at (x, y), where it is clicked, the
    // point showing something else than `before` the drop: the view is
    // redrawn for the longer movie first.
    bool WaitForObjectAt(int x, int y, uint32_t before) const
    {
        return WaitForScreen(Shot(), [=](const Screenshot& s) { return s.At(x, y) != before; });
    }

    // A 640 x 480 picture: green, with `paste` (Python) run on it as `im`.
    bool MakePicture(const std::filesystem::path& file, const std::string& paste = {})
    {
        return Make({"/usr/bin/python3", "-c",
                     "from PIL import Image\nimport sys\nim = Image.new('RGB', (640, 480), (0, 200, 0))\n" + paste +
                         "\nim.save(sys.argv[1])\n",
                     file.string()});
    }
    // The program on the display: its main window, empty when it did not start.
    std::string Start()
    {
        m_program = std::make_unique<RunningProgram>(m_dir.Path() / "out.txt", std::vector<std::string>{},
                                                     std::vector<std::string>{"LSAN_OPTIONS=detect_leaks=0"}, true);
        if (!WaitForLogLine(Log(), "start-up complete"))
            return {};
        return WindowOf(m_program->Pid());
    }
    // The picture dropped on the movie, its object chosen and the Effects
    // menu's chroma key entry taken.
    ::testing::AssertionResult OpenChromaKeyPageOn(const std::string& window, const std::filesystem::path& picture)
    {
        const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
        const int objectY = timeLine.RowMiddle(kPictureRow) - kAboveMiddle;
        const uint32_t before = TakeScreenshot(Shot()).At(kObjectX - 100, objectY);
        const CommandResult drop = DropOnTimeLine(window, timeLine, kPictureRow, {picture}, kDropIntoRow);
        if (drop.exitCode != 0)
            return ::testing::AssertionFailure() << drop.output;
        if (!WaitForLogLine(Log(), picture.string() + " placed in"))
            return ::testing::AssertionFailure() << ReadFileText(Log());
        if (!WaitForObjectAt(kObjectX - 100, objectY, before))
            return ::testing::AssertionFailure() << "the picture's object";
        if (!Click(kObjectX - 100, objectY))
            return ::testing::AssertionFailure() << "xdotool";
        return ChooseEffectsEntry(kChromaKeyY, false);
    }

    TempDir m_dir;
    std::unique_ptr<RunningProgram> m_program;
};

TEST_F(EffectsMenuRoad, TheAudioToolsAndTheChromaKeyPageOpenFromTheEffectsMenu)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("sox"))
        GTEST_SKIP() << "Xvfb, xdotool, import and sox are needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path wave = m_dir.Path() / "tone.wav";
    const std::filesystem::path picture = m_dir.Path() / "green.png";
    ASSERT_TRUE(Make({"sox", "-n", "-r", "48000", "-b", "16", "-e", "signed-integer", "-c", "2", wave.string(), "synth",
                      "8", "sine", "440", "vol", "0.5"}));
    ASSERT_TRUE(MakePicture(picture));
    const std::string window = Start();
    ASSERT_FALSE(window.empty()) << ReadFileText(m_dir.Path() / "out.txt");

    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    const int waveY = timeLine.RowMiddle(kWaveRow) - kAboveMiddle;
    const uint32_t beforeWave = TakeScreenshot(Shot()).At(kObjectX, waveY);
    const CommandResult dropWave = DropOnTimeLine(window, timeLine, kWaveRow, {wave}, kDropIntoRow);
    ASSERT_EQ(dropWave.exitCode, 0) << dropWave.output;
    ASSERT_TRUE(WaitForLogLine(Log(), wave.string() + " placed in")) << ReadFileText(Log());
    ASSERT_TRUE(WaitForObjectAt(kObjectX, waveY, beforeWave)) << "the wave's object";
    ASSERT_TRUE(Click(kObjectX, waveY));
    ASSERT_EQ(PixelsOf(TakeScreenshot(Shot()), kLastSliceColour), 0);

    ASSERT_TRUE(ChooseEffectsEntry(kGaterY, true));
    // The last column under the ruler band holds some 2,900 pixels of it.
    int sliceCount = 0;
    EXPECT_TRUE(
        WaitForScreen(Shot(), [&](const Screenshot& s) { return (sliceCount = PixelsOf(s, kLastSliceColour)) > 2400; }))
        << "the gater shows its slices: " << sliceCount;
    EXPECT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return PixelsOf(s, kWaveform) > 3000; }))
        << "the gater draws the sound over its slice colours";
    ASSERT_TRUE(Click(kGaterCancelX, kGaterCancelY));
    EXPECT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return PixelsOf(s, kLastSliceColour) == 0; }));

    ASSERT_TRUE(ChooseEffectsEntry(kLoopFinderY, true));
    EXPECT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return PixelsOf(s, kWaveGround) > 15000; }))
        << "the loop finder shows its wave display";
    EXPECT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return PixelsOf(s, kFinderWaveform) > 3000; }))
        << "the loop finder draws the sound";
    ASSERT_TRUE(Click(kFinderCancelX, kFinderCancelY));
    EXPECT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return PixelsOf(s, kWaveGround) < 1000; }));

    // The sound's tempo typed as 100 against the movie's 120: "Tempo" makes
    // it play faster, 100/120 of its length on the time line.
    const auto [left, before] = SelectedObjectEnds(TakeScreenshot(Shot()), waveY);
    ASSERT_GT(before, kObjectX) << "the wave's selected object";
    ASSERT_TRUE(ChooseEffectsEntry(kLoopFinderY, true));
    ASSERT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return PixelsOf(s, kFinderWaveform) > 3000; }));
    ASSERT_EQ(
        RunCommand({"xdotool", "mousemove", std::to_string(kFinderTempoFieldX), std::to_string(kFinderTempoFieldY),
                    "click", "--repeat", "3", "1", "key", "ctrl+a", "type", "100"})
            .exitCode,
        0);
    ASSERT_TRUE(Click(kFinderTempoButtonX, kFinderCancelY));
    int after = -1;
    EXPECT_TRUE(WaitForScreen(Shot(), [&](const Screenshot& s) {
        after = SelectedObjectEnds(s, waveY).second;
        return PixelsOf(s, kWaveGround) < 1000 && after > left && after < before;
    })) << "the finder closes on a shorter sound";
    EXPECT_NEAR(double(after - left) / (before - left), 100.0 / 120.0, 0.02);

    ASSERT_TRUE(OpenChromaKeyPageOn(window, picture));
    EXPECT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return PixelsOf(s, kPictureGreen) > 100000; }))
        << "the monitor shows the picture beside the page";
    // Green keyed out: nothing lies below, so the monitor goes dark.
    ASSERT_TRUE(Click(kGreenKeyX, kGreenKeyY));
    EXPECT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return PixelsOf(s, kPictureGreen) < 1000; }))
        << "the page's green keying reaches the monitor";
    // The movie holds unsaved objects: the program would ask to save them,
    // so it is ended without asking.
}

TEST_F(EffectsMenuRoad, ARectangleDrawnOnTheMonitorKeysOutItsColourOnTheChromaKeyPage)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path picture = m_dir.Path() / "halves.png";
    ASSERT_TRUE(MakePicture(picture, "im.paste((0, 0, 200), (320, 0, 640, 480))"));
    const std::string window = Start();
    ASSERT_FALSE(window.empty()) << ReadFileText(m_dir.Path() / "out.txt");
    ASSERT_TRUE(OpenChromaKeyPageOn(window, picture));
    EXPECT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return PixelsOf(s, kPictureGreen) > 50000; }))
        << "the monitor shows the picture beside the page";
    // "Colore", the hint's OK, and a rectangle drawn over the green half
    // of the monitor: green is the colour keyed out, the blue half stays.
    // The hint's OK lies where the screen shows the panes' gap without it.
    const uint32_t gap = TakeScreenshot(Shot()).At(kHintOkX, kHintOkY);
    ASSERT_TRUE(Click(kColourKeyX, kColourKeyY));
    ASSERT_TRUE(WaitForScreen(Shot(), [&](const Screenshot& s) { return s.At(kHintOkX, kHintOkY) != gap; }))
        << "the hint";
    ASSERT_TRUE(Click(kHintOkX, kHintOkY));
    ASSERT_TRUE(WaitForScreen(Shot(), [&](const Screenshot& s) { return s.At(kHintOkX, kHintOkY) == gap; }))
        << "the hint closed";
    ASSERT_TRUE(Drag(kGreenHalfLeft, kGreenHalfTop, kGreenHalfRight, kGreenHalfBottom));
    EXPECT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) {
        return PixelsOf(s, kPictureGreen) < 1000 && PixelsOf(s, kPictureBlue) > 50000;
    })) << "the colour under the rectangle keyed out";
    SaveScreenPng("chroma-key-rectangle");
}

} // namespace
