// A change of design in the real program on a private X display: File >
// "Design scuro", the note that the program restarts, and the program ends
// and comes back through its restart program in the dark design.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace tev::test;
using namespace std::chrono_literals;

namespace {

constexpr int kDarkDesignX = 64;
// The frame's face in the light and in the dark design.
constexpr uint32_t kLightFace = Rgb(214, 219, 227), kDarkFace = Rgb(22, 24, 28);

int CountColour(const Screenshot& shot, uint32_t colour)
{
    int found = 0;
    for (int y = 0; y < 800; y += 4)
        for (int x = 0; x < 1280; x += 4)
            found += shot.At(x, y) == colour;
    return found;
}

// The import page's face between its buttons, a button's explanation and
// the project selector's strip; the Media Pool's file list and a folder
// button of its column; the movie window's title band beside its name.
struct SkinPoint {
    int x, y;
};
constexpr SkinPoint kImportFace{300, 205}, kImportText{84, 180}, kSelectorFace{400, 350};
constexpr SkinPoint kMediaPoolList{300, 300}, kMediaPoolButton{620, 205}, kMovieTitleBand{600, 486};
// The movie window's band of view buttons, between two of them, and the strip below the tracks.
constexpr SkinPoint kViewButtonBand{617, 508}, kBelowTheTracks{600, 754};
// The Media Pool's online button left of "Internet film", which has no caption.
constexpr SkinPoint kOnlineButtonFrom{592, 64}, kOnlineButtonTo{612, 84};

// Pixels of the online button's face as light as the dark design's text: its globe.
int LightPixelsOfTheOnlineButton(const Screenshot& shot)
{
    int found = 0;
    for (int y = kOnlineButtonFrom.y; y < kOnlineButtonTo.y; ++y)
        for (int x = kOnlineButtonFrom.x; x < kOnlineButtonTo.x; ++x)
            found += Red(shot.At(x, y)) > 180;
    return found;
}

class SkinRestartStep : public ProgramOnDisplayTest {};

} // namespace

TEST_F(SkinRestartStep, TheDarkDesignComesWithTheProgramStartedAgain)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"},
                           true);
    ASSERT_TRUE(WaitForLogLine(Log(), "start-up complete")) << Output();
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return CountColour(s, kLightFace) > 1000; })) << "the light design";
    ASSERT_TRUE(Click(kFileMenuX, kFileMenuY));
    ASSERT_TRUE(WaitFor(FileMenuOpen));
    ASSERT_TRUE(Click(kDarkDesignX, kFileMenuDarkDesignY));
    // The note that the program starts again, answered once it shows.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(420, 495) == Rgb(240, 240, 240); })) << "the note";
    ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
    ASSERT_EQ(program.WaitForExit(60s), 0) << Output();
    ASSERT_TRUE(WaitForLogLine(Log(), "start-up complete", 2)) << Output() << ReadFileText(Log());
    const pid_t restarted = RestartedProgram(m_dir.Path() / "home", program.Pid());
    ASSERT_GT(restarted, 0) << ReadFileText(Log());
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return CountColour(s, kDarkFace) > 1000; })) << "the dark design";
    EXPECT_TRUE(EndProgram(restarted)) << "the restarted program ended on the exit command";
}

// A start in the dark design: the import page with its project selector
// and, on the edit screen, the Media Pool's file list and its column of
// folder buttons, and the movie window's band of view buttons are dark too;
// the online button shows its globe.
TEST_F(SkinRestartStep, TheImportPageAndTheMediaPoolAreDarkInTheDarkDesign)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    WriteFileText(ProgramIni(m_dir.Path()), kNewProjectDialogHidden + "[Colors]\nMainframeSkinIndex=1\n");
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"},
                           true);
    ASSERT_TRUE(WaitForLogLine(Log(), "start-up complete")) << Output();
    const auto dark = [](const Screenshot& s, std::initializer_list<SkinPoint> points) {
        return std::all_of(points.begin(), points.end(), [&](SkinPoint p) { return Red(s.At(p.x, p.y)) < 90; });
    };
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return dark(s, {kImportFace, kImportText, kSelectorFace});
    })) << "the import page";
    SaveScreenPng("import-page-dark");
    ASSERT_TRUE(Click(kEditTabX, kTopBarTabY));
    // The chosen tab in the dark design's accent.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kEditTabX - 38, kTopBarTabY - 8) == Rgb(44, 96, 186); }))
        << "the edit screen";
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return dark(s, {kMediaPoolList, kMediaPoolButton});
    })) << "the Media Pool";
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return LightPixelsOfTheOnlineButton(s) >= 10; }))
        << "the online button's globe";
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return dark(s, {kMovieTitleBand}); })) << "the movie window's title";
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return dark(s, {kViewButtonBand, kBelowTheTracks});
    })) << "the movie window's view buttons";
    SaveScreenPng("media-pool-dark");
    EXPECT_EQ(program.Terminate(), 0) << Output();
}
