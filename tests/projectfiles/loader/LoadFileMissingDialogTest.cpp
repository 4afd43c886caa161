// The missing-file question as the program shows it with its main window
// up: the skinned dialog with its five buttons on the offscreen screen.
#include "ConfigTestFixture.h"
#include "DialogScripts.h"

#include "projectfiles/LoadFileMissing.h"

#include "core/HeadlessUiSink.h"
#include "model/ModelServices.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Timer.h"
#include "ResourceIds.h"
#include "audio/RequesterServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include "TestSupport.h"

using namespace tev::test;

namespace {

using ScriptedMissingFile = Scripted<CLoadFileMissingDlg>;

// The result is a copy, so a script can take it while the dialog is up and the test can check it
// after the dialog has closed.
std::string Text(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.GetString();
}

// A control that the layout lacks counts as not shown. IsWindowVisible also looks at the parent
// windows, so the answer means something only while the dialog itself is visible.
bool Shown(CWnd& dialog, int id)
{
    CWnd* control = dialog.GetDlgItem(id);
    return control && control->IsWindowVisible();
}

// SendMessage returns after the button's handler has run, so the next script line sees the effect.
// The id must exist in the dialog, since the control pointer is used unchecked.
void Click(CWnd& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK, 0, 0); }

// The requester's signature has no context argument, so its input and what it saw are kept in
// globals, which outlive a test.
std::string g_missingFileProposal;
bool g_chooseFile = false;
bool MissingFileRequester(UINT, UINT, const char* proposal, char* path, int size, bool*)
{
    g_missingFileProposal = proposal;
    // A cancelled requester leaves the path buffer as it was and only returns false.
    if (g_chooseFile)
        std::snprintf(path, size_t(size), "%s", "/new/place/song.wav");
    return g_chooseFile;
}

class MissingFileDialog : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        UseManualUserClock(1000);
        std::filesystem::create_directory_symlink(tev::test::SourceDir() + "/resources/skin", m_dir / "prog/Bitmaps");
        // If this fails, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 500), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        GetRequesterServices().AskFileName = MissingFileRequester;
        // The remembered folders are shared by the whole process and feed the proposed path, so
        // they are cleared both before and after a test.
        CImportPathMemory::Clear();
    }
    void TearDown() override
    {
        GetRequesterServices().AskFileName = nullptr;
        CImportPathMemory::Clear();
        // The application lets go of the main window before that window is destroyed.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        UseRealUserClock();
        InstalledProgramTest::TearDown();
    }
    // The answer of the dialog to a script.
    HRESULT Ask(DWORD flags, const std::function<void(ScriptedMissingFile&)>& script, char* chosen = nullptr)
    {
        // Without a buffer from the caller, the dialog gets a local one and the chosen path is
        // dropped. The checks use EXPECT because gtest's ASSERT cannot be used in a function that
        // returns a value.
        char buffer[260] = {};
        ScriptedMissingFile dialog(chosen ? chosen : buffer, "/old/place/song.wav", 2, 5, nullptr, flags);
        dialog.script = script;
        HRESULT code = S_OK;
        EXPECT_EQ(dialog.DoModalResult(&code), 1);
        EXPECT_EQ(code, dialog.m_Result);
        return code;
    }

    CWinApp m_app{"missing"};
    CWnd m_main;
    // Declared before the scope that refers to it, so the scope is destroyed first.
    HeadlessUiSink m_sink;
    UiSinkScope m_scope{m_sink};
};

TEST_F(MissingFileDialog, EachButtonGivesItsAnswer)
{
    const struct {
        int button;
        HRESULT answer;
    } rows[] = {{IDC_FILEMISSING_RETRY, E_FILEMISSING_RETRY},
                {IDC_FILEMISSING_SKIP, E_FILEMISSING_SKIP},
                {IDC_FILEMISSING_SKIPALL, E_FILEMISSING_SKIPALL},
                {IDC_FILEMISSING_CANCEL, E_FILEMISSING_CANCEL}};
    for (const auto& row : rows)
        EXPECT_EQ(Ask(FILEMISSING_MOVIE_FILE, [&](ScriptedMissingFile& d) { Click(d, row.button); }), row.answer)
            << row.button;
    EXPECT_TRUE(m_sink.Events(UiEventKind::Box).empty()) << "the layout loads and no box is shown";

    // The message names the file and counts the files handled before.
    std::string text;
    bool cancelShown = false;
    COLORREF background = 0;
    Ask(FILEMISSING_MOVIE_FILE, [&](ScriptedMissingFile& d) {
        text = Text(d, IDC_FILEMISSING_TEXT);
        cancelShown = Shown(d, IDC_FILEMISSING_CANCEL);
        background = d.GetBackgroundColor();
        Screenshot(d.m_hWnd, "load-file-missing");
        Click(d, IDC_FILEMISSING_SKIP);
    });
    EXPECT_NE(text.find("'/old/place/song.wav'"), std::string::npos) << text;
    EXPECT_NE(text.find("associato al film"), std::string::npos) << text;
    EXPECT_NE(text.find("(2 of 5 file caricati)"), std::string::npos) << text;
    EXPECT_TRUE(cancelShown);
    EXPECT_EQ(background, RGB(214, 218, 226)) << "the program's skin";
}

TEST_F(MissingFileDialog, EnterPressesTheDefaultAndClosingCancelsUnlessSmall)
{
    // Enter takes Ripeti; after a retry that failed the same way, Salta.
    const auto enter = [](ScriptedMissingFile& d) {
        // GetDefID returns a flag in its high word and the default button's id in the low word,
        // hence LOWORD.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(LOWORD(d.GetDefID()), BN_CLICKED), 0);
    };
    EXPECT_EQ(Ask(0, enter), E_FILEMISSING_RETRY);
    char buffer[260] = {};
    ScriptedMissingFile again(buffer, "x.wav", 0, 1, nullptr, 0);
    // This has to be set before the dialog runs, so the test builds the dialog itself instead of
    // using Ask.
    again.SetRetryFailedAgain(true);
    again.script = enter;
    HRESULT code = S_OK;
    again.DoModalResult(&code);
    EXPECT_EQ(code, E_FILEMISSING_SKIP);

    const auto close = [](ScriptedMissingFile& d) { d.SendMessage(WM_CLOSE); };
    EXPECT_EQ(Ask(0, close), E_FILEMISSING_CANCEL);
    std::string text;
    // Starts as true so that the later check fails if the script never ran.
    bool cancelShown = true;
    EXPECT_EQ(Ask(FILEMISSING_SMALL | FILEMISSING_UNATTENDED_TEXT,
                  [&](ScriptedMissingFile& d) {
                      text = Text(d, IDC_FILEMISSING_TEXT);
                      cancelShown = Shown(d, IDC_FILEMISSING_CANCEL);
                      Screenshot(d.m_hWnd, "load-file-missing-small");
                      d.SendMessage(WM_CLOSE);
                  }),
              E_FILEMISSING_SKIP)
        << "the small layout cannot cancel the load";
    EXPECT_FALSE(cancelShown);
    EXPECT_NE(text.find("viene saltato"), std::string::npos) << text;
}

TEST_F(MissingFileDialog, DirectoryAsksForTheFileAndStaysOpenWhenTheRequesterIsCancelled)
{
    // The proposal joins this folder with the missing file's own name: "/old/place/song.wav"
    // becomes "/found/here/song.wav".
    CImportPathMemory::AddPath("/found/here", nullptr);
    g_chooseFile = false;
    bool openAfterCancel = false;
    EXPECT_EQ(Ask(0,
                  [&](ScriptedMissingFile& d) {
                      Click(d, IDC_FILEMISSING_DIRECTORY);
                      openAfterCancel = d.IsWindowVisible() != FALSE;
                      Click(d, IDC_FILEMISSING_SKIP);
                  }),
              E_FILEMISSING_SKIP);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(g_missingFileProposal, "/found/here/song.wav");

    // Now the requester succeeds, which ends the dialog without another click and puts the path
    // into the caller's buffer.
    g_chooseFile = true;
    char chosen[260] = {};
    EXPECT_EQ(Ask(
                  0, [](ScriptedMissingFile& d) { Click(d, IDC_FILEMISSING_DIRECTORY); }, chosen),
              E_FILEMISSING_NEWPATH);
    EXPECT_STREQ(chosen, "/new/place/song.wav");
}

} // namespace
