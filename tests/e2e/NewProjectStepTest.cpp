// The first start without a file, on a private display: the new-project
// dialog shows; a name, a date and "PAL 16:9" typed and OK give the first
// movie 720 x 576 at 16:9 with that date (the saved movie read back by
// python), and the ini written at exit keeps the dialog's settings.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tev::test;
using namespace std::chrono_literals;

namespace {

using NewProjectStep = ProgramOnDisplayTest;

// The dialog's face at its right margin, before the main window is there.
bool NewProjectDialogShown(const Screenshot& s) { return IsDialogFace(s.At(864, 300)) && IsDialogFace(s.At(864, 500)); }

} // namespace

TEST_F(NewProjectStep, TheDefaultsChosenAtTheFirstStartMakeTheFirstMovie)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    // The extended view, and no choice yet to skip the dialog.
    WriteFileText(ProgramIni(m_dir.Path()), "[Project]\nNewProjDlgFlags=2\n");
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"},
                           true);
    ASSERT_TRUE(WaitFor(NewProjectDialogShown)) << Output();
    EXPECT_FALSE(WaitForLogLine(Log(), "start-up complete", 1, 0ms)) << "the start-up waits for the dialog";
    SaveScreenPng("new-project");
    // The name field has the focus with its text selected; then the date,
    // then the format list one row down from PAL 4:3.
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "30", "Vacanze"}).exitCode, 0);
    ASSERT_EQ(RunCommand({"xdotool", "key", "--delay", "100", "Tab"}).exitCode, 0);
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "30", "24/12/2006"}).exitCode, 0);
    ASSERT_EQ(RunCommand({"xdotool", "key", "--delay", "200", "Tab", "Down", "Return"}).exitCode, 0);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();

    ASSERT_TRUE(SaveMovieAs(m_dir.Path() / "screen.rgb", "Vacanze"));
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Vacanze.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const CommandResult saved = RunPythonScript("e2e/new_project_movie.py", {movie.string()});
    EXPECT_EQ(saved.output, "size 720x576 aspect 1.7778\ndate 732668 24/12/2006 flags 0\n");

    ASSERT_EQ(program.Terminate(), 0) << Output();
    const std::string ini = RunPythonScript("shell/dump_ini.py", {ProgramIni(m_dir.Path()).string()}).output;
    for (const char* kept : {"Project.Name=Vacanze\n", "Project.NewProjDlgFlags=2\n", "Project.DefaultSlideLength=7\n"})
        EXPECT_NE(ini.find(kept), std::string::npos) << kept << " in\n" << ini;
}
