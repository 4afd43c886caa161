// The screen the real program starts on, on a private X display: the import
// screen at first; the edit screen chosen on the top bar, File > Esci, and
// the program started again shows the edit screen without being asked.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tev::test;
using namespace std::chrono_literals;

namespace {

// The File menu's button and its last entry, "Esci".
constexpr int kQuitX = 40;

// The chosen tab of the top bar shows in the accent colour.
bool ImportScreenShown(const Screenshot& s) { return s.At(kImportTabX - 38, kTopBarTabY - 8) == Rgb(38, 99, 204); }

using StartScreenStep = ProgramOnDisplayTest;

} // namespace

TEST_F(StartScreenStep, TheProgramStartsOnTheScreenItWasLeftOn)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::vector<std::string> environment{"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"};
    {
        RunningProgram program(m_dir.Path() / "out.txt", {}, environment, true);
        ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
        ASSERT_TRUE(WaitFor(ImportScreenShown)) << "the import screen at first";
        ASSERT_TRUE(ShowEditScreen(m_dir.Path() / "screen.rgb"));
        ASSERT_TRUE(ChooseMenuEntry(m_dir.Path() / "screen.rgb", kFileMenuX, kFileMenuY, kQuitX, kFileMenuQuitY));
        ASSERT_EQ(program.WaitForExit(60s), 0) << Output();
    }
    RunningProgram again(m_dir.Path() / "again.txt", {}, environment, true);
    ASSERT_TRUE(WaitForLogLine(Log(), "start-up complete", 2)) << ReadFileText(m_dir.Path() / "again.txt");
    EXPECT_TRUE(WaitFor(EditScreenShown)) << "the edit screen it was left on";
    EXPECT_EQ(again.Terminate(), 0) << ReadFileText(m_dir.Path() / "again.txt");
}
