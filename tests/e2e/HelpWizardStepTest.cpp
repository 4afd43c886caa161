// The help wizard in the real program on a private X display: "Assistente"
// opens its topics, a category opens its own, and a topic whose tool the
// program does not have yet says so instead of doing nothing; one whose
// device is missing says that on screen.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// The wizard button of the menu bar, the panel's "2. Modificare il film"
// and, once it is open, its "Tagliare oggetti e dissolvenze"; a point of the
// panel's face right of its first rows, and one the opened category covers;
// the note's sign in the box centred on the main window.
constexpr int kHelpWizardButtonX = 382, kEditingCategoryY = 107, kTopicX = 397, kTrimTopicY = 131;
constexpr int kPanelFaceX = 540, kPanelTopY = 90, kOpenedCategoryY = 250;
constexpr int kNoteSignX = 430, kNoteSignY = 340;
bool PanelFaceAt(const Screenshot& s, int y) { return s.At(kPanelFaceX, y) == Rgb(228, 227, 232); }
bool NoteShown(const Screenshot& s) { return ShowsSign(s, kNoteSignX, kNoteSignY, Sign::Information); }

// "1. Registrare e importare", its "Registrare da una videocamera digitale"
// and "Registrare audio e video"; the warning's sign in the box centred on
// the main window.
constexpr int kRecordingCategoryY = 78, kDvTopicY = 140, kAudioVideoTopicY = 161;
bool DeviceWarningShown(const Screenshot& s) { return ShowsSign(s, kNoteSignX, kNoteSignY, Sign::Warning); }

class HelpWizardStep : public ProgramOnDisplayTest {};

TEST_F(HelpWizardStep, ATopicWithoutItsToolSaysItIsNotAvailableYet)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay(kScreen))
        return;
    WriteFileText(ProgramIni(m_dir.Path()), kNewProjectDialogHidden);
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"},
                           true);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
    ASSERT_TRUE(Click(kHelpWizardButtonX, kMenuBarY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return PanelFaceAt(s, kPanelTopY); })) << "no help wizard";
    ASSERT_TRUE(Click(kTopicX, kEditingCategoryY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return PanelFaceAt(s, kOpenedCategoryY); })) << "no topics";
    ASSERT_FALSE(NoteShown(TakeScreenshot(m_dir.Path() / "screen.rgb")));
    ASSERT_TRUE(Click(kTopicX, kTrimTopicY));
    const bool told = WaitFor(NoteShown);
    EXPECT_TRUE(SaveScreenPng(told ? "help-wizard-not-available" : "help-wizard-silent"));
    ASSERT_TRUE(told) << ReadFileText(Log());
    ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return !NoteShown(s); }));
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// Without a camcorder or a capture card each recording topic tells so in a
// box on the screen, not one parked where the video's hidden window waits.
TEST_F(HelpWizardStep, TheRecordingTopicsWithoutADeviceSaySoOnScreen)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay(kScreen))
        return;
    WriteFileText(ProgramIni(m_dir.Path()), kNewProjectDialogHidden);
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"},
                           true);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
    bool categoryOpen = false;
    for (const int topicY : {kDvTopicY, kAudioVideoTopicY}) {
        SCOPED_TRACE(topicY);
        ASSERT_TRUE(Click(kHelpWizardButtonX, kMenuBarY));
        ASSERT_TRUE(WaitFor([](const Screenshot& s) { return PanelFaceAt(s, kPanelTopY); })) << "no help wizard";
        if (!categoryOpen) { // the wizard keeps it open when it comes back
            ASSERT_TRUE(Click(kTopicX, kRecordingCategoryY));
            ASSERT_TRUE(WaitFor([](const Screenshot& s) { return PanelFaceAt(s, kOpenedCategoryY); })) << "no topics";
            categoryOpen = true;
        }
        ASSERT_TRUE(Click(kTopicX, topicY));
        const bool told = WaitFor(DeviceWarningShown);
        EXPECT_TRUE(SaveScreenPng(told ? "help-wizard-no-recording-device" : "help-wizard-recording-silent"));
        // Return ends the box wherever it stands, so a failure leaves no box behind.
        ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
        ASSERT_TRUE(told) << ReadFileText(Log());
        ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !DeviceWarningShown(s); }));
    }
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

} // namespace
