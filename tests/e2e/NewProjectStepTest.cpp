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

namespace {

// The projects list's menu below the list at 1280x800: the rows, an icon's
// square in the first row, and where the tip of the second row shows.
constexpr int kLoadChoiceX = 427, kLoadChoiceY = 208, kProjectsListX = 620, kProjectsListY = 233;
constexpr int kProjectsMenuX = 586, kProjectsSecondRowY = 273, kProjectIconLeft = 444, kProjectIconTop = 246,
              kProjectTipX = 680, kProjectTipY = 310;
constexpr uint32_t kProjectsMenuFace = Rgb(255, 255, 255), kProjectsLitRow = Rgb(0, 120, 215);

int InkedIconPixels(const Screenshot& s)
{
    int inked = 0;
    for (int y = kProjectIconTop; y < kProjectIconTop + 16; ++y)
        for (int x = kProjectIconLeft; x < kProjectIconLeft + 16; ++x)
            inked += s.At(x, y) != kProjectsMenuFace ? 1 : 0;
    return inked;
}

} // namespace

TEST_F(NewProjectStep, TheProjectsListOpensAMenuWithTheFilesIconsAndTips)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    // Two recent disc projects: files of the form QOWA with a disc-project header.
    const std::filesystem::path projects = m_dir.Path() / "projects";
    std::filesystem::create_directories(projects);
    const std::string disc("RIFF\x14\0\0\0QOWAMVPH\x04\0\0\0\0\0\0\0", 28);
    WriteFileText(projects / "Viaggio.MFI", disc);
    WriteFileText(projects / "Matrimonio.MFI", disc);
    WriteFileText(ProgramIni(m_dir.Path()),
                  "[Project]\nNewProjDlgFlags=2\n[Recent File List]\nFile1=" + (projects / "Viaggio.MFI").string() +
                      "\nFile2=" + (projects / "Matrimonio.MFI").string() + "\n");
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"},
                           true);
    ASSERT_TRUE(WaitFor(NewProjectDialogShown)) << Output();
    ASSERT_TRUE(Click(kLoadChoiceX, kLoadChoiceY));
    ASSERT_TRUE(Click(kProjectsListX, kProjectsListY));
    // The menu drops below the list, each entry with its file's icon.
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return s.At(kProjectsMenuX, kProjectsSecondRowY) == kProjectsMenuFace && InkedIconPixels(s) > 40 &&
               s.At(kProjectIconLeft - 1, kProjectIconTop + 8) == kProjectsMenuFace &&
               s.At(kProjectIconLeft + 17, kProjectIconTop + 8) == kProjectsMenuFace;
    }));
    // Pointing at the second entry lights it and shows its path and last change.
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", std::to_string(kProjectsMenuX),
                          std::to_string(kProjectsSecondRowY - 3), "sleep", "0.2", "mousemove",
                          std::to_string(kProjectsMenuX + 2), std::to_string(kProjectsSecondRowY)})
                  .exitCode,
              0);
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return s.At(kProjectsMenuX, kProjectsSecondRowY) == kProjectsLitRow &&
               s.At(kProjectTipX, kProjectTipY) != s.At(kProjectTipX, kProjectTipY + 60);
    }));
    SaveScreenPng("new-project-projects-menu", "640x240+380+180");
    ASSERT_EQ(RunCommand({"xdotool", "key", "Escape"}).exitCode, 0);
    ASSERT_EQ(program.Terminate(), 0) << Output();
}
