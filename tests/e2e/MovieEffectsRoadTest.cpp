// The movie effect settings in the real program on a private X display, as
// a user reaches them: a picture dropped on the new movie, the frame's
// Effects menu opens the dialog on the movie's master object, the dialog's
// own preview shows the movie's picture, brighter once the brightness
// fader is moved.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

using namespace tev::test;
using namespace std::chrono_literals;

namespace {

// Where the program's screen shows things at 1280x800.
constexpr int kMovieEffectsY = 76;
// The track of the movie the picture is dropped on, and how far right of
// the movie's start.
// In the dialog: the brightness fader's thumb and "Annulla".
constexpr int kBrightnessX = 583, kBrightnessY = 285;
constexpr int kCancelX = 952, kCancelY = 584;

// The pixels of the screen within a few levels of the picture's colour.
int PictureColoured(const Screenshot& s)
{
    int count = 0;
    for (size_t at = 0; at + 2 < s.rgb.size(); at += 3) {
        const uint32_t c = Rgb(s.rgb[at], s.rgb[at + 1], s.rgb[at + 2]);
        count += std::abs(int(c >> 16) - 30) <= 4 && std::abs(int(c >> 8 & 0xFF) - 140) <= 4 &&
                 std::abs(int(c & 0xFF) - 200) <= 4;
    }
    return count;
}

class MovieEffectsRoad : public ::testing::Test {
protected:
    void SetUp() override { PrepareProgramHome(m_dir.Path()); }
    std::filesystem::path Log() const { return ProgramLog(m_dir.Path()); }
    std::filesystem::path Shot() const { return m_dir.Path() / "screen.rgb"; }

    TempDir m_dir;
};

TEST_F(MovieEffectsRoad, TheEffectsMenuOpensTheMovieSettingsWithThePictureInTheirPreview)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path picture = m_dir.Path() / "blue.png";
    const CommandResult made = RunCommand({"/usr/bin/python3", "-c",
                                           "from PIL import Image\nimport sys\n"
                                           "Image.new('RGB', (640, 480), (30, 140, 200)).save(sys.argv[1])\n",
                                           picture.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    ASSERT_TRUE(WaitForLogLine(Log(), "start-up complete")) << ReadFileText(m_dir.Path() / "out.txt");
    const std::string window = WindowOf(program.Pid());
    ASSERT_FALSE(window.empty());
    const CommandResult drop = DropOnTimeLine(window, WaitForTimeLineOnScreen(Log()), kDropRow, {picture},
                                              kDropIntoRow);
    ASSERT_EQ(drop.exitCode, 0) << drop.output;
    ASSERT_TRUE(WaitForLogLine(Log(), picture.string() + " placed in")) << ReadFileText(Log());
    // The picture's object with its thumbnail in the arranger (the monitor
    // shows the gap before it, black), before the dialog shows the picture.
    int before = 0;
    ASSERT_TRUE(WaitForScreen(Shot(), [&](const Screenshot& s) { return (before = PictureColoured(s)) > 100; }))
        << "the picture's thumbnail";

    ASSERT_TRUE(ChooseMenuEntry(Shot(), kEffectsMenuX, kMenuBarY, kEffectsMenuX + 20, kMovieEffectsY));
    // The dialog's preview: a picture-coloured area of its own.
    EXPECT_TRUE(WaitForScreen(Shot(), [&](const Screenshot& s) { return PictureColoured(s) > before + 2000; }))
        << "the preview shows the movie's picture";
    // The brightness fader dragged up: the preview shows the movie brighter.
    ASSERT_TRUE(Drag(kBrightnessX, kBrightnessY, kBrightnessX + 70, kBrightnessY));
    EXPECT_TRUE(WaitForScreen(Shot(), [&](const Screenshot& s) { return PictureColoured(s) <= before + 100; }))
        << "the master effect in the preview";
    ASSERT_TRUE(Click(kCancelX, kCancelY));
    EXPECT_TRUE(WaitForScreen(Shot(), [&](const Screenshot& s) { return PictureColoured(s) <= before + 100; }))
        << "closed again";
    // The movie holds an unsaved picture: the program would ask to save it,
    // so it is ended without asking.
}

} // namespace
