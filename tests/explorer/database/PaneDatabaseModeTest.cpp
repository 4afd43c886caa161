// The explorer pane's media database on the real server: the hint below a
// hundred visible files, one login per pane, the trace file only for a
// trace level, the category tree behind the db:: locations and the logout
// when the pane goes.
#include "MediaDbFolderTest.h"
#include "explorer/pane/ExplorerConfigEasy.h"
#include "explorer/pane/ExplorerConfigRaduDER.h"
#include "gui/controls/UniButton.h"
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "explorer/library/Scanner.h"
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "PlainWindowClass.h"
#include "ResourceIds.h"
#include "core/HeadlessUiSink.h"
#include "core/StringTable.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kPaneExtension[] = "tvpane";

// The pane with its hint counted instead of shown.
class CountingPane : public CExplorerConfigEasy {
public:
    bool ShowFewDatabaseEntriesHint() override
    {
        ++hints;
        return true;
    }
    int hints = 0;
};

std::filesystem::path TraceFile()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::filesystem::path folder = state && *state ? std::filesystem::path(state)
                                                         : std::filesystem::path(std::getenv("HOME")) / ".local/state";
    return folder / "tev4" / "zqDataBase.log";
}

class PaneDatabase : public tev::test::MediaDbFolderTest {
protected:
    void SetUp() override
    {
        MediaDbFolderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MoveGeneratorsPastOtherSuites();
    }
    void TearDown() override
    {
        MediaDbFolderTest::TearDown();
        if (!IsSkipped())
            Isql(std::string("DELETE FROM T_Extension WHERE C_Extension='") + kPaneExtension + "';\n");
    }
    // Files of the folder the database shows to everyone, `count` more.
    void AddVisibleFiles(int count)
    {
        const std::string folder = Folder("pictures");
        for (int i = 0; i < count; ++i, ++m_written) {
            const std::string path = folder + "/p" + std::to_string(m_written) + "." + kPaneExtension;
            tev::test::WriteFileText(path, "x");
            ASSERT_EQ(tev::test::WriteMediaFile(path, [](zqdba::IZQDBWrite& w) { w.SetFilesize(1); }).result, 0);
        }
        // Pictures, and shown: written files take their folder's flags.
        const std::string extension = std::string("(SELECT C_ExtensionID FROM T_Extension WHERE C_Extension='") +
                                      kPaneExtension + "')";
        Isql("UPDATE T_Extension SET C_MediatypeFlags=4 WHERE C_ExtensionID=" + extension +
             ";\nUPDATE T_Files SET C_FileFlags=0 WHERE C_RefExtensionID=" + extension + ";\n");
    }
    int m_written = 0;
};

TEST_F(PaneDatabase, FewerThanAHundredVisibleFilesBringTheHintOnce)
{
    CountingPane counter;
    const int before = counter.CountDatabaseFiles();
    ASSERT_GE(before, 0);
    ASSERT_LT(before, 99) << "the suite's other rows are gone";
    AddVisibleFiles(99 - before);
    ASSERT_EQ(counter.CountDatabaseFiles(), 99);
    // The pane logs in itself.
    zqdba::Logout();
    {
        CountingPane pane;
        EXPECT_TRUE(pane.OpenDatabase());
        EXPECT_EQ(pane.hints, 1);
        EXPECT_TRUE(pane.IsDatabaseOpen());
        EXPECT_FALSE(pane.OpenDatabase()) << "once per pane";
        EXPECT_EQ(pane.hints, 1);
        // The tree's kinds root the db:: locations.
        std::unique_ptr<IScanner> root(pane.GetDatabaseScanner());
        ASSERT_TRUE(root);
        std::unique_ptr<IScannerResult> first(root->GetFirst());
        ASSERT_TRUE(first);
        EXPECT_EQ(std::string(first->GetName()), "Foto");
    }
    EXPECT_EQ(zqdba::Logout(), 6) << "the pane logged the thread out as it went";
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    AddVisibleFiles(1);
    zqdba::Logout();
    CountingPane full;
    EXPECT_TRUE(full.OpenDatabase());
    EXPECT_EQ(full.hints, 0) << "a hundred files are enough";
}

TEST_F(PaneDatabase, OnlyATraceLevelWritesTheTraceFile)
{
    zqdba::Logout();
    std::filesystem::remove(TraceFile());
    ExplorerViewState quiet;
    {
        CountingPane pane;
        pane.BindViewState(&quiet);
        ASSERT_TRUE(pane.OpenDatabase());
    }
    EXPECT_FALSE(std::filesystem::exists(TraceFile()));
    ExplorerViewState traced;
    traced.databaseLogLevel = 4;
    CountingPane pane;
    pane.BindViewState(&traced);
    ASSERT_TRUE(pane.OpenDatabase());
    EXPECT_TRUE(std::filesystem::exists(TraceFile())) << TraceFile();
    EXPECT_EQ(std::filesystem::status(TraceFile()).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none)
        << "the trace stays the user's";
}

// What the search dialog gets done once it shows: run from a timer of the
// thread, which its modal loop dispatches.
std::function<void(CWnd&)>& DialogAction()
{
    static std::function<void(CWnd&)> action;
    return action;
}

void RunDialogAction(HWND, UINT, UINT_PTR timer, DWORD)
{
    CWnd* dialog = CWnd::FromHandle(GetActiveWindow());
    if (!dialog || !dialog->GetDlgItem(IDC_DBS_QUICK_TEXT))
        return;
    KillTimer(nullptr, timer);
    auto action = std::move(DialogAction());
    action(*dialog);
}

// The search of the pane on the offscreen screen: a cancelled search and
// one that finds nothing leave the list as it was; a search that finds
// files shows them in the list.
class PaneSearch : public PaneDatabase {
protected:
    void SetUp() override
    {
        PaneDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterSkinnedControlClasses();
        m_skin = std::make_unique<InstalledSkin>(m_folder.Path() / "skin");
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        const std::filesystem::path templates = tev::test::SourceDir() + "/resources/skin/zqgui.4.0/explorer/";
        m_pane.SetLayoutFile(templates.c_str(), "CExplorerV3MainWin.ini");
        ASSERT_TRUE(m_pane.CreateMainWindow(&m_main, 900, true));
        m_list = m_pane.GetFileList("IDC_ZQTLC_LIST");
        ASSERT_TRUE(m_list);
        (void)m_pane.SetActiveFileList(m_list);
        m_list->Navigate(("fs::" + m_folder.Path().string() + "/").c_str());
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        m_skin.reset();
        PaneDatabase::TearDown();
    }
    // The search, with the dialog's quick text typed and confirmed, or
    // cancelled for none.
    bool Search(const char* quickText)
    {
        DialogAction() = [quickText](CWnd& dialog) {
            if (!quickText) {
                dialog.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK, 0, 0);
                return;
            }
            CWnd* edit = dialog.GetDlgItem(IDC_DBS_QUICK_TEXT);
            edit->SetFocus();
            edit->SendMessage(EM_SETSEL, 0, -1);
            for (const char* c = quickText; *c; ++c)
                edit->SendMessage(WM_CHAR, static_cast<unsigned char>(*c), 0);
            dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK, 0, 0);
        };
        (void)SetTimer(nullptr, 0, USER_TIMER_MINIMUM, RunDialogAction);
        return m_pane.SearchDatabase();
    }
    std::string Shown() const { return m_list->GetCurrentPath().GetString(); }

    std::unique_ptr<InstalledSkin> m_skin;
    CWinApp m_app{"search"};
    CWnd m_main;
    HeadlessUiSink m_sink;
    UiSinkScope m_scope{m_sink};
    CountingPane m_pane;
    CZQExplorerZqtlcFileList* m_list = nullptr;
};

TEST_F(PaneSearch, ASearchShowsWhatItFoundAndLeavesTheListOtherwise)
{
    AddVisibleFiles(2);
    zqdba::Logout();
    ASSERT_TRUE(m_pane.OpenDatabase());
    const std::string before = Shown();
    EXPECT_FALSE(Search(nullptr)) << "cancelled";
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(m_sink.Events(UiEventKind::Box).empty());
    EXPECT_FALSE(Search("nothing of the kind"));
    const std::vector<UiEvent> boxes = m_sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, StringTableText(6342));
    EXPECT_EQ(Shown(), before) << "nothing found leaves the list";
    ASSERT_TRUE(Search("p1"));
    EXPECT_EQ(m_pane.GetCurrentPathKind(), 0) << "search results are no location";
    std::vector<std::string> names;
    for (CZQ_ZQTLCViewItem* item = m_list->GetItemAt(0); item; item = m_list->GetNextItem(item))
        names.push_back(CZQExplorerZqtlcFileList::GetItemFileEntry(item)->GetFileName().GetString());
    EXPECT_EQ(names, std::vector<std::string>{std::string("p1.") + kPaneExtension});
}

// With the server gone the pane says so once, and no pane of the process
// logs in again: a second pane's try gives no second message. Run in a
// child process, as that refusal then holds for the whole process.
TEST_F(PaneDatabase, AFailedLoginIsToldOnceAndNotTriedAgain)
{
    zqdba::Logout();
    const auto set = [](const char* name, uint32_t value) {
        (void)zqdba::RegSetValueDB(name, REG_DWORD, &value, sizeof value, HKEY_LOCAL_MACHINE);
    };
    const auto restore = [&] {
        set("RunAsService", 0);
        set("ServerPort", uint32_t(tev::test::gInstance->Port()));
    };
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            // A server the program only connects to, where none listens.
            set("RunAsService", 1);
            set("ServerPort", uint32_t(tev::test::FreeLoopbackPort()));
            HeadlessUiSink sink;
            UiSinkScope scope{sink};
            bool failed = false;
            {
                CountingPane first;
                failed = !first.OpenDatabase() && !first.IsDatabaseOpen();
            }
            CountingPane second;
            failed = failed && !second.OpenDatabase() && !second.IsDatabaseOpen();
            const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
            const bool toldOnce = boxes.size() == 1 &&
                                  boxes[0].text.rfind("Errore del database: impossibile avviare", 0) == 0;
            restore();
            std::_Exit(failed && toldOnce ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    restore();
    // This process still logs in.
    CountingPane pane;
    EXPECT_TRUE(pane.OpenDatabase());
}

// On the recorder's screen the database button logs the explorer in as it
// goes down, and its press shows the media kinds.
TEST_F(PaneDatabase, TheRecordersDatabaseButtonLogsInAndShowsTheKinds)
{
    const InstalledSkin skin(m_folder.Path() / "skin", true);
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 500), nullptr, 0));
    zqdba::Logout();
    {
        ExplorerViewState record;
        CExplorerConfigRaduDER recorder;
        recorder.BindViewState(&record);
        ASSERT_TRUE(recorder.Create(&main));
        tev::test::Pump();
        CZQ_UniButton* button = recorder.GetDatabaseButton();
        ASSERT_TRUE(button && button->IsWindowVisible());
        EXPECT_FALSE(recorder.IsDatabaseOpen());
        const auto click = [](CWnd* window) {
            RECT r{};
            window->GetWindowRect(&r);
            tev::test::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        };
        // Another button's click stays its own and logs nothing in.
        CWnd* toggle = recorder.GetMainWindow()->GetControlWindow("IDC_BTN_EXPDIRECTORIES");
        ASSERT_TRUE(toggle);
        click(toggle);
        EXPECT_TRUE(recorder.IsDirectoryListShown());
        EXPECT_FALSE(recorder.IsDatabaseOpen());
        click(toggle);
        ASSERT_FALSE(recorder.IsDirectoryListShown());
        click(button);
        EXPECT_TRUE(recorder.IsDatabaseOpen());
        EXPECT_EQ(button->GetCheck(), 1);
        CZQExplorerZqtlcFileList* list = recorder.GetActiveExplorerFileList();
        ASSERT_TRUE(list);
        std::vector<std::string> kinds;
        for (CZQ_ZQTLCViewItem* item = list->GetItemAt(0); item; item = list->GetNextItem(item))
            kinds.push_back(item->GetText().GetString());
        EXPECT_EQ(kinds, (std::vector<std::string>{"Foto", "Fotoalbum", "Musica", "Playlist", "Video"}));
    }
    main.DestroyWindow();
}

} // namespace
