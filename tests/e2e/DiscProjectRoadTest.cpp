// The disc project in the real program on a private X display, as a user
// goes: the burn screen's File menu makes a new disc project, saves it
// under a name the user types, and opens the file again, which brings its
// movie back in a window. The file is read back by python.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// The burn screen's File menu at 1280x800: its button and rows.
constexpr int kFileButtonX = 33, kEntryX = 120;
constexpr int kNewDiscProjectY = 62, kOpenDiscProjectY = 79, kSaveDiscProjectAsY = 113;

bool BurnScreenShown(const Screenshot& s) { return s.At(kBurnTabX - 38, kTopBarTabY - 8) == Rgb(38, 99, 204); }
// The file requester's face in the middle of the screen, and the smaller
// question box's face above it.
bool SaveQuestionShown(const Screenshot& s) { return s.At(640, 420) == Rgb(240, 240, 240) && !FileRequesterShown(s); }

class DiscProjectRoad : public ProgramOnDisplayTest {
protected:
    std::filesystem::path Shot() const { return m_dir.Path() / "screen.rgb"; }
    // An entry of the burn screen's File menu; closing a disc project
    // leaves the burn screen, so it is chosen again first.
    ::testing::AssertionResult Choose(int entryY) const
    {
        if (!WaitForScreen(Shot(), BurnScreenShown, std::chrono::seconds(1)) &&
            (!Click(kBurnTabX, kTopBarTabY) || !WaitFor(BurnScreenShown)))
            return ::testing::AssertionFailure() << "the burn screen";
        return ChooseMenuEntry(Shot(), kFileButtonX, kMenuBarY, kEntryX, entryY);
    }
    // The requester of the entry shown, the path typed over its name and
    // confirmed.
    ::testing::AssertionResult AnswerRequester(int entryY, const std::string& path) const
    {
        if (::testing::AssertionResult chosen = Choose(entryY); !chosen)
            return chosen;
        if (!WaitFor(FileRequesterShown))
            return ::testing::AssertionFailure() << "no file requester";
        if (RunCommand({"xdotool", "key", "ctrl+a"}).exitCode != 0 ||
            RunCommand({"xdotool", "type", "--delay", "20", path}).exitCode != 0 ||
            RunCommand({"xdotool", "key", "Return"}).exitCode != 0)
            return ::testing::AssertionFailure() << "the path was not typed";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(DiscProjectRoad, ADiscProjectMadeAndSavedFromTheBurnScreenOpensAgain)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    m_program = std::make_unique<RunningProgram>(m_dir.Path() / "out.txt", std::vector<std::string>{},
                                                 std::vector<std::string>{"LSAN_OPTIONS=detect_leaks=0"}, true);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
    const int movies = LogLineCount(Log(), "new movie \"");
    ASSERT_TRUE(Choose(kNewDiscProjectY));
    ASSERT_TRUE(WaitForLogLine(Log(), "new movie \"", movies + 1)) << ReadFileText(Log());
    // The new disc project's movie takes the program to the edit screen a
    // moment after its log line: the File menu is chosen once it is there,
    // or a loaded machine opens the edit screen's menu in its place.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !BurnScreenShown(s); })) << "the edit screen";

    const std::filesystem::path file = m_dir.Path() / "Trip.MFI";
    ASSERT_TRUE(AnswerRequester(kSaveDiscProjectAsY, (m_dir.Path() / "Trip").string()));
    ASSERT_TRUE(WaitForLogLine(Log(), "disc project saved as " + file.string())) << ReadFileText(Log());
    const CommandResult dump = RunPythonScript("disc/dump_disc_project.py", {file.string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find("\nMVPL/VIPL\n"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("\nSDIP/DPIN\n[COMMON]\n"), std::string::npos) << dump.output;

    // Opened over the named disc project: "Chiudi progetto attuale", the
    // requester's first button, replaces it.
    ASSERT_TRUE(AnswerRequester(kOpenDiscProjectY, file.string()));
    ASSERT_TRUE(WaitFor(SaveQuestionShown)) << "the question about the open disc project";
    ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
    ASSERT_TRUE(WaitForLogLine(Log(), "disc project " + file.string() + " opened")) << ReadFileText(Log());
    EXPECT_TRUE(WaitForLogLine(Log(), "movie \"Trip.MVM\" of the disc project shown")) << ReadFileText(Log());
    EXPECT_TRUE(SaveScreenPng("disc_project_reopened"));
}

} // namespace
