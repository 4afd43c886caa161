// The tool bars that host a main-screen dialog: the dialog's layout from the
// main screen's folder gives the bar its height, status line and caption;
// its commands go to the main window; the top bar's caption band maximizes
// and restores the main window.
#include "ModelFixture.h"

#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/ToolDialogs.h"

#include "core/SpecialFolders.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <cctype>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs real tool bars on a main frame that records its commands, with layout files written for the
// run. The fixture registers a dialog template, writes two layouts that differ in their name and
// in a height of 40 or 56, and creates the frame; a test then makes its bar with MakeBar. Teardown
// goes the other way: the bar, the frame, then the template and the files.
constexpr UINT kBarTemplate = 1468;
constexpr int IDC_WORK_DISPLAY = 5830;
constexpr int IDC_CAPTION = 8158;

// A main frame whose window notes the commands it receives.
class CRecordingFrame : public CMainFrame {
public:
    std::vector<WPARAM> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The command is noted before the base class handles it, and as the whole wParam, so a
        // notification code in the high word would show too.
        if (message == WM_COMMAND)
            commands.push_back(wParam);
        return CMainFrame::WindowProc(message, wParam, lParam);
    }
};

struct ToolDialogs : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        RegisterSkinnedControlClasses();
        // The template's height of 20 differs from both layouts, so a bar of 40 or 56 must have
        // taken its height from the file.
        DialogTemplate t;
        t.style = WS_CHILD;
        t.cx = 200;
        t.cy = 20;
        RegisterDialogTemplate(kBarTemplate, t);
        char folder[260];
        ASSERT_GT(GetProgramFilePath(folder, kMainScreenLayoutFolder, int(sizeof folder)), 0);
        std::filesystem::create_directories(folder);
        // Names of this process: the suite's tests run side by side and share the folder.
        const std::string pid = std::to_string(getpid());
        top = "CTestTopBar" + pid + ".ini";
        tall = "CTestTopBarTall" + pid + ".ini";
        for (const auto& [name, height] : {std::pair{top, 40}, std::pair{tall, 56}}) {
            files.push_back(std::filesystem::path(folder) / name);
            // The stream is a temporary that closes at the end of the statement, so the layout is
            // complete on disk before a bar reads it.
            std::ofstream(files.back())
                << "[dialog]\nname=CTestTopBar\ntemplate=Dialog.Debug\ncontrolTemplateFile=../templates.ini\n"
                << "dialogIniFlags=ZQBDD_FLAG_NONE\nposition=0,0,600," << height << "\n\n"
                << "[IDC_GENERALCONTROLS_STC_CAPTION]\ncreate=create\ntype=CZQ_Static\ntemplate=Static.Copy\n"
                   "position=200,4,400,20\nstyle=WS_CHILD|WS_VISIBLE\n\n"
                   "[IDC_WORK_DISPLAY]\ncreate=create\ntype=CZQ_Static\ntemplate=Static.Copy\n"
                   "position=10,22,300,36\nstyle=WS_CHILD|WS_VISIBLE\n";
        }
        // No delete follows; TearDown ends the frame with DestroyWindow.
        frame = new CRecordingFrame;
        ASSERT_TRUE(frame->Create(nullptr, "ORVEX tev4 - ORVEX Film"));
    }
    void TearDown() override
    {
        // The bar was created with the frame as its parent, so it goes first.
        bar.reset();
        // If the main frame is already gone, the pointer is not touched.
        if (GetMainFrame())
            frame->DestroyWindow();
        UnregisterDialogTemplate(kBarTemplate);
        for (const auto& f : files)
            std::filesystem::remove(f);
        ModelFixture::TearDown();
    }
    // Returns null when Create fails, which the tests use as a result of its own. Without a file
    // name the layout of height 40 is taken.
    std::unique_ptr<CZQGUIToolBar> MakeBar(DWORD style, const char* file = nullptr)
    {
        auto made = std::make_unique<CZQGUIToolBar>();
        if (!made->Create(frame, file ? file : top.c_str(), style, kBarTemplate))
            return nullptr;
        return made;
    }
    CRecordingFrame* frame = nullptr;
    std::string top, tall;
    std::unique_ptr<CZQGUIToolBar> bar;
    std::vector<std::filesystem::path> files;
};

} // namespace

TEST(ToolBarCaption, EveryMakersNameGoes)
{
    // The maker's name goes together with the space behind it, wherever it stands. In the second
    // case no space follows, so the text stays as it is.
    EXPECT_EQ(ToolBarCaptionText("ORVEX tev4 - ORVEX Film"), "tev4 - Film");
    EXPECT_EQ(ToolBarCaptionText("ORVEXtev4"), "ORVEXtev4");
    EXPECT_EQ(ToolBarCaptionText("ORVEX ORVEX "), "");
}

TEST_F(ToolDialogs, TheLayoutGivesTheBarItsHeightStatusLineAndCaption)
{
    bar = MakeBar(kToolBarTop);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(dynamic_cast<CToolDialogTop*>(bar->GetDialog()), nullptr);
    EXPECT_EQ(bar->GetFixedHeight(), 40);
    RECT client{};
    ::GetClientRect(bar->m_hWnd, &client);
    EXPECT_EQ(client.bottom, 40);
    const RECT display = bar->GetProgressRect();
    EXPECT_EQ(display.left, 10);
    // The layout's position 10,22,300,36 holds edges, not sizes: 300 - 10 = 290.
    EXPECT_EQ(display.right - display.left, 290);
    char caption[128] = "";
    ::GetWindowText(::GetDlgItem(bar->GetDialog()->m_hWnd, IDC_CAPTION), caption, sizeof caption);
    EXPECT_STREQ(caption, "tev4 - Film");
    bar->ShowStatusText("Pronto", true);
    EXPECT_EQ(bar->GetWorkText(), "Pronto");
    bar->ShowStatusText(std::string(2000, 'x').c_str(), false);
    // A longer text is cut at 1023 characters and not refused.
    EXPECT_EQ(bar->GetWorkText().size(), 1023u);

    // The same layout again does nothing; another one is loaded.
    std::string sameInOtherCase = top;
    // Turns the case of each letter round, so the two names match only if they are compared
    // without regard to case.
    for (char& c : sameInOtherCase)
        c = char(c == '.' ? c : (std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c)));
    EXPECT_EQ(bar->ChangeSkinFile(sameInOtherCase.c_str()), 0);
    // 1 reports a newly loaded layout, 0 above that nothing was done. The bar keeps its window,
    // but its dialog must be shown again afterwards.
    EXPECT_EQ(bar->ChangeSkinFile(tall.c_str()), 1);
    EXPECT_EQ(bar->GetFixedHeight(), 56);
    EXPECT_TRUE(bar->GetDialog()->GetStyle() & WS_VISIBLE) << "shown again";
}

TEST_F(ToolDialogs, TheBarsStyleChoosesItsDialogAndAMissingLayoutMakesNoBar)
{
    bar = MakeBar(kToolBarBottom);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(dynamic_cast<CToolDialogBottom*>(bar->GetDialog()), nullptr);
    // The style picks the dialog class; a value with no dialog of its own fails in Create, as does
    // a layout file that does not exist below.
    EXPECT_EQ(MakeBar(0x1000), nullptr) << "neither top nor bottom";
    EXPECT_EQ(MakeBar(kToolBarTop, "CNoSuchBar.ini"), nullptr);
}

TEST_F(ToolDialogs, CommandsGoToTheMainWindowAndTheCaptionBandMaximizesAndRestores)
{
    bar = MakeBar(kToolBarTop);
    ASSERT_NE(bar, nullptr);
    HWND dialog = bar->GetDialog()->m_hWnd;
    ::SendMessage(dialog, WM_COMMAND, 33122, 0);
    ASSERT_FALSE(frame->commands.empty());
    EXPECT_EQ(frame->commands.back(), 33122u);
    // The band covers the top 20 rows of the dialog, so a click at y = 30 misses it and one at y =
    // 10 hits it.
    bar->GetDialog()->SetCaptionBarHeight(20);
    frame->commands.clear();
    ::SendMessage(dialog, WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 30));
    EXPECT_TRUE(frame->commands.empty()) << "below the caption band";
    ::SendMessage(dialog, WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 10));
    ASSERT_EQ(frame->commands.size(), 1u);
    EXPECT_EQ(frame->commands[0], WPARAM(ID_MAIN_MAXIMIZE));
    // Only the style bit is set and nothing is resized; it alone makes the same double click ask
    // for a restore.
    frame->ModifyStyle(0, WS_MAXIMIZE);
    ::SendMessage(dialog, WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 10));
    ASSERT_EQ(frame->commands.size(), 2u);
    EXPECT_EQ(frame->commands[1], WPARAM(ID_MAIN_RESTORE));
    // Pressing the band of a maximized window starts no move.
    ::SendMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    // A move would have begun with the dialog taking the mouse capture.
    EXPECT_NE(::GetCapture(), dialog);
}
