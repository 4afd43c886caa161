// The media explorer pane as the layout manager makes it: its title and
// tabs, the effect commands that bring a sub-page to the front, the files
// tab browsing and answering its selection, and the red marks of the files
// an open arrangement uses, looked at on the composed screen.
#include "explorer/pane/ExplorerPaneInstall.h"
#include "explorer/pane/ExplorerLayoutWindow.h"
#include "explorer/pane/ExplorerViewState.h"
#include "explorer/pane/ExplorerContentFilters.h"
#include "explorer/pane/ExplorerEntryImages.h"
#include "explorer/pane/ExplorerFileOperations.h"
#include "explorer/pane/ExplorerLocationBar.h"

#include "ArrangementBuilder.h"
#include "KeptServiceTables.h"
#include "LoopbackServer.h"
#include "MediaDbMachine.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"
#include "RectCompare.h"
#include "TestSupport.h"
#include "RequesterFixture.h"
#include "WindowScreenshot.h"

#include "audio/MouseModes.h"
#include "audio/ShellServices.h"
#include "effectpages/EffectPageMessagingCenter.h"
#include "effectpages/NonModalObjectDialog.h"
#include "explorer/library/DirectoryScanner.h"
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "explorer/library/OnlineAlbum.h"
#include "explorer/library/Scanner.h"
#include "gui/composite/ScrollView.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListEvents.h"
#include "gui/composite/TreeListView.h"
#include "gui/composite/TreeListViewItem.h"
#include "gui/composite/WndEnclosingCWnd.h"
#include "gui/core/LayoutManager.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/Thumbnails.h"
#include "core/PathNames.h"
#include "core/ProgramState.h"
#include "core/Shortcut.h"
#include "core/StringTable.h"
#include "shell/UsageCounters.h"
#include "transport/controls/OwnerDrawnMenu.h"
#include "platform/media/AudioOutput.h"
#include "platform/mmio/FileSystem.h"
#include "platform/mmio/Mmio.h"
#include "platform/user/Hooks.h"
#include "gui/core/Timers.h"
#include "import/FileInfoCache.h"
#include "import/ImportController.h"
#include "export/BatchExporter.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ExportServices.h"
#include "listeners/MusicServices.h"
#include "listeners/TransportServices.h"
#include "listeners/TvRecorderServices.h"
#include "core/ConfigurationManager.h"
#include "core/SpecialFolders.h"
#include "import/WaveProjects.h"
#include "shell/ExternalProgramLinks.h"
#include "online/ContentPackages.h"
#include "shell/OnlineServices.h"
#include "shell/PakoToolTip.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/controls/UniButtonGUIBase.h"
#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameInstall.h"
#include "core/MainFrameServices.h"
#include "platform/user/Compositor.h"
#include "platform/user/Clipboard.h"
#include "platform/user/DropFiles.h"
#include "platform/registry/Registry.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/ToolTips.h"
#include "platform/user/ListView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The files tab's row of back, forward and the path box below the list.
constexpr int kLocationRowHeight = 28;

// The program's content folder in a folder of the test: its Install.cfg
// names it.
class TestContentFolder : public CConfigManFactory {
public:
    explicit TestContentFolder(const std::filesystem::path& root) : content((root / "content").string() + "/")
    {
        const std::filesystem::path program = root / "program";
        std::filesystem::create_directories(program);
        // The program keeps its skin.
        std::filesystem::create_directory_symlink(ProgramFilePath("Bitmaps"), program / "Bitmaps");
        std::ofstream(program / "Install.cfg") << "[install]\nUserContentPath=" << content << "\n";
        std::ofstream(program / "tev4") << "";
        manager = std::make_unique<CConfigurationManager>((program / "tev4").c_str());
        SetConfigManFactory(this);
        // The content folders are asked for once the program's ini is known.
        if (!previousIni || previousIni->GetProgramIniPath().empty()) {
            programIni = std::make_unique<CProfileProgramIni>((program / "tev4.ini").string());
            SetProgramIniAccess(programIni.get());
        }
    }
    ~TestContentFolder() override
    {
        SetConfigManFactory(nullptr);
        if (programIni)
            SetProgramIniAccess(previousIni);
    }
    CConfigurationManager* GetConfigurationManager() override { return manager.get(); }
    // The content's folder, made.
    std::string Folder(const char* name) const
    {
        std::filesystem::create_directories(content + name);
        return content + name;
    }

private:
    std::string content;
    std::unique_ptr<CConfigurationManager> manager;
    CProgramIniAccess* previousIni = GetProgramIniAccess();
    std::unique_ptr<CProfileProgramIni> programIni;
};

std::vector<std::string> SelectedFiles()
{
    std::vector<std::string> files{"left over"};
    GetExplorerServices().GetExplorerSelectedFiles(&files);
    return files;
}

// The names the list shows, sorted.
std::vector<std::string> ShownNames(CZQExplorerZqtlcFileList& list);
// Files, and folders for names that end in "/".
void MakeEntries(const std::string& folder, const std::vector<std::string>& names);

CZQ_ZQTLCViewItem* ItemNamed(CZQExplorerZqtlcFileList& list, const char* name)
{
    for (CZQ_ZQTLCViewItem* item = list.GetItemAt(0); item; item = list.GetNextItem(item))
        if (CZQExplorerZqtlcFileList::GetItemFileEntry(item)->GetFileName() == name)
            return item;
    return nullptr;
}

// Every function of the command interface answers as if no pane were there.
void ExpectNeutralCommandInterface()
{
    ExplorerServices& services = GetExplorerServices();
    for (int command : {0, 4, 14, 15, 16, 17, 20})
        EXPECT_EQ(services.ExecuteExplorerCommand(command), 0) << command;
    EXPECT_EQ(services.ActivateExplorerTab(EXPLORER_TAB_FIRST), -1);
    EXPECT_FALSE(services.ClickExplorerButton("IDC_BUTTON_MYOWN"));
    EXPECT_FALSE(services.ClickExplorerButton(nullptr));
    EXPECT_EQ(services.ClickExplorerCdButton(), 0);
    EXPECT_FALSE(services.SetExplorerCaptureLock(true));
    EXPECT_FALSE(services.SetExplorerCaptureLock(true)) << "nothing to hold the lock";
    char buffer[16] = "kept";
    EXPECT_EQ(services.GetExplorerSelectionList(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(services.GetExplorerFocusedFile(), "");
    EXPECT_EQ(services.GetExplorerCurrentFolder(true), "");
    EXPECT_EQ(services.GetExplorerCurrentFolderPlain(), "");
    using FileQuery = decltype(services.GetExplorerAllFiles)&;
    for (FileQuery query : {std::ref(services.GetExplorerAllFiles), std::ref(services.GetExplorerSelectedFiles),
                            std::ref(services.GetExplorerSelectedFilesForConversion)}) {
        std::vector<std::string> files{"left over"};
        query(&files);
        EXPECT_TRUE(files.empty()) << query.Name();
    }
    EXPECT_EQ(services.GetExplorerMainWindow(), nullptr);
    EXPECT_FALSE(services.IsScreenPointOverExplorer(10, 10));
    EXPECT_FALSE(services.IsExplorerWindow(nullptr));
    EXPECT_FALSE(services.GetExplorerPreviewSyncFlag());
    EXPECT_FALSE(services.IsExplorerInFileMode());
    EXPECT_EQ(services.GetExplorerTarniskInfo(), nullptr);
    EXPECT_FALSE(services.IsExplorerTarniskMode());
    int position = 7, track = 7;
    services.GetExplorerDropInsertInfo(&position, &track);
    EXPECT_EQ(std::pair(position, track), std::pair(7, 7));
    EXPECT_FALSE(services.QueryExplorerLayoutFlag(0));
    EXPECT_EQ(services.QueryExplorerEffectConfig(true), 0);
    services.ExplorerBrowseTo("/");
    services.RefreshExplorerViews();
    services.ShowExplorerListsAsList();
    services.SortExplorerListsByDate();
    services.RefreshExplorerToolBars();
    services.DestroyExplorerLayoutWindow();
}

class ExplorerPane : public ModelFixture {
public:
    void SetUp() override
    {
        InstallEffectPageHub();
        ModelFixture::SetUp();
        // File operations tell the media database, whose server this home starts.
        tev::test::UseFreeDatabasePort();
        RegisterSkinnedControlClasses();
        ASSERT_NE(CreateImportController(), nullptr);
        InstallExplorerPane();
        ExplorerViewStates().fill({});
        ClearRecentExplorerLocations();
        // The clipboard is the process's: no test finds what one before left there.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        folder = (temp.Path() / "media").string() + "/";
        std::filesystem::create_directories(folder);
        for (const char* name : {"a.avi", "b.png"})
            std::ofstream(folder + name) << "x";
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        if (pane)
            DestroyWindow(pane->m_hWnd);
        DestroyWindow(parent);
        RemoveExplorerPane();
        DestroyImportController();
        GetMainFrameServices().SetMainScreenMode = nullptr;
        ModelFixture::TearDown();
        RemoveEffectPageHub();
    }
    // Made through the creation entry, as the layout manager makes it.
    CExplorerLayoutWindowKRVT* MakePane()
    {
        for (const _creationEntry& entry : CLayoutWndManager::CreationTable())
            if (entry.id == LAYOUT_WINDOW_VISIBLE_EXPLORER) {
                CLayoutWnd* made = entry.create();
                EXPECT_EQ(made->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_EXPLORER, nullptr), 1);
                made->SetOwned(true);
                pane = dynamic_cast<CExplorerLayoutWindowKRVT*>(made);
                pane->MoveWindow(0, 0, 600, 400);
                return pane;
            }
        ADD_FAILURE() << "no creation entry for the explorer";
        return nullptr;
    }
    bool Shows(CWnd* window) { return window && window->IsWindowVisible(); }
    // The list lent to the titles tab's page keeps the page's right half as
    // the pane is resized, in front or behind another tab.
    void ExpectTitlesListBesideItsPageAtEveryWidth(bool behind)
    {
        pane->OnTabCommand(EXPLORER_TAB_TITLES);
        CExplorerConfigEasyKRVT* config = pane->GetTabConfig(EXPLORER_TAB_TITLES);
        ASSERT_TRUE(config);
        CZQExplorerZqtlcFileList* tabList = config->GetFileList("IDC_ZQTLC2");
        ASSERT_TRUE(tabList);
        CWnd* list = tabList->GetView()->GetControl();
        CWnd* container = list->GetParent();
        ASSERT_TRUE(dynamic_cast<UberDialog*>(container));
        for (int width : {900, 700, 1000}) {
            if (behind)
                pane->OnTabCommand(EXPLORER_TAB_FIRST);
            pane->MoveWindow(0, 0, width, 380);
            if (behind)
                pane->OnTabCommand(EXPLORER_TAB_TITLES);
            RECT client{};
            container->GetClientRect(&client);
            EXPECT_EQ(client.right, width - EXPLORER_TAB_TOOLBAR_WIDTH) << width;
            RECT place{};
            list->GetWindowRect(&place);
            container->ScreenToClient(&place);
            EXPECT_EQ(place, (RECT{client.right / 2, 0, client.right, client.bottom})) << width;
        }
    }

    std::string folder;
    HWND parent = nullptr;
    CExplorerLayoutWindowKRVT* pane = nullptr;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

TEST_F(ExplorerPane, WithoutThePaneEveryServiceGivesItsNeutralAnswer)
{
    ExplorerServices& services = GetExplorerServices();
    services.ActivateExplorerTab(EXPLORER_TAB_EFFECTS);
    services.OpenExplorerEffectSubPage(52601);
    services.ShowFileInExplorer((folder + "a.avi").c_str());
    services.RefreshExplorerUsedFiles();
    EXPECT_EQ(services.GetExplorerPage(), -1);
    EXPECT_FALSE(services.IsExplorerInDvdMode());
    EXPECT_TRUE(SelectedFiles().empty());
    EXPECT_EQ(GetExplorerPane(), nullptr);
    ExpectNeutralCommandInterface();
}

// Taken out, the pane leaves every answer to the table's own: the lists
// handed in come back empty, and no mouse mode is set.
TEST_F(ExplorerPane, WithoutThePaneInstalledTheTableGivesItsNeutralAnswers)
{
    RemoveExplorerPane();
    ExpectNeutralCommandInterface();
    const uint32_t saved = GetMouseModeWord();
    EXPECT_EQ(GetExplorerServices().SetMainFrameMouseMode(int(MOUSE_MODE_OBJECT)), 0);
    EXPECT_EQ(GetMouseModeWord(), saved);
}

// The pane's windows are known to the program by the pane, and the main
// frame's mouse mode is set through it.
TEST_F(ExplorerPane, ThePaneNamesItsWindowsAndPassesTheMouseModeToTheMainFrame)
{
    ASSERT_TRUE(MakePane());
    ExplorerServices& services = GetExplorerServices();
    CZQExplorerMainWindow* window = pane->GetConfig().GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(services.GetExplorerMainWindow(), window);
    EXPECT_FALSE(services.GetExplorerPreviewSyncFlag());
    // A point lies in the explorer over the pane while it shows, not beside
    // it, and not while the pane is hidden.
    RECT shown{};
    window->GetWindowRect(&shown);
    const POINT inside{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    EXPECT_TRUE(services.IsScreenPointOverExplorer(inside.x, inside.y));
    RECT paneRect{};
    pane->GetWindowRect(&paneRect);
    EXPECT_FALSE(services.IsScreenPointOverExplorer(paneRect.right + 5, inside.y));
    ASSERT_GT(shown.top, paneRect.top) << "the strip of tabs lies above the tab's window";
    EXPECT_FALSE(services.IsScreenPointOverExplorer(inside.x, shown.top - 1)) << "the strip of tabs";
    pane->ShowWindow(SW_HIDE);
    EXPECT_FALSE(services.IsScreenPointOverExplorer(inside.x, inside.y));
    pane->ShowWindow(SW_SHOW);
    InstallMainFrameServices();
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    const struct {
        CWnd* window;
        bool inside;
    } cases[] = {{pane, true}, {window, true}, {pane->GetFileListWindow(), true}, {frame, false}, {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(services.IsExplorerWindow(c.window), c.inside) << (c.window ? c.window->m_hWnd : nullptr);

    const uint32_t saved = GetMouseModeWord();
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_INTELLI));
    EXPECT_EQ(services.SetMainFrameMouseMode(int(MOUSE_MODE_OBJECT)), int(MOUSE_MODE_INTELLI));
    EXPECT_EQ(GetMouseModeWord(), MouseModeForCommand(MOUSE_MODE_OBJECT));
    SetMouseModeWord(saved);
    // The frame made here is not the pane's: its end leaves the pane standing.
    const auto destroyPane = services.DestroyExplorerLayoutWindow;
    services.DestroyExplorerLayoutWindow = nullptr;
    frame->DestroyWindow();
    services.DestroyExplorerLayoutWindow = destroyPane;
    RemoveMainFrameServices();

    // Once its window is gone, the tab has no explorer window to give.
    ASSERT_TRUE(window->GetSafeHwnd());
    window->DestroyWindow();
    EXPECT_EQ(services.GetExplorerMainWindow(), nullptr);
    EXPECT_FALSE(services.IsExplorerWindow(window));
}

// The program's main frame as the Media Pool's windows see it: it takes F5.
class KeyTakingFrame : public CWnd {
public:
    BOOL PreTranslateMessage(MSG* msg) override
    {
        seen.push_back(msg->hwnd);
        return msg->message == WM_KEYDOWN && msg->wParam == VK_F5;
    }
    std::vector<HWND> seen;
};

// A key pressed in the pane, its strip of tabs or a tab's tool bar reaches
// the main frame before the dialogs take it.
TEST_F(ExplorerPane, TheMainFrameSeesTheKeysOfThePaneItsTabsAndItsToolBarsFirst)
{
    ASSERT_TRUE(MakePane());
    CWinApp app{"pane"};
    KeyTakingFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, "STATIC", "main", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    app.m_pMainWnd = &frame;
    CZQ_ToolBar* toolBar = pane->GetConfig().GetTabToolBar(EXPLORER_TAB_FIRST);
    ASSERT_TRUE(toolBar && pane->GetTabStrip());
    CWnd* button = toolBar->FindControlByName("IDC_BUTTON_MYOWN");
    ASSERT_TRUE(button && button->GetSafeHwnd());
    for (CWnd* window : {static_cast<CWnd*>(pane), static_cast<CWnd*>(pane->GetTabStrip()), button}) {
        frame.seen.clear();
        MSG key{window->m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {}};
        EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &key));
        EXPECT_EQ(frame.seen, std::vector<HWND>{window->m_hWnd}) << "taken by the frame alone";
    }
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
}

TEST_F(ExplorerPane, AfterTheWindowIsDestroyedTheFunctionsAnswerNeutrallyAgain)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    EXPECT_TRUE(GetExplorerServices().IsExplorerInFileMode());
    // The pane places no loops itself, and its drop place is the start of
    // the first track.
    EXPECT_FALSE(GetExplorerServices().IsExplorerTarniskMode());
    int position = 7, track = 7;
    GetExplorerServices().GetExplorerDropInsertInfo(&position, &track);
    EXPECT_EQ(std::pair(position, track), std::pair(0, 0));
    // Nor does its layout set any flag.
    for (int id : {0, 1, 4, -1})
        EXPECT_FALSE(GetExplorerServices().QueryExplorerLayoutFlag(id)) << id;
    GetExplorerServices().DestroyExplorerLayoutWindow();
    pane = nullptr;
    EXPECT_EQ(GetExplorerPane(), nullptr);
    ExpectNeutralCommandInterface();
}

// A folder handed to the recordings or projects button becomes its folder
// and opens; the TV recordings have no button, and without a pane nothing
// changes.
TEST_F(ExplorerPane, FoldersHandedToTheButtonsBecomeTheirsAndOpen)
{
    ExplorerServices& services = GetExplorerServices();
    EXPECT_EQ(services.SetExplorerButtonFolder(folder.c_str(), kExplorerRecordingsButton), 0) << "no pane";
    ASSERT_TRUE(MakePane());
    const std::string other = (temp.Path() / "other").string() + "/";
    std::filesystem::create_directories(other);
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    const std::string projects = config.GetButtonFolder("IDC_BUTTON_MYOWN");
    EXPECT_EQ(services.SetExplorerButtonFolder(other.c_str(), kExplorerRecordingsButton), 1);
    EXPECT_EQ(config.GetButtonFolder("IDC_RECORDS"), "fs::" + other);
    EXPECT_EQ(AppendSchemeSeparator(pane->GetFileList()->GetCurrentPath().GetString()), "fs::" + other);
    EXPECT_EQ(services.SetExplorerButtonFolder(folder.c_str(), kExplorerTvRecordingsButton), 1);
    EXPECT_EQ(config.GetButtonFolder("IDC_RECORDS"), "fs::" + other);
    EXPECT_EQ(config.GetButtonFolder("IDC_BUTTON_MYOWN"), projects);
    EXPECT_EQ(services.SetExplorerButtonFolder(folder.c_str(), kExplorerProjectsButton), 1);
    EXPECT_EQ(config.GetButtonFolder("IDC_BUTTON_MYOWN"), "fs::" + folder);
    EXPECT_EQ(AppendSchemeSeparator(pane->GetFileList()->GetCurrentPath().GetString()), "fs::" + folder);
    EXPECT_EQ(services.SetExplorerButtonFolder(other.c_str(), kExplorerTakesButton), 1);
    EXPECT_EQ(config.GetButtonFolder("IDC_BUTTON_TAKES"), "fs::" + other);
}

// Each folder the pane opens hands its help topic and text to the
// program's help tip, at the skin's place or 20, 173; a folder the program
// knows nothing of has none.
TEST_F(ExplorerPane, AnOpenedFolderHandsItsHelpTopicToTheHelpTip)
{
    KeptServiceTables kept;
    const SaveSampleBaseInfo saved = SaveSampleBase;
    const std::string effects = (temp.Path() / "AudioFX").string() + "/";
    std::filesystem::create_directories(effects);
    strcpy(SaveSampleBase.AFXDirectory, effects.c_str());
    struct Tip {
        int flag;
        std::string topic, text;
        POINT at;
    };
    static std::vector<Tip> tips;
    GetMainFrameServices().ShowHelpTip = [](int flag, const char* topic, const char* text, POINT at) {
        tips.push_back({flag, topic, text, at});
    };
    ASSERT_TRUE(MakePane());
    tips.clear();
    pane->BrowseTo(effects);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].flag, 1);
    EXPECT_EQ(tips[0].topic, "help_afx");
    EXPECT_EQ(tips[0].text, StringTableText(32786));
    EXPECT_EQ(std::pair(tips[0].at.x, tips[0].at.y), std::pair(20, 173));
    pane->BrowseTo(folder);
    EXPECT_EQ(tips.size(), 1u) << "a folder of no kind";
    SaveSampleBase = saved;
}

TEST_F(ExplorerPane, CommandNumbersRunTheirMenuCommandsOnTheActiveList)
{
    ASSERT_TRUE(MakePane());
    ExplorerServices& services = GetExplorerServices();
    const std::string other = (temp.Path() / "other").string() + "/";
    std::filesystem::create_directories(other);
    // A plain folder gets its kind prefix.
    services.ExplorerBrowseTo(folder.c_str());
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    EXPECT_STREQ(list.GetCurrentPath(), ("fs::" + folder).c_str());
    EXPECT_EQ(services.GetExplorerCurrentFolder(false), "fs::" + folder);
    EXPECT_EQ(services.GetExplorerCurrentFolderPlain(), folder);
    EXPECT_EQ(services.ExecuteExplorerCommand(1), 0);
    EXPECT_EQ(list.GetViewMode(), DetailsMode);
    // Numbers without a command change nothing.
    for (int command : {10, 11, 13, 17, 18, 19, 21, 22, 23, 24, 25, -1}) {
        EXPECT_EQ(services.ExecuteExplorerCommand(command), 0) << command;
        EXPECT_EQ(list.GetViewMode(), DetailsMode) << command;
        EXPECT_STREQ(list.GetCurrentPath(), ("fs::" + folder).c_str()) << command;
    }
    EXPECT_EQ(services.ExecuteExplorerCommand(0), 0);
    EXPECT_EQ(list.GetViewMode(), ListMode);
    std::vector<std::string> all;
    services.GetExplorerAllFiles(&all);
    EXPECT_EQ(all, (std::vector<std::string>{folder + "a.avi", folder + "b.png"}));

    // Copy, then paste into another folder; the source keeps its files.
    list.SelectAll(true);
    EXPECT_EQ(services.ExecuteExplorerCommand(4), 0);
    std::vector<std::string> clipped;
    bool move = true;
    ASSERT_TRUE(ReadClipboardFiles(&clipped, &move));
    EXPECT_EQ(clipped, (std::vector<std::string>{folder + "a.avi", folder + "b.png"}));
    EXPECT_FALSE(move);
    services.ExplorerBrowseTo(other.c_str());
    EXPECT_EQ(services.ExecuteExplorerCommand(5), 0);
    EXPECT_TRUE(std::filesystem::exists(other + "a.avi") && std::filesystem::exists(other + "b.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "a.avi"));
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"a.avi", "b.png"})) << "the target's list reads it again";
    // A list marked for moving moves, and the clipboard is emptied.
    PutFilesOnClipboard({folder + "b.png"}, true);
    std::filesystem::remove(other + "b.png");
    EXPECT_EQ(services.ExecuteExplorerCommand(5), 0);
    EXPECT_TRUE(std::filesystem::exists(other + "b.png"));
    EXPECT_FALSE(std::filesystem::exists(folder + "b.png"));
    EXPECT_FALSE(ReadClipboardFiles(&clipped, &move));

    // A new folder shows at once; a deletion goes into the trash after the question.
    EXPECT_EQ(services.ExecuteExplorerCommand(9), 0);
    EXPECT_TRUE(std::filesystem::is_directory(other + "Nuova cartella"));
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"Nuova cartella", "a.avi", "b.png"}));
    list.SelectAll(false);
    (void)list.SelectItem(ItemNamed(list, "a.avi"), true, false);
    ASSERT_EQ(SelectedFiles(), std::vector<std::string>{other + "a.avi"});
    sink.QueueAnswer(IDYES);
    EXPECT_EQ(services.ExecuteExplorerCommand(6), 0);
    EXPECT_FALSE(std::filesystem::exists(other + "a.avi"));
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / "home/.local/share/Trash/files/a.avi"));
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"Nuova cartella", "b.png"}));

    // The recent locations, newest first, by the ids of their menu items.
    ASSERT_GE(RecentExplorerLocations().size(), 2u);
    EXPECT_EQ(RecentExplorerLocations()[1], "fs::" + folder.substr(0, folder.size() - 1));
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    config.DispatchFileCommand(kFirstRecentLocationCommand + 1, nullptr);
    EXPECT_EQ(AppendSchemeSeparator(list.GetCurrentPath().GetString()), "fs::" + folder);
    const UINT count = UINT(RecentExplorerLocations().size());
    for (const UINT beyond : {kFirstRecentLocationCommand + count, kFirstRecentLocationCommand + kRecentLocationCount})
        config.DispatchFileCommand(beyond, nullptr);
    EXPECT_EQ(AppendSchemeSeparator(list.GetCurrentPath().GetString()), "fs::" + folder);
    // The folder went to the front, the other folder second.
    config.DispatchFileCommand(kFirstRecentLocationCommand + 1, nullptr);
    EXPECT_EQ(AppendSchemeSeparator(list.GetCurrentPath().GetString()), "fs::" + other);
    AddRecentExplorerLocation("fs::" + folder);
    config.DispatchFileCommand(kFirstRecentLocationCommand, nullptr);
    EXPECT_EQ(AppendSchemeSeparator(list.GetCurrentPath().GetString()), "fs::" + folder);
    // The root is remembered by its name and opens again.
    AddRecentExplorerLocation("Risorse del computer");
    config.DispatchFileCommand(kFirstRecentLocationCommand, nullptr);
    EXPECT_EQ(std::string(list.GetCurrentPath().GetString()), "fs::/");
}

TEST_F(ExplorerPane, InASortByNameLinksToFoldersComeAfterTheFoldersAndBeforeTheFiles)
{
    MakeEntries(folder, {"zeta/", "yard/"});
    for (const char* name : {"alpha.lnk", "omega.lnk"}) {
        ShortcutDesc desc;
        desc.linkFile = folder + name;
        desc.target = folder + "zeta";
        ASSERT_TRUE(CShortcut().Create(desc)) << name;
    }
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    const auto inOrder = [&] {
        std::vector<std::string> names;
        for (CZQ_ZQTLCViewItem* item = list.GetItemAt(0); item; item = list.GetNextItem(item))
            names.emplace_back(CZQExplorerZqtlcFileList::GetItemFileEntry(item)->GetFileName().GetString());
        return names;
    };
    for (const int column : {0, 2}) {
        list.SortByEx(column, false, true);
        EXPECT_EQ(inOrder(), (std::vector<std::string>{"yard", "zeta", "alpha.lnk", "omega.lnk", "a.avi", "b.png"}))
            << column;
    }
    list.SortByEx(0, true, true);
    EXPECT_EQ(inOrder(), (std::vector<std::string>{"b.png", "a.avi", "omega.lnk", "alpha.lnk", "zeta", "yard"}));
}

// An album component that takes the videos and keeps what it was given.
struct VideoTakingAlbum : IAlbumBridge {
    static inline std::vector<std::string> added;
    static inline uint32_t runFlags = 0;
    bool IsComponentLoaded() override { return true; }
    bool IsAcceptedMediaFile(const char* path, int* typeCode) override
    {
        *typeCode = 1;
        return std::string(path).ends_with(".avi");
    }
    void ShowUnsupportedMediaMessage() override {}
    void AddFile(const char* path, int, int) override { added.push_back(path); }
    void Run(uint32_t flags) override { runFlags = flags; }
};

TEST_F(ExplorerPane, TheSelectionGoesToTheBurnerTheAlbumAndTheBatchConversion)
{
    KeptServiceTables kept;
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    list.SelectAll(true);
    const std::string a = folder + "a.avi", b = folder + "b.png";

    // The burner reads the selection through the command interface.
    static std::string burnt;
    burnt.clear();
    GetDiscServices().BurnExplorerSelection = [] {
        std::string text(65535, '\0');
        (void)GetExplorerServices().GetExplorerSelectionList(text.data(), int(text.size()));
        burnt = text.c_str();
    };
    EXPECT_EQ(GetExplorerServices().ExecuteExplorerCommand(3), 0);
    EXPECT_EQ(burnt, "\"" + a + "\",\"" + b + "\"");
    static bool burnerThere = false;
    GetDiscServices().IsBurnerInstalled = [] { return burnerThere; };
    EXPECT_EQ(config.GetMenuItemState(33391), 1);
    burnerThere = true;
    EXPECT_EQ(config.GetMenuItemState(33391), 3);

    // The album takes the files its component accepts.
    VideoTakingAlbum::added.clear();
    EXPECT_EQ(config.GetMenuItemState(34280), 1) << "no album component";
    GetOnlineServices().CreateAlbumBridge = [](int mode) -> std::unique_ptr<IAlbumBridge> {
        return mode == 0 ? std::make_unique<VideoTakingAlbum>() : nullptr;
    };
    EXPECT_EQ(config.GetMenuItemState(34280), 3);
    config.RunMenuCommand(&list, 34280);
    EXPECT_EQ(VideoTakingAlbum::added, std::vector<std::string>{a});
    EXPECT_EQ(VideoTakingAlbum::runFlags, 0x300000u);

    // The batch conversion takes the selected movies, offered on its dialog.
    std::vector<std::string> forConversion;
    GetExplorerServices().GetExplorerSelectedFilesForConversion(&forConversion);
    EXPECT_EQ(forConversion, (std::vector<std::string>{a, b}));
    static std::vector<std::string> offered;
    offered.clear();
    GetExportServices().ShowConfigDialog = [](CBatchExporter* batch) {
        for (const SBatchConfig& item : batch->Configs())
            offered.emplace_back(item.bc_szInput);
        return IDCANCEL;
    };
    EXPECT_EQ(config.GetMenuItemState(36798), 3);
    config.RunMenuCommand(&list, 36798);
    EXPECT_EQ(offered, std::vector<std::string>{a});
    list.SelectAll(false);
    (void)list.SelectItem(ItemNamed(list, "b.png"), true, false);
    EXPECT_EQ(config.GetMenuItemState(36798), 1) << "a picture is no batch input";
}

TEST_F(ExplorerPane, TheSelectionAsQuotedTextTakesOnlyTheNamesThatFit)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    pane->GetFileList()->SelectAll(true);
    const std::string a = folder + "a.avi", b = folder + "b.png";
    const int whole = int(a.size() + 2 + b.size() + 3);
    struct Case {
        int size;
        std::string text;
    };
    for (const Case& c : {Case{whole + 1, "\"" + a + "\",\"" + b + "\""}, Case{whole, "\"" + a + "\""},
                          Case{int(a.size()) + 3, "\"" + a + "\""}, Case{int(a.size()) + 2, ""}, Case{1, ""}}) {
        std::vector<char> buffer(size_t(c.size) + 1, 'x');
        EXPECT_EQ(GetExplorerServices().GetExplorerSelectionList(buffer.data(), c.size), whole) << c.size;
        EXPECT_EQ(std::string(buffer.data()), c.text) << c.size;
    }
    char none[4];
    EXPECT_EQ(GetExplorerServices().GetExplorerSelectionList(none, 0), -1);
    EXPECT_EQ(GetExplorerServices().GetExplorerSelectionList(nullptr, 10), -1);
    pane->GetFileList()->SelectAll(false);
    EXPECT_EQ(GetExplorerServices().GetExplorerSelectionList(none, 4), 0);
}

TEST_F(ExplorerPane, TabsComeToTheFrontByTheirPositionInTheLayout)
{
    ASSERT_TRUE(MakePane());
    // The position, the tab then in front, the tab command then current.
    struct Case {
        unsigned position;
        int tab, command;
    };
    const Case cases[] = {
        {2, EXPLORER_TAB_TITLES, EXPLORER_TAB_TITLES},
        // The motion tab's position has no tab command: the last one stays.
        {4, EXPLORER_TAB_LAST_SWITCHED, EXPLORER_TAB_TITLES},
        {5, EXPLORER_TAB_LAST_SWITCHED, EXPLORER_TAB_TITLES},
        {0, EXPLORER_TAB_FIRST, EXPLORER_TAB_FIRST},
    };
    for (const Case& c : cases) {
        pane->ActivateTab(c.position);
        EXPECT_EQ(pane->GetCurrentTab(), c.tab) << c.position;
        EXPECT_EQ(pane->OnTabCommand(EXPLORER_TAB_QUERY), c.command) << c.position;
        const ExplorerTabRecord record = pane->GetTabRecord();
        EXPECT_EQ(record.controlName, "IDC_FILEMANAGER" + std::to_string(c.tab - EXPLORER_TAB_FIRST + 1));
        EXPECT_EQ(record.index, c.tab - EXPLORER_TAB_FIRST);
        EXPECT_TRUE(record.initialised);
        ASSERT_EQ(record.config.get(), pane->GetExplorerConfig()) << c.position;
        EXPECT_TRUE(Shows(record.config->GetMainWindow())) << c.position;
    }
    EXPECT_FALSE(Shows(pane->GetTabConfig(EXPLORER_TAB_TITLES)->GetMainWindow())) << "the tab left goes";
    // A tab command answers the one before it.
    EXPECT_EQ(pane->OnTabCommand(EXPLORER_TAB_LAST_SWITCHED), EXPLORER_TAB_FIRST);
    EXPECT_EQ(pane->OnTabCommand(EXPLORER_TAB_QUERY), EXPLORER_TAB_LAST_SWITCHED);
    EXPECT_EQ(pane->GetTabRecord().controlName, "IDC_FILEMANAGER5");
}

TEST_F(ExplorerPane, EveryTabCommandIsToldToTheListeners)
{
    ASSERT_TRUE(MakePane());
    struct Heard : CExplorerLayoutWindowKRVTListener {
        std::vector<int> tabs;
        std::vector<HCURSOR> cursors;
        void OnTabActivated(CExplorerLayoutWindow*, int tabId) override
        {
            tabs.push_back(tabId);
            cursors.push_back(::GetCursor());
        }
        void OnShown(CExplorerLayoutWindow*, bool) override {}
    } heard;
    // The hourglass while a tab command runs, the arrow again after it.
    const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    pane->GetListeners().Add(&heard);
    // The tab in front again is told as well; a switch by a tab command is
    // told by the command the switch runs and then by the command itself; a
    // switch by position once, by its command; what only asks is not told.
    pane->OnTabCommand(EXPLORER_TAB_TITLES);
    pane->OnTabCommand(EXPLORER_TAB_TITLES);
    pane->OnTabCommand(EXPLORER_TAB_QUERY);
    pane->ActivateTab(0);
    pane->ActivateTab(0);
    pane->OnTabCommand(EXPLORER_TAB_LAST_SWITCHED);
    pane->GetListeners().Remove(&heard);
    EXPECT_EQ(heard.tabs, (std::vector<int>{EXPLORER_TAB_TITLES, EXPLORER_TAB_TITLES, EXPLORER_TAB_TITLES,
                                            EXPLORER_TAB_FIRST, EXPLORER_TAB_LAST_SWITCHED}));
    EXPECT_EQ(heard.cursors, std::vector<HCURSOR>(heard.tabs.size(), ::LoadCursor(nullptr, IDC_WAIT)));
    EXPECT_EQ(::GetCursor(), arrow);
}

TEST_F(ExplorerPane, PutIntoItsLayoutHostThePaneDropsItsFrameKeepsItsClientSizeAndMayBeDragged)
{
    CLayoutWndManager manager(std::vector<_creationEntry>{});
    SetLayoutManager(&manager);
    // One layout with the pane, one without it.
    const auto addLayout = [&](const char* name, _tLayoutNumber number, _tLayoutWndID windows) {
        _tLayoutPresetData data;
        strcpy(data.name, name);
        data.number = number;
        data.allowedWindows = data.visibleWindows = windows;
        CLayout* layout = manager.AddLayout(data);
        ASSERT_NE(layout, nullptr) << name;
        manager.SetLayoutForNumber(layout, number);
    };
    addLayout("Edit", LAYOUT_NUM_EDIT, LAYOUT_WINDOW_VISIBLE_EXPLORER);
    addLayout("Import", LAYOUT_NUM_IMPORT, LAYOUT_WINDOW_VISIBLE_MAINFRAME);
    manager.SetCurrentLayout(LAYOUT_NUM_EDIT);
    ASSERT_TRUE(MakePane());
    const auto size = [&](bool client) {
        RECT r{};
        client ? pane->GetClientRect(&r) : pane->GetWindowRect(&r);
        return std::pair(r.right - r.left, r.bottom - r.top);
    };
    // A skin that lets the pane be dragged anywhere: only in its host is it.
    pane->ModifyDialogFlags(ZQBDLG_FLG_DRAGNDROP_EVERYWHERE, false);
    const auto hitMiddle = [&] {
        RECT r{};
        pane->GetWindowRect(&r);
        return pane->SendMessage(WM_NCHITTEST, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    // Free, it keeps the caption and sizing frame it is given: it has no other.
    EXPECT_TRUE(pane->OnLayoutChanged(LAYOUT_WINDOW_VISIBLE_EXPLORER, LAYOUT_OPT_FREE));
    EXPECT_EQ(pane->GetStyle() & (WS_CAPTION | WS_THICKFRAME), DWORD(WS_CAPTION | WS_THICKFRAME));
    EXPECT_EQ(hitMiddle(), HTCLIENT);
    pane->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    pane->ModifyStyle(0, DS_MODALFRAME, SWP_FRAMECHANGED);
    EXPECT_TRUE(pane->OnLayoutChanged(LAYOUT_WINDOW_VISIBLE_EXPLORER, LAYOUT_OPT_EMBEDDED));
    EXPECT_EQ(pane->GetStyle() & (WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME), 0u);
    EXPECT_EQ(pane->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_EQ(size(true), size(false)) << "no frame is left around the client";
    EXPECT_EQ(hitMiddle(), HTCAPTION);
    // The place unchanged, nothing changes; nor for a layout without the pane.
    const auto before = size(false);
    EXPECT_FALSE(pane->OnLayoutChanged(LAYOUT_WINDOW_VISIBLE_EXPLORER, LAYOUT_OPT_EMBEDDED));
    pane->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    manager.SetCurrentLayout(LAYOUT_NUM_IMPORT);
    EXPECT_FALSE(pane->OnLayoutChanged(LAYOUT_WINDOW_VISIBLE_EXPLORER, LAYOUT_OPT_FREE));
    EXPECT_NE(pane->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_EQ(hitMiddle(), HTCLIENT) << "a layout without the pane frees it as well";
    EXPECT_EQ(size(false), before);
    DestroyWindow(pane->m_hWnd);
    pane = nullptr;
    SetLayoutManager(nullptr);
}

TEST_F(ExplorerPane, KeysOnThePaneGoToTheExplorerWindowOfTheTabInFront)
{
    ASSERT_TRUE(MakePane());
    static std::vector<CWPSTRUCT> keys;
    keys.clear();
    HHOOK hook = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int, WPARAM, LPARAM l) -> LRESULT {
            if (const auto* sent = reinterpret_cast<CWPSTRUCT*>(l); sent->message == WM_KEYDOWN)
                keys.push_back(*sent);
            return 0;
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    pane->OnTabCommand(EXPLORER_TAB_TITLES);
    pane->SendMessage(WM_KEYDOWN, VK_DELETE, MAKELPARAM(3, 0x153));
    pane->OnTabCommand(EXPLORER_TAB_FIRST);
    pane->SendMessage(WM_KEYDOWN, VK_F5, MAKELPARAM(1, 0x3f));
    UnhookWindowsHookEx(hook);
    // Each key reaches the pane and then the window of the tab then in front,
    // with its repeat count and flags.
    const HWND titles = pane->GetTabConfig(EXPLORER_TAB_TITLES)->GetMainWindow()->m_hWnd;
    const HWND files = pane->GetConfig().GetMainWindow()->m_hWnd;
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[1].hwnd, titles);
    EXPECT_EQ(keys[1].wParam, WPARAM(VK_DELETE));
    EXPECT_EQ(keys[1].lParam, MAKELPARAM(3, 0x153));
    EXPECT_EQ(keys[3].hwnd, files);
    EXPECT_EQ(keys[3].wParam, WPARAM(VK_F5));
    EXPECT_EQ(keys[3].lParam, MAKELPARAM(1, 0x3f));
}

TEST_F(ExplorerPane, NestedCaptureLocksRestoreThePaneAsTheyFoundIt)
{
    ASSERT_TRUE(MakePane());
    ExplorerServices& services = GetExplorerServices();
    CWnd* window = pane->GetConfig().GetMainWindow();
    const bool outer = services.SetExplorerCaptureLock(true);
    EXPECT_FALSE(outer);
    const bool inner = services.SetExplorerCaptureLock(true);
    EXPECT_TRUE(inner);
    EXPECT_FALSE(window->IsWindowEnabled());
    EXPECT_TRUE(services.SetExplorerCaptureLock(inner));
    EXPECT_FALSE(window->IsWindowEnabled()) << "the outer lock still holds";
    EXPECT_TRUE(services.SetExplorerCaptureLock(outer));
    EXPECT_TRUE(window->IsWindowEnabled());
}

TEST_F(ExplorerPane, TheLayoutManagerMakesTheMediaPoolOnItsFilesTab)
{
    ASSERT_TRUE(MakePane());
    EXPECT_EQ(GetExplorerPane(), pane);
    EXPECT_EQ(pane->GetLayoutName(), "Media Pool");
    EXPECT_EQ(pane->GetLayoutWndID(), LAYOUT_WINDOW_VISIBLE_EXPLORER);
    CString title;
    pane->GetWindowText(title);
    EXPECT_STREQ(title, "Media Pool");
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_FIRST);
    EXPECT_EQ(GetExplorerServices().GetExplorerPage(), 1);
    EXPECT_TRUE(Shows(pane->GetFileListWindow()));
    // The list follows the pane's size below the tab strip and above the
    // location row, beside the tab's tool bar of folder buttons.
    RECT list{}, toolBar{};
    pane->GetFileListWindow()->GetWindowRect(&list);
    pane->ScreenToClient(&list);
    EXPECT_EQ(list.left, 0);
    EXPECT_EQ(list.top, EXPLORER_TAB_BAR_HEIGHT);
    EXPECT_EQ(list.right, 600 - EXPLORER_TAB_TOOLBAR_WIDTH);
    EXPECT_EQ(list.bottom, 400 - kLocationRowHeight);
    CZQ_ToolBar* folders = pane->GetConfig().GetTabToolBar(EXPLORER_TAB_FIRST);
    ASSERT_TRUE(Shows(folders));
    folders->GetWindowRect(&toolBar);
    pane->ScreenToClient(&toolBar);
    EXPECT_GE(toolBar.left, list.right);
    EXPECT_LE(toolBar.right, 600);
    EXPECT_TRUE(Shows(pane->GetToolBarButton("IDC_BUTTON_MYOWN")));
    // 42 only reads the tab.
    GetExplorerServices().ActivateExplorerTab(42);
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_FIRST);
    GetExplorerServices().ActivateExplorerTab(EXPLORER_TAB_TITLES);
    EXPECT_EQ(GetExplorerServices().GetExplorerPage(), 3);
    EXPECT_NE(pane->GetFileListWindow()->GetParent()->m_hWnd, pane->m_hWnd) << "lent to the titles tab";
    // Closing hides it; it stays.
    pane->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(pane->m_hWnd));
    EXPECT_FALSE(pane->IsWindowVisible());
}

TEST_F(ExplorerPane, TheFilesTabOpensAsItsRecordSaysAndKeepsItUpToDate)
{
    // Each pane made takes the next record, whichever test made the ones before.
    for (ExplorerViewState& record : ExplorerViewStates()) {
        record.lastActiveDirectory = "fs::" + folder;
        record.defaultView = IconsMode;
    }
    ASSERT_TRUE(MakePane());
    const auto bound = std::ranges::find_if(ExplorerViewStates(), [](const auto& r) { return r.inUse; });
    ASSERT_NE(bound, ExplorerViewStates().end());
    EXPECT_EQ(std::ranges::count_if(ExplorerViewStates(), [](const auto& r) { return r.inUse; }), 1);
    ExplorerViewState& record = *bound;
    CZQExplorerZqtlcFileList* list = pane->GetFileList();
    EXPECT_STREQ(list->GetCurrentPath(), ("fs::" + folder).c_str());
    EXPECT_EQ(list->GetViewMode(), IconsMode);
    pane->BrowseTo(temp.Path().string() + "/");
    EXPECT_EQ(record.lastActiveDirectory, "fs::" + temp.Path().string() + "/");
    GetExplorerServices().ExecuteExplorerCommand(0);
    EXPECT_EQ(record.defaultView, ListMode);
}

TEST_F(ExplorerPane, TheRecordsFolderTreeShowsAndWhatThePaneDoesNotShowYetOutlivesIt)
{
    for (ExplorerViewState& record : ExplorerViewStates()) {
        record.userButtons["IDC_USER_BUTTON_00100"] = {"Holidays", "db::\nYear\n2009", "IDC_TOOLBAR_IMPORT", -1};
        record.userButtons["IDC_USER_BUTTON_00099"] = {"Disc", "vb::\nTitle 1", "IDC_TOOLBAR_IMPORT", -1};
        record.lastViewTree = true;
    }
    ASSERT_TRUE(MakePane());
    EXPECT_EQ(pane->GetConfig().GetUserButtonCount(), 2);
    // The folder tree shows as it was left, its switch pressed.
    CZQExplorerMainWindow* window = pane->GetConfig().GetMainWindow();
    EXPECT_TRUE(Shows(window->GetControlWindow("IDC_ZQTLC1")));
    EXPECT_EQ(dynamic_cast<CZQ_UniButton*>(window->GetControlWindow("IDC_BTN_EXPDIRECTORIES"))->GetCheck(), 1);
    ExplorerViewState& record = *pane->GetConfig().GetViewState();
    pane->BrowseTo(folder);
    DestroyWindow(pane->m_hWnd);
    pane = nullptr;
    EXPECT_EQ(record.lastActiveDirectory, "fs::" + folder);
    EXPECT_TRUE(record.lastViewTree);
    ASSERT_EQ(record.userButtons.size(), 2u);
    EXPECT_EQ(record.userButtons["IDC_USER_BUTTON_00100"].caption, "Holidays");
    EXPECT_EQ(record.userButtons["IDC_USER_BUTTON_00099"].location, "vb::\nTitle 1");
}

TEST_F(ExplorerPane, TheTabStripSwitchesTheTabsAndShowsTheCurrentOne)
{
    ASSERT_TRUE(MakePane());
    const std::vector<std::string> captions{"Multimedia", "Transizioni",  "Titoli", "Effetti", "Movimento",
                                            "",           "Internet film"};
    for (int tab = EXPLORER_TAB_FIRST; tab <= EXPLORER_TAB_LAST; ++tab) {
        CZQ_UniButton* button = pane->GetTabButton(tab);
        ASSERT_TRUE(button) << tab;
        CString caption;
        button->GetWindowText(caption);
        EXPECT_STREQ(caption, captions[size_t(tab - EXPLORER_TAB_FIRST)].c_str()) << tab;
        EXPECT_EQ(button->GetCheck(), tab == EXPLORER_TAB_FIRST ? 1 : 0) << tab;
        // The five tabs are radio buttons that keep their check; the online
        // buttons are plain. Each keeps the flags of its skin.
        const unsigned flags = button->GetButtonFlags(false);
        EXPECT_EQ(flags & (ZQB_STATUS | ZQB_RADIO), tab <= EXPLORER_TAB_LAST_SWITCHED ? ZQB_STATUS | ZQB_RADIO : 0u)
            << tab;
        EXPECT_NE(flags & ZQB_HANDLE_SHORTCUTS, 0u) << tab;
    }
    EXPECT_EQ(pane->GetTabButton(EXPLORER_TAB_FIRST - 1), nullptr);
    // Every button of the tab tool bars has its entry in the button table,
    // and a caption.
    for (int tab = EXPLORER_TAB_FIRST; tab <= EXPLORER_TAB_LAST_SWITCHED; ++tab) {
        CExplorerConfigEasyKRVT* config = pane->GetTabConfig(tab);
        ASSERT_TRUE(config) << tab;
        CZQ_ToolBar* bar = config->GetTabToolBar(tab);
        ASSERT_TRUE(bar) << tab;
        tagsZQBDDControlDesc desc;
        for (int i = 0; bar->GetControlDesc(i, &desc); ++i) {
            if (desc.type != "CZQ_UniButton")
                continue;
            EXPECT_EQ(config->GetButtons().count(desc.name), 1u) << desc.name;
            CString caption;
            desc.object->GetWindowText(caption);
            EXPECT_FALSE(caption.IsEmpty()) << desc.name;
        }
    }
    // The strip spans the pane's top, the online buttons at its right end.
    RECT strip{}, internet{};
    pane->GetTabStrip()->GetWindowRect(&strip);
    pane->GetTabButton(EXPLORER_TAB_LAST)->GetWindowRect(&internet);
    EXPECT_EQ(strip.right - strip.left, 600);
    EXPECT_EQ(strip.bottom - strip.top, EXPLORER_TAB_BAR_HEIGHT);
    EXPECT_EQ(strip.right - internet.right, 5);
    pane->GetTabButton(EXPLORER_TAB_EFFECTS)->Click();
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_EFFECTS);
    EXPECT_EQ(pane->GetShownSubPage(EXPLORER_TAB_EFFECTS), "IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE");
    EXPECT_EQ(pane->GetTabButton(EXPLORER_TAB_EFFECTS)->GetCheck(), 1);
    EXPECT_EQ(pane->GetTabButton(EXPLORER_TAB_FIRST)->GetCheck(), 0);
    // A tab switched by a command shows on the strip too.
    GetExplorerServices().ActivateExplorerTab(EXPLORER_TAB_TITLES);
    EXPECT_EQ(pane->GetTabButton(EXPLORER_TAB_TITLES)->GetCheck(), 1);
    EXPECT_EQ(pane->GetTabButton(EXPLORER_TAB_EFFECTS)->GetCheck(), 0);
}

// A tab's window made while another tab is in front gives the front tab's
// pages the selected object again; a window made once is not made again.
TEST_F(ExplorerPane, TheFrontTabsPagesTakeTheSelectionAgainAfterATabMadeBehindAndOnTheEditScreen)
{
    ArrangementBuilder movie(1);
    PlayListEntry* object = movie.Add(0, 0, 48000);
    object->ple_Flags |= PLE_SELECTED;
    static ProjektInfo* current = nullptr;
    current = movie.vip;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    // The pages let go of the object before it goes.
    struct PaneGoesFirst {
        ExplorerPane* test;
        ~PaneGoesFirst()
        {
            if (test->pane)
                DestroyWindow(test->pane->m_hWnd);
            test->pane = nullptr;
            GetMainFrameServices().GetCurrentProject = nullptr;
        }
    } paneGoesFirst{this};
    ASSERT_TRUE(MakePane());
    pane->OnTabCommand(EXPLORER_TAB_EFFECTS);
    CExplorerConfigEasyKRVT* effects = pane->GetTabConfig(EXPLORER_TAB_EFFECTS);
    ASSERT_EQ(effects->GetShownSubWindowPages().size(), 2u);
    auto* page = dynamic_cast<CNonModalObjectDialog*>(effects->GetShownSubWindowPages().front());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetPageObject(), object);
    for (bool made : {true, false}) {
        effects->ActivateShownSubWindows(false);
        ASSERT_EQ(page->GetPageObject(), nullptr);
        ASSERT_TRUE(pane->GetTabConfig(EXPLORER_TAB_FADES));
        EXPECT_EQ(page->GetPageObject(), made ? object : nullptr) << made;
    }
    // The main frame tells the pages when the edit screen comes and goes.
    for (bool editScreen : {true, false, true}) {
        EXPECT_EQ(GetExplorerServices().QueryExplorerEffectConfig(editScreen), 1);
        EXPECT_EQ(page->GetPageObject(), editScreen ? object : nullptr) << editScreen;
    }
}

TEST_F(ExplorerPane, EffectCommandsBringTheirSubPageToTheFrontAlone)
{
    ASSERT_TRUE(MakePane());
    const auto shown = [&] { return pane->GetShownSubPage(EXPLORER_TAB_EFFECTS); };
    // Outside the table the command does nothing.
    for (unsigned command : {52600u, 52640u, 52699u}) {
        GetExplorerServices().OpenExplorerEffectSubPage(command);
        EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_FIRST) << command;
    }
    GetExplorerServices().OpenExplorerEffectSubPage(52602);
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_EFFECTS);
    EXPECT_EQ(shown(), "IDC_DIALOG_SM_COLOR_SUB_PAGE");
    GetExplorerServices().OpenExplorerEffectSubPage(52601);
    EXPECT_EQ(shown(), "IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE");
    // The tab's sub-windows: the brightness page above the row of the
    // previous and next object show, the colour page went.
    const auto& records = pane->GetTabConfig(EXPLORER_TAB_EFFECTS)->GetSubWindowRecords();
    int visible = 0;
    for (const auto& [name, record] : records)
        visible += record.enclosing && Shows(record.enclosing.get());
    EXPECT_EQ(visible, 2);
    EXPECT_TRUE(Shows(records.at("IDC_DIALOG_PREV_NEXT").page.get()));
    EXPECT_FALSE(records.at("IDC_DIALOG_SM_COLOR_SUB_PAGE").page);
    EXPECT_FALSE(Shows(pane->GetFileListWindow()));
    // A decoration's button shows its page; no button changes nothing.
    GetExplorerServices().ClickExplorerButton("IDC_BUTTON_FUN");
    EXPECT_EQ(shown(), "IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE");
    GetExplorerServices().ClickExplorerButton(nullptr);
    GetExplorerServices().ClickExplorerButton("IDC_BUTTON_NOWHERE");
    EXPECT_EQ(shown(), "IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE");
}

TEST_F(ExplorerPane, ATabSwitchOffTheEditScreenBringsTheEditScreenFirst)
{
    // The edit screen's layout shows the pane, making it the first time.
    static ExplorerPane* self;
    static std::vector<int> screens;
    self = this;
    screens.clear();
    GetMainFrameServices().SetMainScreenMode = [](int mode, int flags) {
        screens.push_back(mode);
        EXPECT_EQ(flags, 1) << "the screen is switched, not only noted";
        if (!self->pane)
            self->MakePane();
        else
            self->pane->ShowWindow(SW_SHOW);
        return 1;
    };
    GetExplorerServices().ActivateExplorerTab(42);
    EXPECT_TRUE(screens.empty()) << "a question switches nothing";
    GetExplorerServices().OpenExplorerEffectSubPage(52601);
    EXPECT_EQ(screens, std::vector<int>{1});
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_EFFECTS);
    EXPECT_EQ(pane->GetShownSubPage(EXPLORER_TAB_EFFECTS), "IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE");
    // On the screen the pane is used as it is; hidden, it is brought back.
    GetExplorerServices().ActivateExplorerTab(EXPLORER_TAB_FIRST);
    EXPECT_EQ(screens.size(), 1u);
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_FIRST);
    pane->ShowWindow(SW_HIDE);
    GetExplorerServices().ActivateExplorerTab(EXPLORER_TAB_EFFECTS);
    EXPECT_EQ(screens.size(), 2u);
    EXPECT_TRUE(pane->IsWindowVisible());
}

// The titles and the fades tabs each have their own explorer window, whose
// container borrows the tab's list: shown, it holds the list on the right
// half beside its page; a folder of the tab shows the list alone again.
TEST_F(ExplorerPane, TheTitlesAndFadesTabsShowTheListBesideTheirPage)
{
    const TestContentFolder content(temp.Path());
    const std::string slides = content.Folder("Plugins/standard/"), titles = content.Folder("Titles/standard/");
    ASSERT_TRUE(MakePane());
    const auto placeIn = [](CWnd* window, CWnd* in) {
        RECT r{};
        window->GetWindowRect(&r);
        in->ScreenToClient(&r);
        return r;
    };
    for (const auto& [tab, opened] : {std::pair{EXPLORER_TAB_TITLES, titles}, std::pair{EXPLORER_TAB_FADES, slides}}) {
        pane->OnTabCommand(tab);
        CExplorerConfigEasyKRVT* config = pane->GetTabConfig(tab);
        ASSERT_TRUE(config) << tab;
        CZQExplorerZqtlcFileList* tabList = config->GetFileList("IDC_ZQTLC2");
        ASSERT_TRUE(tabList && tabList != pane->GetFileList()) << tab;
        EXPECT_EQ(std::string(tabList->GetCurrentPath()), "fs::" + opened) << tab;
        CWnd* list = tabList->GetView()->GetControl();
        ASSERT_TRUE(Shows(list)) << tab;
        CWnd* container = list->GetParent();
        ASSERT_TRUE(dynamic_cast<UberDialog*>(container)) << tab;
        EXPECT_EQ(container->GetParent()->GetParent()->m_hWnd, config->GetMainWindow()->m_hWnd) << tab;
        RECT client{};
        container->GetClientRect(&client);
        EXPECT_EQ(client.right, 600 - EXPLORER_TAB_TOOLBAR_WIDTH) << tab;
        const RECT place = placeIn(list, container);
        EXPECT_EQ(place.left, client.right / 2) << tab;
        EXPECT_EQ(place.right, client.right) << tab;
        EXPECT_EQ(place.top, 0) << tab;
        EXPECT_EQ(place.bottom, client.bottom) << tab;
        // The page holds the left half.
        int pages = 0;
        for (CWnd* child = container->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            if (child->m_hWnd != list->m_hWnd && Shows(child)) {
                ++pages;
                EXPECT_EQ(placeIn(child, container).right, client.right / 2) << tab;
            }
        EXPECT_EQ(pages, 1) << tab;
        // The files tab's list stays home, hidden with its window.
        EXPECT_EQ(pane->GetFileListWindow()->GetParent()->m_hWnd, pane->GetConfig().GetMainWindow()->m_hWnd);
        EXPECT_FALSE(Shows(pane->GetFileListWindow()));
        // Back to a plain folder the container goes and the list shows
        // alone in the tab's window.
        config->ShowLocation("fs::" + folder);
        EXPECT_TRUE(config->GetShownSubWindows().empty()) << tab;
        EXPECT_EQ(list->GetParent()->m_hWnd, config->GetMainWindow()->m_hWnd) << tab;
        EXPECT_TRUE(Shows(list)) << tab;
    }
}

// A list lent to a tab's page keeps the page's right half as the pane is
// resized, shown or behind another tab.
TEST_F(ExplorerPane, ALentListFollowsTheResizedPane)
{
    const TestContentFolder content(temp.Path());
    ASSERT_TRUE(MakePane());
    for (bool behind : {true, false})
        ExpectTitlesListBesideItsPageAtEveryWidth(behind);
}

// Each tab keeps its own list: the transitions and titles open on the
// folder of their first button, the content's "standard" groups, and the
// files tab's list keeps its folder meanwhile.
TEST_F(ExplorerPane, EachTabOfTheListKeepsItsOwnFolder)
{
    const TestContentFolder content(temp.Path());
    const std::string slides = content.Folder("Plugins/standard/"), titles = content.Folder("Titles/standard/");
    ASSERT_EQ(GetContentFilePath("Plugins/standard/", 0), slides);
    ASSERT_TRUE(MakePane());
    const auto shown = [&](int tab) {
        return std::string(pane->GetTabConfig(tab)->GetFileList("IDC_ZQTLC2")->GetCurrentPath());
    };
    pane->BrowseTo(folder);
    pane->OnTabCommand(EXPLORER_TAB_FADES);
    EXPECT_EQ(shown(EXPLORER_TAB_FADES), "fs::" + slides);
    EXPECT_EQ(pane->GetTabConfig(EXPLORER_TAB_FADES)->GetActiveButton(), "IDC_BUTTON_PLUGINS_STANDARD");
    pane->OnTabCommand(EXPLORER_TAB_TITLES);
    EXPECT_EQ(shown(EXPLORER_TAB_TITLES), "fs::" + titles);
    EXPECT_EQ(shown(EXPLORER_TAB_FIRST), "fs::" + folder);
    pane->OnTabCommand(EXPLORER_TAB_FADES);
    EXPECT_EQ(shown(EXPLORER_TAB_FADES), "fs::" + slides) << "the tab's first button opens on its first visit only";
    // The group buttons open their folders beside the page.
    const std::string wipes = content.Folder("Plugins/Wipes/");
    pane->GetToolBarButton("IDC_BUTTON_WIPES")->Click();
    EXPECT_EQ(shown(EXPLORER_TAB_FADES), "fs::" + wipes);
    EXPECT_EQ(pane->GetTabConfig(EXPLORER_TAB_FADES)->GetActiveButton(), "IDC_BUTTON_WIPES");
    // A group whose folder the content lacks leaves the list where it is.
    pane->GetToolBarButton("IDC_BUTTON_SLIDES")->Click();
    EXPECT_EQ(pane->GetTabConfig(EXPLORER_TAB_FADES)->GetActiveButton(), "IDC_BUTTON_SLIDES");
    EXPECT_EQ(shown(EXPLORER_TAB_FADES), "fs::" + wipes);
    pane->GetToolBarButton("IDC_BUTTON_WIPES")->Click();
    pane->OnTabCommand(EXPLORER_TAB_FIRST);
    pane->OnTabCommand(EXPLORER_TAB_FADES);
    EXPECT_EQ(shown(EXPLORER_TAB_FADES), "fs::" + wipes) << "the folder the tab was left on";
}

TEST_F(ExplorerPane, TheEffectsTabOpensOnItsFirstPage)
{
    ASSERT_TRUE(MakePane());
    GetExplorerServices().ActivateExplorerTab(EXPLORER_TAB_EFFECTS);
    EXPECT_EQ(pane->GetShownSubPage(EXPLORER_TAB_EFFECTS), "IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE");
}

// The pane's layout names a control per tab; each tab's explorer window
// comes from the skin of the control's digit less one.
TEST(ExplorerTabRecords, TheLayoutsTabControlsGiveTheTabsAndTheirSkins)
{
    struct Case {
        const char* name;
        int index;
        const char* skin;
    };
    for (const Case& c : {Case{"IDC_FILEMANAGER1", 0, "CExplorerV3MainWin_Tab0.ini"},
                          Case{"IDC_FILEMANAGER4", 3, "CExplorerV3MainWin_Tab3.ini"},
                          Case{"IDC_FILEMANAGER9", 8, "CExplorerV3MainWin_Tab8.ini"},
                          Case{"IDC_FILEMANAGER", -1, "CExplorerV3MainWin_Tab-1.ini"},
                          Case{"IDC_FILEMANAGER0", -1, "CExplorerV3MainWin_Tab-1.ini"}}) {
        EXPECT_EQ(ParseTabIndex(c.name), c.index) << c.name;
        EXPECT_EQ(TabSkinFileName(ParseTabIndex(c.name)), c.skin) << c.name;
    }
}

// A layout file as a user's copy of it puts it, read by the designer in
// place of the skin's.
class LayoutOverlay {
public:
    LayoutOverlay(const std::string& file, const std::string& text)
        : m_before(CZQ_BeautyDialogDesigner::GetLayoutOverlayFolder())
    {
        tev::test::WriteFileText((m_folder.Path() / file).string(), text);
        CZQ_BeautyDialogDesigner::SetLayoutOverlayFolder((m_folder.Path().string() + "/").c_str());
    }
    ~LayoutOverlay() { CZQ_BeautyDialogDesigner::SetLayoutOverlayFolder(m_before.c_str()); }
    LayoutOverlay(const LayoutOverlay&) = delete;
    LayoutOverlay& operator=(const LayoutOverlay&) = delete;

private:
    tev::test::TempDir m_folder;
    std::string m_before;
};

// The pane's layout of the controls; the dialog keys go to its dialog section.
class PaneLayoutOverlay : public LayoutOverlay {
public:
    explicit PaneLayoutOverlay(const std::string& controls, const std::string& dialogKeys = {})
        : LayoutOverlay(kExplorerPaneLayout,
                        "[dialog]\nname=CExplorerLayoutWindowKRVT\nposition=0,0,724,398\n" + dialogKeys + controls)
    {
    }

    // A control of the layout that the pane makes itself.
    static std::string Control(const std::string& name, const char* position)
    {
        return "[" + name + "]\ncreate=create\ntype=unknown\ntemplate=Dialog.Explorer\nposition=" + position +
               "\nstyle=WS_CHILD\n";
    }
};

// Whatever order the tab's rules place the list's home and the page that
// borrows it, the page's own layout has the last word on the list.
TEST_F(ExplorerPane, ALentListKeepsItsPlaceWhenTheTabsRulesPlaceItsHomeLast)
{
    const TestContentFolder content(temp.Path());
    // The rules go in the order of their names: the list's home rule renamed
    // comes after the page's.
    std::string skin = tev::test::ReadFileText(ProgramFilePath(kExplorerSkinFolder) + TabSkinFileName(2));
    const size_t rule = skin.find("\nlist=IDC_ZQTLC2,");
    ASSERT_NE(rule, std::string::npos);
    skin.insert(rule + 1, "zz");
    const LayoutOverlay overlay(TabSkinFileName(2), skin);
    ASSERT_TRUE(MakePane());
    ExpectTitlesListBesideItsPageAtEveryWidth(false);
}

// While the designer reads the layout, each file-manager control becomes a
// tab in the layout's order and the tool-bar control the strip of tabs.
TEST_F(ExplorerPane, TheDesignersLayoutGivesATabPerFileManagerAndTheStrip)
{
    std::string controls = PaneLayoutOverlay::Control("IDC_TOPTOOLBAR", "0,0,724,24");
    for (const char* name :
         {"IDC_FILEMANAGER1", "IDC_FILEMANAGER2", "IDC_FILEMANAGER3", "IDC_FILEMANAGER4", "IDC_FILEMANAGER"})
        controls += PaneLayoutOverlay::Control(name, "0,24,724,398");
    const PaneLayoutOverlay overlay(controls);
    ASSERT_TRUE(MakePane());
    const std::vector<ExplorerTabRecord>& tabs = pane->GetTabRecords();
    ASSERT_EQ(tabs.size(), 5u);
    const std::vector<int> indexes{0, 1, 2, 3, -1};
    for (size_t position = 0; position < tabs.size(); ++position) {
        EXPECT_EQ(tabs[position].index, indexes[position]) << position;
        EXPECT_EQ(tabs[position].controlName,
                  position < 4 ? "IDC_FILEMANAGER" + std::to_string(position + 1) : std::string("IDC_FILEMANAGER"));
        EXPECT_EQ(tabs[position].host, pane);
        EXPECT_TRUE(tabs[position].config) << position;
        // Each tab its own configuration, the first the pane's.
        for (size_t other = 0; other < position; ++other)
            EXPECT_NE(tabs[position].config, tabs[other].config) << position;
    }
    EXPECT_EQ(tabs[0].config.get(), &pane->GetConfig());
    // The first tab in front and made; the others wait for their visit.
    EXPECT_EQ(pane->GetTabRecord().controlName, "IDC_FILEMANAGER1");
    EXPECT_TRUE(tabs[0].initialised);
    EXPECT_FALSE(tabs[1].initialised);
    // The strip is the layout's tool-bar control; a tab's control is bound
    // to its explorer window once made, under id 0.
    ASSERT_TRUE(pane->GetTabStrip());
    EXPECT_EQ(pane->GetControlWindow("IDC_TOPTOOLBAR"), pane->GetTabStrip());
    EXPECT_EQ(pane->GetControlId("IDC_TOPTOOLBAR"), 666);
    EXPECT_EQ(pane->GetTabStrip()->GetDlgCtrlID(), int(IDC_EXPLORER_TAB_TOOLBAR));
    EXPECT_EQ(pane->GetControlWindow("IDC_FILEMANAGER1"), pane->GetConfig().GetMainWindow());
    EXPECT_EQ(pane->GetControlId("IDC_FILEMANAGER1"), 0);
    EXPECT_EQ(pane->GetControlWindow("IDC_FILEMANAGER2"), nullptr);
}

TEST_F(ExplorerPane, ALayoutWithoutToolBarControlGivesTabsWithoutStrip)
{
    const PaneLayoutOverlay overlay(PaneLayoutOverlay::Control("IDC_FILEMANAGER1", "0,24,724,398") +
                                    PaneLayoutOverlay::Control("IDC_FILEMANAGER2", "0,24,724,398"));
    ASSERT_TRUE(MakePane());
    EXPECT_EQ(pane->GetTabRecords().size(), 2u);
    EXPECT_FALSE(pane->GetTabStrip());
    EXPECT_EQ(pane->GetTabButton(EXPLORER_TAB_FIRST), nullptr);
    // The layout's first control is bound to its tab's window as any other.
    tagsZQBDDControlDesc first;
    ASSERT_EQ(pane->FindControlDesc("IDC_FILEMANAGER1", &first), 0);
    EXPECT_EQ(first.object, pane->GetConfig().GetMainWindow());
    // The tabs still switch, by command.
    GetExplorerServices().ActivateExplorerTab(EXPLORER_TAB_FADES);
    EXPECT_EQ(pane->GetTabRecord().controlName, "IDC_FILEMANAGER2");
}

// Each tab binds a view-state record and makes its window on its first
// visit only.
TEST_F(ExplorerPane, EachTabHasItsOwnConfigurationMadeOnItsFirstVisit)
{
    ASSERT_TRUE(MakePane());
    const std::vector<ExplorerTabRecord>& tabs = pane->GetTabRecords();
    ASSERT_EQ(tabs.size(), 5u);
    for (size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(tabs[i].index, int(i));
        EXPECT_EQ(tabs[i].initialised, i == 0) << i;
    }
    EXPECT_EQ(tabs[0].config.get(), &pane->GetConfig());
    for (const ExplorerTabRecord& tab : tabs)
        EXPECT_TRUE(tab.config->GetViewState()) << tab.controlName;
    pane->OnTabCommand(EXPLORER_TAB_EFFECTS);
    CExplorerConfigEasyKRVT* effects = pane->GetTabConfig(EXPLORER_TAB_EFFECTS);
    ASSERT_TRUE(effects && effects->GetMainWindow());
    EXPECT_TRUE(tabs[3].initialised);
    EXPECT_FALSE(tabs[1].initialised) << "a tab not visited has no window yet";
    EXPECT_TRUE(Shows(effects->GetMainWindow()));
    EXPECT_FALSE(Shows(pane->GetConfig().GetMainWindow()));
    CZQExplorerMainWindow* window = effects->GetMainWindow();
    pane->OnTabCommand(EXPLORER_TAB_FIRST);
    pane->OnTabCommand(EXPLORER_TAB_EFFECTS);
    EXPECT_EQ(effects->GetMainWindow(), window);
    EXPECT_EQ(pane->GetTabConfig(EXPLORER_TAB_LAST_SWITCHED + 1), nullptr);
}

// Configurations are numbered as they are made; a tab is visited once.
TEST(ExplorerTabbedConfigLife, ConfigurationsCountUpAndATabIsVisitedOnce)
{
    CExplorerConfigEasyKRVT first, second;
    EXPECT_EQ(second.GetInstanceIndex(), first.GetInstanceIndex() + 1);
    EXPECT_FALSE(second.SetTabVisited(true));
    EXPECT_TRUE(second.SetTabVisited(true));
}

// The files tab's window, shown, hears its database button and puts its
// record in use; the record takes the files tab's button order only once
// the order is known, and nothing while storing the view state is off.
TEST_F(ExplorerPane, TheShownFilesTabHearsItsDatabaseButtonAndStoresItsKnownOrder)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    ASSERT_TRUE(config.GetDatabaseButton());
    EXPECT_EQ(config.GetDatabaseButton(), pane->GetToolBarButton("IDC_BUTTON_DATABASE"));
    ExplorerViewState& record = *config.GetViewState();
    EXPECT_TRUE(record.inUse);
    CZQ_ToolBar* import = config.GetTabToolBar(EXPLORER_TAB_FIRST);
    tagsZQBDDControlDesc first;
    ASSERT_TRUE(import->GetControlDesc(0, &first));
    record.align = {{"align000", "IDC_BUTTON_ELSEWHERE"}};
    config.SaveToolBarOrders(import);
    EXPECT_EQ(record.align.at("align000"), "IDC_BUTTON_ELSEWHERE") << "the order is not known yet";
    ASSERT_TRUE(config.AddUserButton("IDC_USER_BUTTON_06666",
                                     ExplorerUserButtonEntry{"Clips", "fs::" + folder, "IDC_TOOLBAR_IMPORT", -1}));
    config.EnableViewStateStore(false);
    config.SaveToolBarOrders(import);
    EXPECT_EQ(record.align.at("align000"), "IDC_BUTTON_ELSEWHERE") << "storing is off";
    config.EnableViewStateStore(true);
    config.SaveToolBarOrders(import);
    EXPECT_EQ(record.align.at("align000"), first.name);
    EXPECT_EQ(record.lastScrollPos, -import->GetScrollOffset(false));
}

// A press of the database button counts one use of the database's explorer.
TEST_F(ExplorerPane, TheDatabaseButtonCountsItsUse)
{
    ASSERT_TRUE(MakePane());
    CCRMSession::Reset();
    CCRMSession::SetCollectionAllowed(true);
    const auto uses = [] {
        int count = 0;
        for (const auto& [key, counter] : CCRMSession::Counters())
            if (counter.group == "DATABASE" && counter.name.rfind("DB_Explorer", 0) == 0)
                count += counter.count;
        return count;
    };
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    pane->BrowseTo(folder);
    config.OnToolbarButtonPressed("IDC_BUTTON_MYOWN", 0, kSyntheticPressId);
    EXPECT_EQ(uses(), 0);
    config.OnToolbarButtonPressed("IDC_BUTTON_DATABASE", 0, kSyntheticPressId);
    EXPECT_EQ(uses(), 1);
    EXPECT_EQ(config.GetActiveButton(), "IDC_BUTTON_DATABASE");
    CCRMSession::Reset();
}

// The sub-windows of a tab's window, by the factory's table: a name it
// makes no page for has no window and never shows; a custom layout shown
// again keeps its pages; a layout of a set alone hides them all.
TEST_F(ExplorerPane, TheSubWindowsOfATabComeFromTheFactoryAndShowByLayout)
{
    ASSERT_TRUE(MakePane());
    pane->OnTabCommand(EXPLORER_TAB_EFFECTS);
    CExplorerConfigEasyKRVT& config = *pane->GetTabConfig(EXPLORER_TAB_EFFECTS);
    struct Case {
        const char* name;
        int templateId;
        bool page;
    };
    for (const Case& c :
         {Case{"IDC_DIALOG_SM_ONECLICK_SUB_PAGE", 7828, false}, Case{"IDC_DIALOG_SM_COLOR_CORRECTION", 8976, false},
          Case{"IDC_DIALOG_SM_DECORATE_SUB_PAGE", 7793, true}, Case{"IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE", 8930, true},
          Case{"IDC_DIALOG_TITLES", 7831, true}, Case{"IDC_DIALOG_NOWHERE", 0, false}}) {
        const SubWindowRecord record = config.CreateSubWindowRecord(c.name);
        EXPECT_EQ(record.templateId, c.templateId) << c.name;
        EXPECT_EQ(record.page != nullptr, c.page) << c.name;
        EXPECT_EQ(record.name, c.name);
    }
    EXPECT_TRUE(dynamic_cast<UberDialog*>(config.CreateSubWindowRecord("IDC_DIALOG_FADES").page.get()));
    // The window's layout made a hidden record for each of its sub-windows.
    const auto& records = config.GetSubWindowRecords();
    ASSERT_TRUE(records.count("IDC_DIALOG_SM_ONECLICK_SUB_PAGE"));
    EXPECT_FALSE(records.at("IDC_DIALOG_SM_ONECLICK_SUB_PAGE").enclosing);
    const std::string colour = config.GetButtons().at("IDC_BUTTON_SM_COLOR_SUB_PAGE").location;
    config.ShowLocation(colour);
    CWnd* page = records.at("IDC_DIALOG_SM_COLOR_SUB_PAGE").page.get();
    CWnd* row = records.at("IDC_DIALOG_PREV_NEXT").page.get();
    ASSERT_TRUE(page && row);
    EXPECT_TRUE(Shows(page));
    CZQLayoutManager* layout = config.GetMainWindow()->GetLayoutManager();
    EXPECT_EQ(layout->GetCurrentSet(), 1);
    // The row lies below the page's place, across the same width.
    RECT pageRect{}, rowRect{};
    records.at("IDC_DIALOG_SM_COLOR_SUB_PAGE").enclosing->GetWindowRect(&pageRect);
    row->GetWindowRect(&rowRect);
    EXPECT_LE(pageRect.bottom, rowRect.top);
    EXPECT_EQ(pageRect.left, rowRect.left);
    EXPECT_EQ(pageRect.right, rowRect.right);
    config.ShowLocation(colour);
    EXPECT_EQ(records.at("IDC_DIALOG_SM_COLOR_SUB_PAGE").page.get(), page) << "shown again, not made again";
    EXPECT_EQ(records.at("IDC_DIALOG_PREV_NEXT").page.get(), row);
    // Another page keeps the row it shares with the colour page.
    config.ShowLocation(config.GetButtons().at("IDC_BUTTON_SM_SHARPEN_SUB_PAGE").location);
    EXPECT_FALSE(records.at("IDC_DIALOG_SM_COLOR_SUB_PAGE").page);
    EXPECT_EQ(records.at("IDC_DIALOG_PREV_NEXT").page.get(), row);
    // Names without a page in a layout are passed over, shown and hidden.
    config.ShowLocation("cl::IDC_DIALOG_SM_ONECLICK_SUB_PAGE,IDC_DIALOG_SM_COLOR_SUB_PAGE,IDC_DIALOG_NOWHERE");
    EXPECT_TRUE(Shows(records.at("IDC_DIALOG_SM_COLOR_SUB_PAGE").page.get()));
    EXPECT_FALSE(records.at("IDC_DIALOG_SM_ONECLICK_SUB_PAGE").page);
    EXPECT_EQ(layout->GetCurrentSet(), 0);
    config.ShowLocation(colour);
    EXPECT_TRUE(Shows(records.at("IDC_DIALOG_SM_COLOR_SUB_PAGE").page.get()));
    config.ShowLocation("cl::LAYOUTSET=0");
    EXPECT_TRUE(config.GetShownSubWindows().empty());
    EXPECT_EQ(layout->GetCurrentSet(), 0);
    for (const auto& [name, record] : records)
        EXPECT_FALSE(record.enclosing && Shows(record.enclosing.get())) << name;
}

// An effect page lies in a scroll view that fills the page's place: the
// page keeps its own size, and a bar comes when it is larger than its place.
TEST_F(ExplorerPane, AnEffectPageLargerThanItsPlaceScrollsInsideIt)
{
    ASSERT_TRUE(MakePane());
    pane->OnTabCommand(EXPLORER_TAB_EFFECTS);
    CExplorerConfigEasyKRVT& config = *pane->GetTabConfig(EXPLORER_TAB_EFFECTS);
    const auto& records = config.GetSubWindowRecords();
    // The decoration kinds scroll, their overview page and the row do not.
    for (const auto& [name, scrolls] :
         {std::pair("IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE", true), std::pair("IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE", true),
          std::pair("IDC_DIALOG_SM_DECORATE_SUB_PAGE", false), std::pair("IDC_DIALOG_PREV_NEXT", false)})
        EXPECT_EQ(records.at(name).scrollView != nullptr, scrolls) << name;
    const SubWindowRecord& record = records.at("IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE");
    CZQ_ScrollView* view = record.scrollView.get();
    CWnd* page = record.page.get();
    ASSERT_TRUE(view && page && Shows(page));
    EXPECT_EQ(page->GetParent(), &view->GetCanvas());
    EXPECT_EQ(record.enclosing->GetHostedWindow(), view);
    const auto inEnclosing = [&](CWnd* window) {
        RECT r{};
        window->GetWindowRect(&r);
        record.enclosing->ScreenToClient(&r);
        return r;
    };
    RECT pageSize{};
    page->GetWindowRect(&pageSize);
    const int pageHeight = pageSize.bottom - pageSize.top;
    CZQ_ScrollBar* bar = view->GetVerticalBar();
    ASSERT_TRUE(bar);
    // Low and high panes: the bar at the right of the place, or none.
    for (int height : {pageHeight / 2, pageHeight + 200}) {
        pane->MoveWindow(0, 0, 600, height);
        RECT place{};
        record.enclosing->GetClientRect(&place);
        const bool scrolls = place.bottom < pageHeight;
        EXPECT_EQ(inEnclosing(view), place) << height;
        EXPECT_EQ(Shows(bar), scrolls) << height;
        RECT canvas = inEnclosing(&view->GetCanvas());
        EXPECT_EQ(canvas.bottom, place.bottom) << height;
        if (scrolls) {
            EXPECT_EQ(inEnclosing(bar).right, place.right) << height;
            EXPECT_EQ(canvas.right, inEnclosing(bar).left) << height;
        } else {
            EXPECT_EQ(canvas.right, place.right) << height;
        }
        RECT shown{};
        page->GetWindowRect(&shown);
        EXPECT_EQ(shown.bottom - shown.top, pageHeight) << "the page keeps its height";
    }
    // Back to the list, the page leaves the view.
    config.ShowLocation("fs::" + folder);
    EXPECT_EQ(view->GetContent(), nullptr);
}

// A page in a scroll view takes the hand cursor of a hosted page, which a
// page that its whole ground drags shows over it; a page shown without a
// view has none and keeps the arrow.
TEST_F(ExplorerPane, AScrolledPageShowsTheHostedPagesCursorOverItsGround)
{
    ASSERT_TRUE(MakePane());
    pane->OnTabCommand(EXPLORER_TAB_EFFECTS);
    CExplorerConfigEasyKRVT& config = *pane->GetTabConfig(EXPLORER_TAB_EFFECTS);
    const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    const HCURSOR hand = ::LoadCursor(nullptr, MAKEINTRESOURCE(IDC_PAGE_CURSOR));
    ASSERT_TRUE(hand);
    for (const auto& [location, name, scrolled] :
         {std::tuple("cl::IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE", "IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE", true),
          std::tuple("cl::IDC_DIALOG_SM_DECORATE_SUB_PAGE", "IDC_DIALOG_SM_DECORATE_SUB_PAGE", false)}) {
        config.ShowLocation(location);
        auto* page = dynamic_cast<CZQ_BeautyDialog*>(config.GetSubWindowRecords().at(name).page.get());
        ASSERT_TRUE(page && Shows(page)) << name;
        (void)page->ModifyDialogFlags(ZQBDLG_FLG_DRAGNDROP_EVERYWHERE, false);
        RECT ground{};
        page->GetWindowRect(&ground);
        const LPARAM point = MAKELPARAM(ground.left + 1, ground.top + 1);
        ::SetCursor(arrow);
        const LRESULT hit = page->SendMessage(WM_NCHITTEST, 0, point);
        EXPECT_EQ(hit, HTCAPTION) << name;
        page->SendMessage(WM_NCMOUSEMOVE, WPARAM(hit), point);
        EXPECT_EQ(::GetCursor(), scrolled ? hand : arrow) << name;
    }
}

// The files tab is an explorer window laid out by its skin: the list, the
// tab's tool bar made for the layout's control, the way up and the look
// buttons beside it, the folder tree hidden.
TEST_F(ExplorerPane, TheFilesTabIsAnExplorerWindowFromItsSkin)
{
    ASSERT_TRUE(MakePane());
    CZQExplorerMainWindow* window = pane->GetConfig().GetMainWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetParent()->m_hWnd, pane->m_hWnd);
    EXPECT_TRUE(Shows(window));
    CZQ_ToolBar* folders = pane->GetConfig().GetTabToolBar(EXPLORER_TAB_FIRST);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->GetParent()->m_hWnd, window->m_hWnd);
    EXPECT_EQ(window->GetControlWindow("IDC_TOOLBAR_IMPORT"), folders);
    EXPECT_EQ(pane->GetFileListWindow()->GetParent()->m_hWnd, window->m_hWnd);
    EXPECT_EQ(pane->GetFileList(), pane->GetConfig().GetFileList("IDC_ZQTLC2"));
    EXPECT_EQ(pane->GetUpButton()->GetParent()->m_hWnd, window->m_hWnd);
    CZQExplorerZqtlcFileList* tree = pane->GetConfig().GetFileList("IDC_ZQTLC1");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetViewMode(), TreeMode);
    EXPECT_FALSE(Shows(window->GetControlWindow("IDC_ZQTLC1")));
    // The column at the right: the tool bar below the way up, the look
    // buttons at its foot.
    RECT up{}, bar{}, look{};
    pane->GetUpButton()->GetWindowRect(&up);
    folders->GetWindowRect(&bar);
    window->GetControlWindow("IDC_BTN_EXPDIRECTORIES")->GetWindowRect(&look);
    EXPECT_GT(bar.top, up.bottom);
    EXPECT_GT(look.top, bar.bottom);
}

// Of the three look buttons in one place only the one of the list's look
// shows; a look the buttons do not know turns the list to the list look.
// Each opens the menu of the looks with the current one checked.
TEST_F(ExplorerPane, TheLookButtonOfTheListsLookAloneShowsAndOpensTheLooksMenu)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerMainWindow* window = config.GetMainWindow();
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    pane->BrowseTo(folder);
    struct Case {
        int mode;
        const char* shown;
        UINT checked;
    };
    const Case cases[] = {
        {ListMode, "IDC_BTN_EXPLIST_VIEW", 33288},
        {DetailsMode, "IDC_BTN_EXPDETAIL_VIEW", 33286},
        {IconsMode, "IDC_BTN_EXPTHUMBNAIL_VIEW", 33285},
    };
    for (const Case& c : cases) {
        config.SetListViewMode(&list, c.mode);
        for (const char* name : {"IDC_BTN_EXPLIST_VIEW", "IDC_BTN_EXPDETAIL_VIEW", "IDC_BTN_EXPTHUMBNAIL_VIEW"})
            EXPECT_EQ(Shows(window->GetControlWindow(name)), std::string(name) == c.shown) << c.mode << " " << name;
        JX_Menu menu;
        ASSERT_TRUE(config.BuildViewModeMenu(menu)) << c.mode;
        EXPECT_EQ(menu.GetMenuItemCount(), 3u) << "no disc: no disc-file view";
        for (UINT item : {33288u, 33286u, 33285u})
            EXPECT_EQ((menu.GetMenuState(item, MF_BYCOMMAND) & MF_CHECKED) != 0, item == c.checked) << c.mode;
    }
    config.UpdateViewModeButtons(0);
    EXPECT_EQ(list.GetViewMode(), ListMode);
    EXPECT_TRUE(Shows(window->GetControlWindow("IDC_BTN_EXPLIST_VIEW")));
    EXPECT_FALSE(Shows(window->GetControlWindow("IDC_BTN_EXPDETAIL_VIEW")));
}

// On a disc's folder the looks menu offers the disc-file view, checked
// while that view is off; choosing it turns the program-wide view over, and
// while it is on the folder counts as a disc only where the view is not
// asked about.
TEST_F(ExplorerPane, OnADiscsFolderTheLooksMenuTurnsTheDiscFileViewOver)
{
    const std::string disc = folder + "disc/";
    MakeEntries(disc, {"AUDIO_TS/", "VIDEO_TS/"});
    MakeEntries(disc + "VIDEO_TS/", {"VIDEO_TS.IFO", "VTS_01_0.VOB", "VTS_01_1.VOB"});
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    pane->BrowseTo(disc);
    ASSERT_FALSE(CExplorerConfigEasy::IsDiscFileViewOn());
    const auto menuItems = [&config](UINT* discFiles) {
        JX_Menu menu;
        EXPECT_TRUE(config.BuildViewModeMenu(menu));
        *discFiles = menu.GetMenuState(36843, MF_BYCOMMAND);
        return menu.GetMenuItemCount();
    };
    UINT discFiles = 0;
    EXPECT_EQ(menuItems(&discFiles), 4u);
    EXPECT_TRUE(discFiles & MF_CHECKED) << "the view is off";
    EXPECT_TRUE(CExplorerConfigEasy::IsDiscFolder(disc, true));
    config.DispatchFileCommand(36843, nullptr);
    EXPECT_TRUE(CExplorerConfigEasy::IsDiscFileViewOn());
    EXPECT_EQ(menuItems(&discFiles), 4u);
    EXPECT_FALSE(discFiles & MF_CHECKED);
    EXPECT_FALSE(CExplorerConfigEasy::IsDiscFolder(disc, true));
    EXPECT_TRUE(CExplorerConfigEasy::IsDiscFolder(disc, false));
    config.DispatchFileCommand(36843, nullptr);
    EXPECT_FALSE(CExplorerConfigEasy::IsDiscFileViewOn());
    pane->BrowseTo(disc + "VIDEO_TS/");
    EXPECT_EQ(menuItems(&discFiles), 4u) << "the disc's own folder";
    pane->BrowseTo(folder);
    EXPECT_EQ(menuItems(&discFiles), 3u);
}

// The look button opens the looks menu under the pointer; on a disc's
// folder its last item turns the disc-file view over.
TEST_F(ExplorerPane, TheLookButtonsMenuTurnsTheDiscFileViewOver)
{
    const std::string disc = folder + "disc/";
    MakeEntries(disc, {"AUDIO_TS/", "VIDEO_TS/"});
    MakeEntries(disc + "VIDEO_TS/", {"VIDEO_TS.IFO", "VTS_01_0.VOB"});
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(disc);
    PumpWindowMessages();
    CZQExplorerMainWindow* window = pane->GetConfig().GetMainWindow();
    CWnd* button = nullptr;
    for (const char* name : {"IDC_BTN_EXPLIST_VIEW", "IDC_BTN_EXPDETAIL_VIEW", "IDC_BTN_EXPTHUMBNAIL_VIEW"})
        if (CWnd* each = window->GetControlWindow(name); each && each->IsWindowVisible())
            button = each;
    ASSERT_NE(button, nullptr);
    RECT r{};
    button->GetWindowRect(&r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ASSERT_FALSE(CExplorerConfigEasy::IsDiscFileViewOn());
    // The menu shows its four items, each a line high.
    static int shownHeight;
    shownHeight = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        RECT menu{};
        if (HWND popup = GetTrackedPopupWindow(0); popup && GetWindowRect(popup, &menu)) {
            shownHeight = menu.bottom - menu.top;
            EndMenu();
        }
    });
    InjectMouseMove(at.x, at.y);
    InjectMouseButton(MouseButton::Left, true, at.x, at.y);
    InjectMouseButton(MouseButton::Left, false, at.x, at.y);
    PumpWindowMessages();
    KillTimer(nullptr, timer);
    EXPECT_GT(shownHeight, 4 * 12);
    InjectMouseButton(MouseButton::Left, true, at.x, at.y);
    InjectMouseButton(MouseButton::Left, false, at.x, at.y);
    InjectKey(VK_UP, true);
    InjectKey(VK_UP, false);
    InjectKey(VK_RETURN, true);
    InjectKey(VK_RETURN, false);
    PumpWindowMessages();
    EXPECT_TRUE(CExplorerConfigEasy::IsDiscFileViewOn());
    pane->GetConfig().ToggleDiscFileView();
}

// The folder switch shows the tree in place of the files tab's tool bar,
// left of the list, and the tree follows the list's folder; the other tabs
// keep their tool bars.
TEST_F(ExplorerPane, TheFolderSwitchShowsTheTreeInPlaceOfTheToolBar)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerMainWindow* window = config.GetMainWindow();
    auto* treeSwitch = dynamic_cast<CZQ_UniButton*>(window->GetControlWindow("IDC_BTN_EXPDIRECTORIES"));
    ASSERT_TRUE(treeSwitch);
    CWnd* tree = window->GetControlWindow("IDC_ZQTLC1");
    CZQ_ToolBar* folders = config.GetTabToolBar(EXPLORER_TAB_FIRST);
    const auto left = [&](CWnd* w) {
        RECT r{};
        w->GetWindowRect(&r);
        window->ScreenToClient(&r);
        return r;
    };
    pane->BrowseTo(folder);
    treeSwitch->Click();
    EXPECT_TRUE(config.IsDirectoriesShown());
    EXPECT_TRUE(Shows(tree));
    EXPECT_FALSE(Shows(folders));
    // The list moves right of the tree, the skin's gap between them.
    EXPECT_EQ(left(tree).left, 0);
    EXPECT_EQ(left(pane->GetFileListWindow()).left, left(tree).right + config.GetBrowseControlsDistance());
    EXPECT_EQ(left(pane->GetFileListWindow()).right, 600 - EXPLORER_TAB_TOOLBAR_WIDTH);
    EXPECT_EQ(std::string(config.GetFileList("IDC_ZQTLC1")->GetCurrentPath()), "fs::" + folder);
    // A folder opened in the tree opens in the list.
    std::filesystem::create_directories(folder + "inner");
    config.GetFileList("IDC_ZQTLC1")->Navigate(("fs::" + folder + "inner/").c_str());
    EXPECT_EQ(std::string(pane->GetFileList()->GetCurrentPath()), "fs::" + folder + "inner/");
    pane->OnTabCommand(EXPLORER_TAB_EFFECTS);
    EXPECT_TRUE(Shows(pane->GetTabConfig(EXPLORER_TAB_EFFECTS)->GetTabToolBar(EXPLORER_TAB_EFFECTS)));
    pane->OnTabCommand(EXPLORER_TAB_FIRST);
    EXPECT_TRUE(Shows(tree));
    treeSwitch->Click();
    EXPECT_FALSE(config.IsDirectoriesShown());
    EXPECT_FALSE(Shows(tree));
    EXPECT_TRUE(Shows(folders));
    EXPECT_EQ(left(pane->GetFileListWindow()).left, 0);
}

// A folder made beside the tree shows in the tree's node of its parent at
// once, without waiting for the disk's news.
TEST_F(ExplorerPane, ANewFolderShowsInTheFolderTreeAtOnce)
{
    std::filesystem::create_directories(folder + "inner");
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerZqtlcFileList* tree = config.GetFileList("IDC_ZQTLC1");
    ASSERT_TRUE(tree);
    pane->BrowseTo(folder);
    dynamic_cast<CZQ_UniButton*>(config.GetMainWindow()->GetControlWindow("IDC_BTN_EXPDIRECTORIES"))->Click();
    const auto shown = [&](const std::string& name) {
        const std::string path = "fs::" + folder + name + "/";
        CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(tree->FindFolderNode(path));
        std::string found = entry ? std::string(entry->GetDisplayPath().GetString()) : std::string();
        if (!found.empty() && found.back() != '/')
            found += '/';
        return found == path;
    };
    ASSERT_TRUE(shown("inner")) << "the tree lists the folder's subfolders";
    EXPECT_EQ(CreateNewFolder(folder), "Nuova cartella");
    EXPECT_TRUE(shown("Nuova cartella"));
}

TEST_F(ExplorerPane, TheFilesTabGoesUpByItsButtonBackspaceAndAltUp)
{
    const std::string inner = folder + "inner/";
    std::filesystem::create_directories(inner);
    ASSERT_TRUE(MakePane());
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    CWnd* control = pane->GetFileListWindow();
    ASSERT_TRUE(pane->GetUpButton());
    CString caption;
    pane->GetUpButton()->GetWindowText(caption);
    EXPECT_STREQ(caption, "Directory precedente");
    struct Way {
        const char* name;
        std::function<void()> go;
    };
    const std::vector<Way> ways{
        {"button", [&] { pane->GetUpButton()->Click(); }},
        {"Backspace", [&] { control->SendMessage(WM_KEYDOWN, VK_BACK, 1); }},
        {"Alt+Up", [&] { control->SendMessage(WM_SYSKEYDOWN, VK_UP, 0x20000001); }},
    };
    for (const Way& way : ways) {
        pane->BrowseTo(inner);
        way.go();
        EXPECT_EQ(std::string(list.GetCurrentPath()), "fs::" + folder.substr(0, folder.size() - 1)) << way.name;
    }
    // Keys that only look alike stay in the folder: Alt+Backspace, a plain Up.
    pane->BrowseTo(inner);
    control->SendMessage(WM_SYSKEYDOWN, VK_BACK, 0x20000001);
    control->SendMessage(WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(std::string(list.GetCurrentPath()), "fs::" + inner);
    // The titles tab's own list, beside its page, does not go up.
    pane->OnTabCommand(EXPLORER_TAB_TITLES);
    EXPECT_FALSE(Shows(pane->GetUpButton()));
    CZQExplorerZqtlcFileList* titles = pane->GetTabConfig(EXPLORER_TAB_TITLES)->GetFileList("IDC_ZQTLC2");
    ASSERT_TRUE(titles);
    titles->Navigate(("fs::" + inner).c_str());
    titles->GetView()->GetControl()->SendMessage(WM_KEYDOWN, VK_BACK, 1);
    EXPECT_EQ(std::string(titles->GetCurrentPath()), "fs::" + inner);
    pane->OnTabCommand(EXPLORER_TAB_FIRST);
    EXPECT_TRUE(Shows(pane->GetUpButton()));
}

// While a preview plays in the movie the list's keys go to it first: the
// Backspace it takes ends the preview and leaves the folder where it is;
// the keys it leaves go on to the list.
TEST_F(ExplorerPane, APreviewInThePlayingMovieTakesTheListsKeysFirst)
{
    const std::string inner = folder + "inner/";
    std::filesystem::create_directories(inner);
    ASSERT_TRUE(MakePane());
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    CWnd* control = pane->GetFileListWindow();
    static std::vector<unsigned> offered;
    static bool previewing;
    offered.clear();
    previewing = true;
    GetMusicServices().HandleSmartPreviewKey = [](unsigned key, ProjektInfo*) {
        offered.push_back(key);
        return previewing && key == VK_BACK;
    };
    pane->BrowseTo(inner);
    control->SendMessage(WM_KEYDOWN, VK_BACK, 1);
    EXPECT_EQ(std::string(list.GetCurrentPath()), "fs::" + inner);
    EXPECT_EQ(offered, std::vector<unsigned>{VK_BACK});
    previewing = false; // the preview ended: Backspace leaves the folder again
    control->SendMessage(WM_KEYDOWN, VK_BACK, 1);
    EXPECT_EQ(std::string(list.GetCurrentPath()), "fs::" + folder.substr(0, folder.size() - 1));
    EXPECT_EQ(offered.size(), 2u);
    GetMusicServices().HandleSmartPreviewKey = nullptr;
}

// The row above the files tab's list: the path box shows where the list
// is and lists the recent locations, back and forward step the list's
// history, and a location picked or typed (Enter) opens in the list.
TEST_F(ExplorerPane, TheLocationBarFollowsTheHistoryAndOpensWhatIsPickedOrTyped)
{
    const std::string inner = folder + "inner";
    std::filesystem::create_directories(inner);
    ASSERT_TRUE(MakePane());
    CZQExplorerMainWindow* window = pane->GetConfig().GetMainWindow();
    auto* box = dynamic_cast<CZQ_ComboBox*>(window->GetControlWindow("IDC_CBB_EXPPATH"));
    CWnd* back = window->GetControlWindow("IDC_BTN_EXPBROWSEPREV");
    CWnd* forward = window->GetControlWindow("IDC_BTN_EXPBROWSENEXT");
    ASSERT_TRUE(box && back && forward);
    const HWND field = FindWindowEx(box->m_hWnd, nullptr, "Edit", nullptr);
    ASSERT_TRUE(field);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    const auto boxText = [&] {
        CString text;
        box->GetWindowText(text);
        return std::string(text);
    };
    const auto shown = [&] { return AppendSchemeSeparator(list.GetCurrentPath().GetString()); };
    // A pick in the opened list, as the box reports it.
    const auto pick = [&](int item) {
        box->SetCurSel(item);
        window->SendMessage(WM_COMMAND, MAKEWPARAM(box->GetDlgCtrlID(), CBN_SELENDOK), LPARAM(box->m_hWnd));
    };
    const auto typeAnd = [&](const char* text, WPARAM key) {
        ::SetWindowText(field, text);
        MSG pressed{field, WM_KEYDOWN, key, 1, 0, {}};
        return CWnd::WalkPreTranslateTree(nullptr, &pressed);
    };
    const auto typeAndEnter = [&](const char* text) { return typeAnd(text, VK_RETURN); };

    pane->BrowseTo(folder);
    list.Navigate(("fs::" + inner + "/").c_str());
    EXPECT_EQ(boxText(), inner);
    EXPECT_TRUE(back->IsWindowEnabled());
    EXPECT_FALSE(forward->IsWindowEnabled());
    dynamic_cast<CZQ_UniButton*>(back)->Click();
    EXPECT_EQ(shown(), "fs::" + folder);
    EXPECT_EQ(boxText(), folder.substr(0, folder.size() - 1));
    EXPECT_TRUE(forward->IsWindowEnabled());
    dynamic_cast<CZQ_UniButton*>(forward)->Click();
    EXPECT_EQ(shown(), "fs::" + inner + "/");
    EXPECT_FALSE(forward->IsWindowEnabled());

    // The box lists the recent locations newest first, as the list's
    // entries read; a pick opens one.
    ASSERT_GE(box->CComboBox::GetCount(), 2);
    CString item;
    box->GetLBText(1, item);
    EXPECT_EQ(std::string(item), folder.substr(0, folder.size() - 1));
    pick(1);
    EXPECT_EQ(shown(), "fs::" + folder);

    // Typed: the root by its name, a plain path, and one that is not there,
    // which leaves the list where it is and the box showing that place.
    EXPECT_TRUE(typeAndEnter("Risorse del computer"));
    EXPECT_EQ(shown(), "fs::/");
    EXPECT_EQ(boxText(), "Risorse del computer");
    EXPECT_TRUE(typeAndEnter(inner.c_str()));
    EXPECT_EQ(shown(), "fs::" + inner + "/");
    EXPECT_TRUE(typeAndEnter((folder + "missing").c_str()));
    EXPECT_EQ(shown(), "fs::" + inner + "/");
    EXPECT_EQ(boxText(), inner);
    // Escape gives the typing up; the window stays.
    EXPECT_TRUE(typeAnd("/elsewhere", VK_ESCAPE));
    EXPECT_EQ(boxText(), inner);
    EXPECT_TRUE(Shows(window));
    // The root's name went into the recent locations and opens the root again.
    box->GetLBText(1, item);
    EXPECT_EQ(std::string(item), "Risorse del computer");
    pick(1);
    EXPECT_EQ(shown(), "fs::/");
}

TEST_F(ExplorerPane, TheEffectsAndMotionTabsOfferEachOfTheirPagesOnTheirToolBars)
{
    ASSERT_TRUE(MakePane());
    PumpWindowMessages();
    struct Case {
        int tab;
        const char* button;
        const char* caption;
        const char* page;
    };
    const std::vector<Case> cases{
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_COLOR_SUB_PAGE", "Colore", "IDC_DIALOG_SM_COLOR_SUB_PAGE"},
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_DECORATE_SUB_PAGE", "Decorazioni", "IDC_DIALOG_SM_DECORATE_SUB_PAGE"},
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_FUN", "Fun", "IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE"},
        {EXPLORER_TAB_LAST_SWITCHED, "IDC_BUTTON_SM_SIZEPOS_SUB_PAGE", "Altezza && Posizione",
         "IDC_DIALOG_SM_SIZEPOS_SUB_PAGE"},
        {EXPLORER_TAB_LAST_SWITCHED, "IDC_BUTTON_SM_3DDIST_SUB_PAGE", "Inclinare && Forma",
         "IDC_DIALOG_SM_3DDIST_SUB_PAGE"},
    };
    // The motion tab opens on its first page, not empty.
    pane->OnTabCommand(EXPLORER_TAB_LAST_SWITCHED);
    EXPECT_EQ(pane->GetShownSubPage(EXPLORER_TAB_LAST_SWITCHED), "IDC_DIALOG_SM_MOVE_SUB_PAGE");
    for (const Case& c : cases) {
        pane->OnTabCommand(c.tab);
        CZQ_UniButton* button = pane->GetToolBarButton(c.button);
        ASSERT_TRUE(button) << c.button;
        EXPECT_TRUE(Shows(button)) << c.button;
        button->Click();
        EXPECT_EQ(pane->GetShownSubPage(c.tab), c.page);
        EXPECT_EQ(button->GetCheck(), 1) << c.button;
        EXPECT_EQ(pane->GetTabConfig(c.tab)->GetActiveButton(), c.button);
        CString caption;
        button->GetWindowText(caption);
        EXPECT_STREQ(caption, c.caption);
        // The page leaves the column of the tool bar free; a wider one is
        // cut by its scroll view.
        CWnd* page = nullptr;
        for (CWnd* each : pane->GetSubWindows())
            if (Shows(each))
                page = each;
        ASSERT_TRUE(page) << c.page;
        CWnd* visible = dynamic_cast<ScrollViewCanvas*>(page->GetParent()) ? page->GetParent() : page;
        RECT pageRect{}, buttonRect{};
        visible->GetWindowRect(&pageRect);
        button->GetWindowRect(&buttonRect);
        EXPECT_LE(pageRect.right, buttonRect.left) << c.page;
        // The other tab's tool bar is hidden.
        const int other = c.tab == EXPLORER_TAB_EFFECTS ? EXPLORER_TAB_LAST_SWITCHED : EXPLORER_TAB_EFFECTS;
        EXPECT_FALSE(Shows(pane->GetTabConfig(other)->GetTabToolBar(other))) << c.button;
    }
    // A page an object's menu brings to the front lights its button alone.
    GetExplorerServices().OpenExplorerEffectSubPage(52603);
    EXPECT_EQ(pane->GetToolBarButton("IDC_BUTTON_SM_SHARPEN_SUB_PAGE")->GetCheck(), 1);
    EXPECT_EQ(pane->GetToolBarButton("IDC_BUTTON_SM_COLOR_SUB_PAGE")->GetCheck(), 0);
    for (CWnd* window : {pane->GetFileListWindow(), static_cast<CWnd*>(pane->GetUpButton())})
        EXPECT_FALSE(Shows(window));
}

TEST_F(ExplorerPane, EffectCommandTable)
{
    struct Case {
        unsigned command;
        int tab;
        const char* button;
    };
    for (const Case& c : {Case{52601, EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_BRIGHTNESS_SUB_PAGE"},
                          Case{52612, EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_3DDIST_SUB_PAGE"},
                          Case{52626, EXPLORER_TAB_EFFECTS, "IDC_BUTTON_COLLAGEN_FX"},
                          Case{52627, EXPLORER_TAB_FADES, "IDC_BUTTON_PLUGINS_STANDARD"},
                          Case{52639, EXPLORER_TAB_FADES, "IDC_BUTTON_WIDESCREEN"}}) {
        int tab = 0;
        const char* button = nullptr;
        ASSERT_TRUE(EffectCommandButton(c.command, &tab, &button)) << c.command;
        EXPECT_EQ(tab, c.tab) << c.command;
        EXPECT_STREQ(button, c.button) << c.command;
    }
    int tab = 0;
    const char* button = nullptr;
    EXPECT_FALSE(EffectCommandButton(52600, &tab, &button));
    EXPECT_FALSE(EffectCommandButton(52640, &tab, &button));
}

TEST_F(ExplorerPane, AFileIsNotShownWhileTheProgramStateForbidsIt)
{
    ASSERT_TRUE(MakePane());
    GetExplorerServices().ActivateExplorerTab(EXPLORER_TAB_EFFECTS);
    const uint32_t before = GetProgramStateWord();
    SetProgramStateWord(before | PROGRAM_STATE_NO_EXPLORER_SHOW);
    GetExplorerServices().ShowFileInExplorer((folder + "b.png").c_str());
    SetProgramStateWord(before);
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_EFFECTS);
    std::vector<std::string> clipped;
    bool move = false;
    EXPECT_FALSE(ReadClipboardFiles(&clipped, &move) && !clipped.empty()) << "nothing put on the clipboard";
    // The other bits of the word leave the explorer free.
    SetProgramStateWord(~PROGRAM_STATE_NO_EXPLORER_SHOW);
    GetExplorerServices().ShowFileInExplorer((folder + "b.png").c_str());
    SetProgramStateWord(before);
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_FIRST);
}

TEST_F(ExplorerPane, TheFilesTabShowsAFileFolderAndAnswersItsSelection)
{
    ASSERT_TRUE(MakePane());
    GetExplorerServices().ActivateExplorerTab(EXPLORER_TAB_EFFECTS);
    GetExplorerServices().ShowFileInExplorer((folder + "b.png").c_str());
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_FIRST) << "the files tab comes to the front";
    std::vector<std::string> clipped;
    bool move = true;
    ASSERT_TRUE(ReadClipboardFiles(&clipped, &move));
    EXPECT_EQ(clipped, std::vector<std::string>{folder + "b.png"}) << "on the clipboard to be pasted";
    EXPECT_FALSE(move);
    CZQExplorerZqtlcFileList* list = pane->GetFileList();
    EXPECT_STREQ(list->GetCurrentPath(), ("fs::" + folder).c_str());
    EXPECT_TRUE(SelectedFiles().empty());
    list->SelectAll(true);
    EXPECT_EQ(SelectedFiles(), (std::vector<std::string>{folder + "a.avi", folder + "b.png"}));
    EXPECT_FALSE(GetExplorerServices().IsExplorerInDvdMode());
    // Mode 1 with no folder browses nowhere.
    GetExplorerServices().ActivateExplorerTab(EXPLORER_TAB_EFFECTS);
    GetExplorerServices().ShowExplorerFolder(1, "");
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_EFFECTS);
    EXPECT_STREQ(list->GetCurrentPath(), ("fs::" + folder).c_str());
    GetExplorerServices().ShowExplorerFolder(0, nullptr);
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_FIRST);
    // The document's folder commands (mode 3): the active list opens the
    // folder, and the tab stays.
    const std::string effects = (temp.Path() / "fx").string() + "/";
    MakeEntries(effects, {"VideoMixFX/"});
    GetExplorerServices().ShowExplorerFolder(3, (effects + "VideoMixFX").c_str());
    EXPECT_EQ(AppendSchemeSeparator(list->GetCurrentPath().GetString()),
              AppendSchemeSeparator("fs::" + effects + "VideoMixFX"));
    EXPECT_EQ(pane->GetCurrentTab(), EXPLORER_TAB_FIRST);
}

TEST_F(ExplorerPane, TheDetailsColumnsCarryTheProgramsOwnTitles)
{
    ASSERT_TRUE(MakePane());
    CZQ_ZQTLCView* view = pane->GetFileList()->GetView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetColumnOrder(), "0,4,2,5,6");
    EXPECT_EQ(view->GetColumnWidths(), "0,200,50,100,200");
    // The header shows them, the hidden sort key without a title.
    std::vector<std::string> shown;
    for (int i = 0; i < view->GetColumnCount(); ++i) {
        char text[64] = {};
        HDITEM item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        view->GetColumn(i, &item);
        shown.emplace_back(text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"", "Nome", "Tipo", "Dimensioni", "Modificato"}));
    pane->BrowseTo(folder);
    pane->GetFileList()->SetViewMode(DetailsMode);
    PumpWindowMessages();
    SaveWindowScreenshot(pane->m_hWnd, "explorer-details-columns");
}

TEST_F(ExplorerPane, ExplorerCommandsSetTheLookReadAgainAndGoUp)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList* list = pane->GetFileList();
    ExplorerServices& services = GetExplorerServices();
    for (const auto& [command, mode] :
         std::vector<std::pair<int, int>>{{2, IconsMode}, {0, ListMode}, {1, DetailsMode}}) {
        services.ExecuteExplorerCommand(command);
        EXPECT_EQ(list->GetViewMode(), mode) << command;
    }
    for (int nothing : {3, 13, 17, 25, -1})
        services.ExecuteExplorerCommand(nothing);
    EXPECT_EQ(list->GetViewMode(), DetailsMode);
    EXPECT_STREQ(list->GetCurrentPath(), ("fs::" + folder).c_str());
    // 14 reads the folder again.
    std::ofstream(folder + "c.avi") << "x";
    EXPECT_EQ(list->GetCount(), 2);
    services.ExecuteExplorerCommand(14);
    EXPECT_EQ(list->GetCount(), 3);
    // 15 goes up only while the files tab shows.
    services.ActivateExplorerTab(EXPLORER_TAB_EFFECTS);
    services.ExecuteExplorerCommand(15);
    EXPECT_STREQ(list->GetCurrentPath(), ("fs::" + folder).c_str());
    services.ActivateExplorerTab(EXPLORER_TAB_FIRST);
    services.ExecuteExplorerCommand(15);
    const std::string parent = "fs::" + temp.Path().string();
    EXPECT_EQ(std::string(list->GetCurrentPath()).substr(0, parent.size()), parent);
    EXPECT_EQ(std::string(list->GetCurrentPath()).find("media"), std::string::npos) << list->GetCurrentPath();
}

// The names a list shows, in its order.
std::vector<std::string> ShownNames(CZQExplorerZqtlcFileList& list)
{
    std::vector<std::string> names;
    for (CZQ_ZQTLCViewItem* item = list.GetItemAt(0); item; item = list.GetNextItem(item))
        if (CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item))
            names.emplace_back(entry->GetFileName().GetString());
    std::sort(names.begin(), names.end());
    return names;
}

void MakeEntries(const std::string& folder, const std::vector<std::string>& names)
{
    std::filesystem::create_directories(folder);
    for (const std::string& name : names) {
        if (name.back() == '/')
            std::filesystem::create_directories(folder + name);
        else
            std::ofstream(folder + name) << "x";
    }
}

// Hidden entries show only while the user's settings show hidden files.
TEST_F(ExplorerPane, HiddenEntriesShowWhenTheSettingsShowHiddenFiles)
{
    MakeEntries(folder, {".hidden/", ".d.avi"});
    ASSERT_TRUE(MakePane());
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    const auto showHidden = [](DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER,
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, "Hidden", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    };
    using Names = std::vector<std::string>;
    for (const auto& [value, shown] : {std::pair{DWORD(2), Names{"a.avi", "b.png"}},
                                       std::pair{DWORD(1), Names{".d.avi", ".hidden", "a.avi", "b.png"}}}) {
        showHidden(value);
        pane->BrowseTo(folder);
        EXPECT_EQ(ShownNames(list), shown) << "Hidden=" << value;
    }
}

TEST_F(ExplorerPane, EachFolderShowsItsOwnKindsOfFile)
{
    const SaveSampleBaseInfo saved = SaveSampleBase;
    const std::string content = (temp.Path() / "content").string() + "/";
    const std::string effects = content + "AudioFX/", slides = content + "Slides/", titles = content + "Titles/";
    strcpy(SaveSampleBase.AFXDirectory, effects.c_str());
    strcpy(SaveSampleBase.SlideDirectory, slides.c_str());
    strcpy(SaveSampleBase.TitleDirectory, titles.c_str());
    MakeEntries(folder,
                {"c.MVM", "ZQFileRelatedCache.ZQC2", "notes.xyz", "take.TAK", "sub/", "Icons/", ".hidden/", ".d.avi"});
    MakeEntries(effects, {"x.AFX", "x.wav", "y.tak", "Icons2/", "icons/", "Preview/", "Other/"});
    MakeEntries(slides, {"s.vfx", "s.png", "Texture_wood/", "Bild im Bild/"});
    MakeEntries(slides + "Bild im Bild/", {"p.cfx", "p.vfx", "Texture_wood/", "Preview/"});
    MakeEntries(titles, {"a.tpt", "b.ttl", "c.tak", "d.png", "Icons/", "More/"});
    MakeEntries(titles + "Icons/", {"e.tpt"});
    ASSERT_TRUE(MakePane());
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    using Names = std::vector<std::string>;
    const std::vector<std::pair<std::string, Names>> cases{
        // Folders and what the program imports; caches, foreign and hidden files stay out.
        {folder, {"Icons", "a.avi", "b.png", "c.MVM", "sub", "take.TAK"}},
        {effects, {"Other", "x.AFX", "y.tak"}},
        {slides, {"Bild im Bild", "s.vfx"}},
        {slides + "Bild im Bild/", {"Texture_wood", "p.cfx"}},
        // Folders and title files alone, and nothing in the icon folders.
        {titles, {"More", "a.tpt"}},
        {titles + "Icons/", {}},
    };
    for (const auto& [where, shown] : cases) {
        pane->BrowseTo(where);
        EXPECT_EQ(ShownNames(list), shown) << where;
    }
    // A folder read again keeps its filter.
    pane->BrowseTo(effects);
    MakeEntries(effects, {"z.afx", "z.mp3"});
    GetExplorerServices().ExecuteExplorerCommand(14);
    EXPECT_EQ(ShownNames(list), (Names{"Other", "x.AFX", "y.tak", "z.afx"}));
    // So does one the folder watch refreshes in place.
    MakeEntries(effects, {"w.afx", "w.mp3"});
    pane->GetConfig().RefreshList(&list, nullptr);
    EXPECT_EQ(ShownNames(list), (Names{"Other", "w.afx", "x.AFX", "y.tak", "z.afx"}));
    SaveSampleBase = saved;
}

// The folders get their filters after the lists showed their first
// locations: those are read again with them.
TEST_F(ExplorerPane, AListShownBeforeTheFoldersGotTheirFiltersIsReadAgainWithThem)
{
    const SaveSampleBaseInfo saved = SaveSampleBase;
    const std::string effects = (temp.Path() / "AudioFX").string() + "/";
    MakeEntries(effects, {"x.AFX", "x.avi"});
    ASSERT_TRUE(MakePane());
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    pane->BrowseTo(effects);
    const std::vector<std::string> before = ShownNames(list);
    EXPECT_NE(std::find(before.begin(), before.end(), "x.avi"), before.end());
    strcpy(SaveSampleBase.AFXDirectory, effects.c_str());
    pane->GetConfig().InitExplorerContent();
    EXPECT_EQ(ShownNames(list), std::vector<std::string>{"x.AFX"});
    SaveSampleBase = saved;
}

// A QOWA file whose first header chunk is the given one.
void WriteProjectHeader(const std::string& path, FOURCC id)
{
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(file, nullptr);
    MMCKINFO form{}, header{};
    form.fccType = mmioFOURCC('Q', 'O', 'W', 'A');
    ASSERT_EQ(mmioCreateChunk(file, &form, MMIO_CREATERIFF), 0u);
    header.ckid = id;
    ASSERT_EQ(mmioCreateChunk(file, &header, 0), 0u);
    const char bytes[16] = {};
    EXPECT_EQ(mmioWrite(file, bytes, sizeof bytes), LONG(sizeof bytes));
    EXPECT_EQ(mmioAscend(file, &header, 0), 0u);
    EXPECT_EQ(mmioAscend(file, &form, 0), 0u);
    mmioClose(file, 0);
}

TEST_F(ExplorerPane, WavesOfSampleProjectsAndLinksToFilesStayOut)
{
    // song.wav has its sample project beside it; take.wav a file of that
    // name that is no sample project; lone.wav none.
    MakeEntries(folder, {"lone.wav", "song.wav", "take.wav", "take.HDP", "sub/"});
    WriteProjectHeader(folder + "song.HDP", mmioFOURCC('S', 'H', 'D', 'P'));
    // Links: to a file, to a folder, to a file and a folder that went.
    std::filesystem::create_directory(folder + "moved");
    const std::pair<const char*, std::string> links[] = {{"clip.lnk", folder + "a.avi"},
                                                         {"place.LNK", folder + "sub"},
                                                         {"gone.lnk", folder + "gone.avi"},
                                                         {"moved.lnk", folder + "moved"}};
    for (const auto& [name, target] : links) {
        ShortcutDesc desc;
        desc.linkFile = folder + name;
        desc.target = target;
        ASSERT_TRUE(CShortcut().Create(desc)) << name;
    }
    EXPECT_TRUE(IsWaveOfSampleProject(folder, "song.wav"));
    EXPECT_FALSE(IsWaveOfSampleProject(folder, "take.wav"));
    EXPECT_FALSE(IsWaveOfSampleProject(folder, "lone.wav"));
    // A link to a folder opens it, on a double click as on Enter.
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    const auto linkItem = [&] {
        for (CZQ_ZQTLCViewItem* item = list.GetItemAt(0); item; item = list.GetNextItem(item))
            if (CZQExplorerZqtlcFileList::GetItemFileEntry(item)->GetFileName() == "place.LNK")
                return item;
        return static_cast<CZQ_ZQTLCViewItem*>(nullptr);
    };
    ASSERT_TRUE(linkItem());
    pane->GetConfig().OnListItemDoubleClicked(linkItem(), "");
    EXPECT_STREQ(list.GetCurrentPath(), ("fs::" + folder + "sub/").c_str());
    pane->BrowseTo(folder);
    list.SetViewMode(DetailsMode);
    list.SelectItem(linkItem(), true, false);
    list.GetView()->GetControl()->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_STREQ(list.GetCurrentPath(), ("fs::" + folder + "sub/").c_str());
    std::string target = "kept";
    EXPECT_FALSE(CExplorerConfigEasy::GetFolderLinkTarget(nullptr, &target));
    EXPECT_FALSE(CExplorerConfigEasy::GetFolderLinkTarget(CZQExplorerZqtlcFileList::GetItemFileEntry(list.GetItemAt(0)),
                                                          &target));
    EXPECT_EQ(target, "kept");
    // Only a link to a folder that is there names a folder.
    std::filesystem::remove(folder + "moved");
    pane->BrowseTo(folder);
    const auto entryNamed = [&](const char* name) {
        for (CZQ_ZQTLCViewItem* item = list.GetItemAt(0); item; item = list.GetNextItem(item))
            if (CZQExplorerZqtlcFileList::GetItemFileEntry(item)->GetFileName() == name)
                return CZQExplorerZqtlcFileList::GetItemFileEntry(item);
        return static_cast<CZQExplorerFileEntry*>(nullptr);
    };
    ASSERT_TRUE(entryNamed("moved.lnk"));
    EXPECT_FALSE(CExplorerConfigEasy::GetFolderLinkTarget(entryNamed("moved.lnk"), &target));
    EXPECT_FALSE(CExplorerConfigEasy::GetFolderLinkTarget(entryNamed("gone.lnk"), &target));
    EXPECT_EQ(target, "kept");
    EXPECT_TRUE(CExplorerConfigEasy::GetFolderLinkTarget(entryNamed("place.LNK"), nullptr));
    EXPECT_TRUE(CExplorerConfigEasy::GetFolderLinkTarget(entryNamed("place.LNK"), &target));
    EXPECT_EQ(target, folder + "sub");
    EXPECT_TRUE(CExplorerConfigEasy::IsFileLink(folder, "clip.lnk"));
    EXPECT_FALSE(CExplorerConfigEasy::IsFileLink(folder, "place.LNK"));
    EXPECT_FALSE(CExplorerConfigEasy::IsFileLink(folder, "gone.lnk"));
    // A symbolic link to a file is an entry like any other.
    std::filesystem::create_symlink(folder + "a.avi", folder + "alias.avi");
    EXPECT_FALSE(CExplorerConfigEasy::IsFileLink(folder, "alias.avi"));
    pane->BrowseTo(folder);
    const std::vector<std::string> shown = ShownNames(list);
    for (const char* name : {"lone.wav", "take.wav", "place.LNK", "gone.lnk", "moved.lnk", "alias.avi", "a.avi"})
        EXPECT_NE(std::ranges::find(shown, name), shown.end()) << name;
    for (const char* name : {"song.wav", "clip.lnk"})
        EXPECT_EQ(std::ranges::find(shown, name), shown.end()) << name;
}

TEST_F(ExplorerPane, TheListFollowsTheChangesMadeInItsFolder)
{
    std::unique_ptr<CZQTimerObject> timers{CZQTimerObject::GetInstance() ? nullptr : new CZQTimerObject};
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(temp.Path().string() + "/");
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    const auto tick = [&] { pane->GetConfig().OnTimerElapsed(0, 1.0); };
    MakeEntries(folder, {"c.avi", "notes.xyz"});
    std::filesystem::remove(folder + "a.avi");
    tick();
    tick();
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"b.png", "c.avi"}));
    // While the pane shows no file system a change reads nothing.
    pane->GetConfig().SetCurrentPathKind(DatabasePath);
    MakeEntries(folder, {"d.avi"});
    tick();
    tick();
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"b.png", "c.avi"}));
    EXPECT_EQ(pane->GetConfig().GetCurrentFolder(), "fs::" + folder);
}

TEST_F(ExplorerPane, ARecordThatShowsAllFilesShowsEveryFileAndFolderEverywhere)
{
    const SaveSampleBaseInfo saved = SaveSampleBase;
    const std::string effects = (temp.Path() / "AudioFX").string() + "/";
    strcpy(SaveSampleBase.AFXDirectory, effects.c_str());
    MakeEntries(folder, {"ZQFileRelatedCache.ZQC2", ".hidden/"});
    MakeEntries(effects, {"x.afx", "x.wav", "Icons/"});
    ExplorerViewStates()[0].showAllFiles = true;
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    EXPECT_EQ(ShownNames(*pane->GetFileList()),
              (std::vector<std::string>{".hidden", "ZQFileRelatedCache.ZQC2", "a.avi", "b.png"}));
    pane->BrowseTo(effects);
    EXPECT_EQ(ShownNames(*pane->GetFileList()), (std::vector<std::string>{"Icons", "x.afx", "x.wav"}));
    SaveSampleBase = saved;
}

TEST_F(ExplorerPane, TheImportableExtensionsAreTheProjectsAndThoseOfTheModulesOffered)
{
    const std::vector<std::string> before = BuildImportableExtensionList();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.front(), ".MVM");
    auto* controller = static_cast<CFileImportController*>(GetImportController());
    static constexpr GUID kOffered = {0x7E57F11E, 0x0074, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
    static constexpr GUID kHidden = {0x7E57F11E, 0x0074, 0x4000, {1, 2, 3, 4, 5, 6, 7, 9}};
    static constexpr GUID kShort = {0x7E57F11E, 0x0074, 0x4000, {1, 2, 3, 4, 5, 6, 7, 10}};
    ASSERT_TRUE(controller->AddModule(
        new CImportModule({"Offered", kOffered, IPI_CAP_HANDLED_LIST, nullptr, "avi|mpg||wmv"}, 0), nullptr));
    ASSERT_TRUE(controller->AddModule(
        new CImportModule({"Hidden", kHidden, IPI_CAP_HANDLED_LIST | IPI_CAP_NO_FILTER, nullptr, "zzz"}, 0), nullptr));
    ASSERT_TRUE(
        controller->AddModule(new CImportModule({"Short", kShort, IPI_CAP_HANDLED_LIST, nullptr, "q"}, 0), nullptr));
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), {".avi", ".mpg", ".wmv"});
    EXPECT_EQ(BuildImportableExtensionList(), expected);
    // Without the controller only the project's own.
    DestroyImportController();
    EXPECT_EQ(BuildImportableExtensionList(), std::vector<std::string>{".MVM"});
}

TEST_F(ExplorerPane, ContentFoldersOpenInTheirOwnLookAndKeepTheUsersChoiceApart)
{
    const SaveSampleBaseInfo saved = SaveSampleBase;
    const std::string effects = (temp.Path() / "AudioFX").string() + "/", slides = (temp.Path() / "Slides").string();
    strcpy(SaveSampleBase.AFXDirectory, effects.c_str());
    // A setting without its final slash names the same folder.
    strcpy(SaveSampleBase.SlideDirectory, slides.c_str());
    MakeEntries(effects, {"x.afx", "sub/"});
    MakeEntries(slides + "/", {"s.vfx"});
    for (ExplorerViewState& record : ExplorerViewStates()) {
        record.directoryViews = {{"View for AFX Directory", IconsMode}};
        record.defaultView = ListMode;
    }
    ASSERT_TRUE(MakePane());
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    ExplorerViewState& record = *pane->GetConfig().GetViewState();
    const auto lookAt = [&](const std::string& where) {
        pane->BrowseTo(where);
        return list.GetViewMode();
    };
    EXPECT_EQ(lookAt(folder), ListMode);
    // The drives and the home folder show details, the folders in them their own look.
    const std::string home = GetSpecialFolderPath(CSIDL_PROFILE);
    MakeEntries(home, {"Clips/"});
    EXPECT_EQ(lookAt("fs::"), DetailsMode);
    EXPECT_EQ(lookAt(home), DetailsMode);
    EXPECT_EQ(lookAt(home + "Clips/"), ListMode);
    EXPECT_EQ(lookAt(effects), IconsMode);
    EXPECT_EQ(lookAt(effects + "sub/"), IconsMode) << "a content folder's sub-folder looks like it";
    EXPECT_EQ(record.directoryViews.at("View for Slides Directory"), 0) << "an absent key is added";
    EXPECT_EQ(lookAt(slides + "/"), ListMode) << "a folder without a look of its own takes the default";
    // Chosen in a content folder, the look is that folder's; elsewhere the default.
    lookAt(effects);
    GetExplorerServices().ExecuteExplorerCommand(1);
    EXPECT_EQ(record.directoryViews.at("View for AFX Directory"), DetailsMode);
    EXPECT_EQ(record.defaultView, ListMode);
    EXPECT_EQ(lookAt(folder), ListMode);
    GetExplorerServices().ExecuteExplorerCommand(2);
    EXPECT_EQ(record.defaultView, IconsMode);
    EXPECT_EQ(lookAt(effects), DetailsMode);
    EXPECT_EQ(lookAt(temp.Path().string() + "/"), IconsMode);
    // The database's categories have fixed looks.
    for (const auto& [category, look] : {std::pair{"Foto", IconsMode},
                                         {"Video", IconsMode},
                                         {"Musica", DetailsMode},
                                         {"Fotoalbum", DetailsMode},
                                         {"Playlist", DetailsMode}})
        EXPECT_EQ(pane->GetConfig().SelectViewForPath(std::string("db::\n") + category), look) << category;
    SaveSampleBase = saved;
}

std::vector<std::string>& StatusTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

TEST_F(ExplorerPane, TheEntryUnderTheMouseShowsItsPathInTheStatusLine)
{
    // A folder too long for the status line to show whole.
    folder += std::string(80, 'm') + "/";
    MakeEntries(folder, {"a.avi", "b.png"});
    StatusTexts().clear();
    GetMainFrameServices().SetStatusText = [](const char* text) { StatusTexts().emplace_back(text); };
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    list.SetViewMode(DetailsMode);
    CWnd* control = list.GetView()->GetControl();
    // The client point of each entry, and one below them.
    std::vector<POINT> at;
    for (int y = 0; y < 200 && at.size() < 2; ++y)
        if (CZQ_ZQTLCViewItem* item = list.HitTestItem(20, y); item && item == list.GetItemAt(int(at.size())))
            at.push_back(POINT{20, y});
    ASSERT_EQ(at.size(), 2u);
    at.push_back(POINT{20, 300});
    const auto moveTo = [&](POINT client, bool dragging = false) {
        control->ClientToScreen(&client);
        pane->GetConfig().OnListMouseMove(&list, &client, dragging);
    };
    moveTo(at[0]);
    moveTo(at[0]);
    moveTo(at[1], true);
    moveTo(at[1]);
    moveTo(at[2]);
    moveTo(at[2]);
    ASSERT_EQ(StatusTexts().size(), 3u) << "once per entry, once when the mouse leaves them";
    for (int i : {0, 1}) {
        const std::string& text = StatusTexts()[size_t(i)];
        EXPECT_LE(text.size(), 70u) << text;
        EXPECT_NE(text.find("..."), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.rfind('/')), i == 0 ? "/a.avi" : "/b.png");
    }
    EXPECT_EQ(StatusTexts()[2], "");
    GetMainFrameServices().SetStatusText = nullptr;
}

// How many pixels of the window on the composed screen lie near the colour
// (ffmpeg's colours pass through its own colour space on the way).
int PixelsNear(const RECT& r, COLORREF colour)
{
    const auto near = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) < 8 && std::abs(GetGValue(a) - GetGValue(b)) < 8 &&
               std::abs(GetBValue(a) - GetBValue(b)) < 8;
    };
    const ScreenImage& screen = ComposeScreen();
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += near(screen.ColorAt(x, y), colour);
    return count;
}

int PixelsNear(HWND window, COLORREF colour)
{
    RECT r{};
    GetWindowRect(window, &r);
    return PixelsNear(r, colour);
}

TEST_F(ExplorerPane, EntriesShowTheIconOfTheirKindInEveryLook)
{
    MakeEntries(folder, {"sub/", "c.MVM"});
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    // The badges of the skin's icons: video, picture, folder and project.
    const COLORREF video = RGB(40, 90, 200), picture = RGB(230, 140, 30), folderColour = RGB(240, 200, 80),
                   project = RGB(140, 60, 170);
    for (int look : {ListMode, DetailsMode, IconsMode}) {
        list.SetViewMode(look);
        list.GetView()->GetControl()->RedrawWindow();
        PumpWindowMessages();
        for (COLORREF colour : {video, picture, folderColour, project})
            EXPECT_GT(PixelsNear(pane->GetFileListWindow()->m_hWnd, colour), 0) << look << " " << std::hex << colour;
    }
    // Large icons are larger.
    const int large = PixelsNear(pane->GetFileListWindow()->m_hWnd, video);
    list.SetViewMode(ListMode);
    list.GetView()->GetControl()->RedrawWindow();
    PumpWindowMessages();
    EXPECT_GT(large, 4 * PixelsNear(pane->GetFileListWindow()->m_hWnd, video));
}

// The online button has no caption: its picture, a globe in the light
// design's text colour, stands on its face; both online buttons stand in
// the row of the tabs.
// The layout's rule keeps the strip across the pane's top: the online
// buttons' pictures show at the right end of the pane at every width.
TEST_F(ExplorerPane, TheStripSpansThePanesTopByItsLayoutRuleAtEveryWidth)
{
    ASSERT_TRUE(MakePane());
    SetWindowPos(parent, nullptr, 0, 20, 1100, 400, SWP_NOZORDER);
    const COLORREF picture = RGB(30, 36, 46);
    for (int width : {1000, 760, 900}) {
        pane->MoveWindow(0, 0, width, 400);
        RECT strip{};
        pane->GetTabStrip()->GetWindowRect(&strip);
        pane->ScreenToClient(&strip);
        EXPECT_EQ(strip.left, 0) << width;
        EXPECT_EQ(strip.top, 0) << width;
        EXPECT_EQ(strip.right, width) << width;
        EXPECT_EQ(strip.bottom, EXPLORER_TAB_BAR_HEIGHT) << width;
        pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpWindowMessages();
        RECT area{};
        pane->GetWindowRect(&area);
        const RECT rightEnd{area.right - 135, area.top, area.right, area.top + EXPLORER_TAB_BAR_HEIGHT};
        const RECT beyond{area.right, area.top, area.right + 100, area.top + EXPLORER_TAB_BAR_HEIGHT};
        EXPECT_GE(PixelsNear(rightEnd, picture), 10) << width;
        EXPECT_EQ(PixelsNear(beyond, picture), 0) << width;
    }
}

// The pane's ground is its skinned dialog's background, of the template its
// layout names: it shows where no tab's window covers the pane.
TEST_F(ExplorerPane, ThePanesGroundIsTheBackgroundOfItsLayoutsTemplate)
{
    const COLORREF ground = RGB(20, 140, 60);
    const tev::test::TempDir templates;
    const std::string file = (templates.Path() / "ground.ini").string();
    tev::test::WriteFileText(file,
                             "[Dialog.Ground]\ncontrolClass=CZQ_BeautyDialog\noptions=ZQBDLG_OPT_INIT\n"
                             "flags=ZQBDLG_FLG_CUSTOMBKGND|ZQBDLG_FLG_SOLIDERASEBKGND\nbackgroundColor=20,140,60\n");
    const PaneLayoutOverlay overlay(PaneLayoutOverlay::Control("IDC_TOPTOOLBAR", "0,0,724,24"),
                                    "template=Dialog.Ground\ncontrolTemplateFile=" + file + "\n");
    ASSERT_TRUE(MakePane());
    ASSERT_TRUE(pane->GetTabRecords().empty());
    SetWindowPos(parent, nullptr, 0, 20, 1100, 420, SWP_NOZORDER);
    pane->MoveWindow(0, 0, 600, 300);
    pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpWindowMessages();
    RECT area{};
    pane->GetWindowRect(&area);
    const RECT below{area.left, area.top + EXPLORER_TAB_BAR_HEIGHT, area.right, area.bottom};
    EXPECT_EQ(PixelsNear(below, ground), (below.right - below.left) * (below.bottom - below.top));
}

// Each tab's window is placed by its file-manager rule of the layout: below
// the strip to the pane's right and bottom edges at every width, so that the
// pane's own ground fills no band at its right end.
TEST_F(ExplorerPane, TheTabsWindowsFillThePaneBelowTheStripByTheirLayoutRules)
{
    ASSERT_TRUE(MakePane());
    SetWindowPos(parent, nullptr, 0, 20, 1100, 420, SWP_NOZORDER);
    const COLORREF ground = GetSysColor(COLOR_BTNFACE);
    for (unsigned position = 0; position < pane->GetTabRecords().size(); ++position) {
        pane->ActivateTab(position);
        CWnd* window = pane->GetExplorerWindow();
        ASSERT_TRUE(window) << position;
        int rule = 0;
        EXPECT_TRUE(pane->CZQ_BeautyDialogDesigner::GetLayoutManager()->FindRule(window, nullptr, &rule)) << position;
        for (int width : {1000, 760, 900}) {
            pane->MoveWindow(0, 0, width, 400);
            RECT placed{};
            window->GetWindowRect(&placed);
            pane->ScreenToClient(&placed);
            EXPECT_EQ(placed, (RECT{0, EXPLORER_TAB_BAR_HEIGHT, width, 400})) << position << " " << width;
            pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            PumpWindowMessages();
            RECT area{};
            pane->GetWindowRect(&area);
            const RECT band{area.right - 100, area.top + EXPLORER_TAB_BAR_HEIGHT, area.right, area.bottom};
            // The right end of the window's tool-bar column, not the ground.
            EXPECT_LT(PixelsNear(band, ground), 100 * (area.bottom - band.top) / 2) << position << " " << width;
        }
    }
}

TEST_F(ExplorerPane, TheCaptionlessOnlineButtonShowsItsPictureInTheTabsRow)
{
    ASSERT_TRUE(MakePane());
    // As wide as the strip's layout, so that the online buttons clear the
    // tabs, and below the screen's top edge.
    SetWindowPos(parent, nullptr, 0, 20, 760, 400, SWP_NOZORDER);
    pane->MoveWindow(0, 0, 760, 400);
    CZQ_UniButton* online = pane->GetTabButton(EXPLORER_TAB_LAST - 1);
    ASSERT_TRUE(online);
    online->RedrawWindow();
    PumpWindowMessages();
    EXPECT_GE(PixelsNear(online->m_hWnd, RGB(30, 36, 46)), 10);
    const auto top = [](CWnd* window) {
        RECT r{};
        window->GetWindowRect(&r);
        return r.top;
    };
    for (int tab : {EXPLORER_TAB_LAST - 1, EXPLORER_TAB_LAST})
        EXPECT_EQ(top(pane->GetTabButton(tab)), top(pane->GetTabButton(EXPLORER_TAB_FIRST))) << tab;
}

TEST(ExplorerMediaKind, IconsOfKindsAndOfWhatAnEntryIs)
{
    const std::pair<int, int> kinds[] = {{-1, -1},  {0, 29},   {42, 30},  {129, 40}, {149, 31}, {236, 10},
                                         {240, 36}, {264, 34}, {296, 37}, {348, 9},  {388, 0},  {100001, 48}};
    for (const auto& [kind, icon] : kinds)
        EXPECT_EQ(GetKindIcon(kind), icon) << kind;
    const auto entry = [](const char* name, int32_t kind) {
        WIN32_FIND_DATA data{};
        strcpy(data.cFileName, name);
        data.dwFileAttributes = kind == Folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
        auto made = std::make_unique<CZQExplorerFileEntry>();
        made->Set("/v/", data, kind);
        return made;
    };
    const std::tuple<const char*, int32_t, int> entries[] = {
        {"clip.avi", File, 30},  {"run.EXE", File, 19},      {"setup.exe", File, 19},  {"go.Bat", File, 19},
        {"notes.txt", File, 10}, {"page.HTML", File, 10},    {"data.qqz7", File, 26},  {"README", File, 26},
        {"Video", Folder, 7},    {"cd", CdDrive, 1},         {"net", NetworkDrive, 5}, {"usb", RemovableDrive, 2},
        {"disk", FixedDrive, 3}, {"computer", Computer, 12},
    };
    for (const auto& [name, kind, icon] : entries)
        EXPECT_EQ(GetEntryIcon(*entry(name, kind)), icon) << name;
    // A file its owner may run is a program whatever its name.
    tev::test::TempDir temp;
    for (const char* name : {"tool", "tool.txt"}) {
        std::ofstream(temp / name) << "#!/bin/sh\n";
        std::filesystem::permissions(temp / name, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        WIN32_FIND_DATA data{};
        strcpy(data.cFileName, name);
        CZQExplorerFileEntry file;
        file.Set((temp.Path().string() + "/").c_str(), data, File);
        EXPECT_EQ(GetEntryIcon(file), 19) << name;
    }
    // A RAM disk is listed among the fixed drives and shows its own icon.
    std::filesystem::create_directory(temp.Path() / "ram");
    const std::string ram = (temp.Path() / "ram").string();
    SetDriveRoot('R', ram.c_str(), DRIVE_RAMDISK);
    const std::vector<DriveRoot> drives = ListDriveRoots();
    const auto listed = std::find_if(drives.begin(), drives.end(), [&](const DriveRoot& d) { return d.root == ram; });
    ASSERT_NE(listed, drives.end());
    EXPECT_EQ(listed->kind, FixedDrive);
    WIN32_FIND_DATA data{};
    strcpy(data.cFileName, "ram");
    CZQExplorerFileEntry disk;
    disk.Set((temp.Path().string() + "/").c_str(), data, FixedDrive);
    EXPECT_EQ(GetEntryIcon(disk), 4);
    SetDriveRoot('R', nullptr);
}

TEST_F(ExplorerPane, AFileWithAStyleEffectOfItsTitleShowsTheCompanionsIcon)
{
    MakeEntries(folder, {"song.wav", "song.CFX", "take.wav", "look.cfx", "look.vis"});
    const auto icon = [&](const char* name) {
        WIN32_FIND_DATA data{};
        strcpy(data.cFileName, name);
        CZQExplorerFileEntry entry;
        entry.Set(folder.c_str(), data, File);
        return GetEntryIcon(entry);
    };
    EXPECT_EQ(icon("song.wav"), 46);
    EXPECT_EQ(icon("take.wav"), 29);
    EXPECT_EQ(icon("look.vis"), 46);
    EXPECT_EQ(icon("look.cfx"), 45) << "not its own companion";
    EXPECT_EQ(icon("a.avi"), 30);
}

TEST_F(ExplorerPane, VideosShowAFrameInTheLargeIconLook)
{
    InstallImportServices();
    ClearImportFileInfoCache();
    // A 16:9 clip of one colour: its frame lies 48 x 27 in the thumbnail.
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=0x10d0d0:s=160x90:d=1",
                                     "-c:v", "mpeg4", "-q:v", "2", folder + "clip.mp4"})
                  .exitCode,
              0);
    // A camcorder's clip is no video kind: the module that reads it draws it.
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=0xd01010:s=160x90:d=1",
                                     "-c:v", "mpeg2video", "-q:v", "2", "-f", "vob", folder + "cam.MOD"})
                  .exitCode,
              0);
    ASSERT_EQ(GetMediaKind(folder + "cam.MOD"), 388);
    CBitmap* drawn = MakeThumbnail(folder + "cam.MOD", nullptr);
    ASSERT_TRUE(drawn);
    BITMAP facts{};
    ASSERT_TRUE(drawn->GetBitmap(&facts));
    EXPECT_EQ(facts.bmWidth, 48);
    delete drawn;
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    list.SetViewMode(IconsMode);
    list.GetView()->GetControl()->RedrawWindow();
    PumpWindowMessages();
    const int frame = PixelsNear(pane->GetFileListWindow()->m_hWnd, RGB(0x10, 0xd0, 0xd0));
    EXPECT_GT(frame, 48 * 27 * 9 / 10);
    EXPECT_LE(frame, 48 * 27);
    RemoveImportServices();
}

// A video's sample project and peaks are its companions only while it has
// sound; its description is one either way.
TEST_F(ExplorerPane, AVideosSampleFilesAreItsCompanionsOnlyWhenItHasSound)
{
    InstallImportServices();
    ClearImportFileInfoCache();
    const auto make = [&](const std::string& name, bool sound) {
        std::vector<std::string> command{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=red:s=64x48:d=1"};
        if (sound)
            command.insert(command.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=1"});
        command.insert(command.end(), {"-c:v", "mpeg4", "-shortest", folder + name});
        ASSERT_EQ(tev::test::RunCommand(command).exitCode, 0) << name;
        const std::string path = folder + name;
        for (const std::string& companion :
             {MakeAvdFileName(path.c_str(), 1), MakeSampleFileName(path.c_str(), 1), MakeH0FileName(path.c_str(), 1)})
            std::ofstream(companion) << "x";
    };
    make("talk.mp4", true);
    make("mute.mp4", false);
    const std::string talk = folder + "talk.mp4", mute = folder + "mute.mp4";
    EXPECT_EQ(CollectCompanionFiles(talk),
              (std::vector<std::string>{MakeAvdFileName(talk.c_str(), 1), MakeSampleFileName(talk.c_str(), 1),
                                        MakeH0FileName(talk.c_str(), 1)}));
    EXPECT_EQ(CollectCompanionFiles(mute), std::vector<std::string>{MakeAvdFileName(mute.c_str(), 1)});
    RemoveImportServices();
}

TEST(ExplorerMediaKind, TheExtensionsPlaceInTheKnownListGivesTheKind)
{
    const std::pair<const char*, int> cases[] = {
        {"/m/clip.wav", 0}, {"/m/Clip.AVI", 42},  {"/m/a.ts", 117},    {"/m/photo.JPE", 149}, {"/m/p.png", 188},
        {"/m/x.mod", 388},  {"/m/notes.txt", -1}, {"/m.d/README", -1}, {"/m/a.tar.MVM", 264}, {"/m/dot.", -1},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(GetMediaKind(path), kind) << path;
    EXPECT_TRUE(IsPictureKind(GetMediaKind("a.jpeg")));
    EXPECT_FALSE(IsPictureKind(GetMediaKind("a.avi")));
    EXPECT_FALSE(IsPictureKind(GetMediaKind("a.vis")));
}

TEST_F(ExplorerPane, PicturesShowTheirThumbnailsInTheLargeIconLook)
{
    // A wide cyan picture and a tall violet one; the thumbnail keeps their
    // proportions inside 48 x 36.
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=0x10d0d0:s=320x120",
                                     "-frames:v", "1", folder + "wide.png"})
                  .exitCode,
              0);
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=0x8000ff:s=90x180",
                                     "-frames:v", "1", folder + "tall.png"})
                  .exitCode,
              0);
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    // ffmpeg's colours pass through its own colour space on the way.
    const auto pixelsOf = [&](COLORREF colour) { return PixelsNear(pane->GetFileListWindow()->m_hWnd, colour); };
    const COLORREF blue = RGB(0x10, 0xd0, 0xd0), green = RGB(0x80, 0x00, 0xff);
    list.SetViewMode(DetailsMode);
    PumpWindowMessages();
    EXPECT_EQ(pixelsOf(blue), 0) << "no thumbnails in the details look";
    EXPECT_EQ(pane->GetConfig().GetImageLists().List(0)->DynamicCount(), 0);
    // The large icons make them as the look changes, before any is drawn.
    list.SetViewMode(IconsMode);
    EXPECT_EQ(pane->GetConfig().GetImageLists().List(0)->DynamicCount(), 2);
    list.GetView()->GetControl()->RedrawWindow();
    PumpWindowMessages();
    EXPECT_EQ(pixelsOf(blue), 48 * 18);
    EXPECT_EQ(pixelsOf(green), 18 * 36);
    SaveWindowScreenshot(pane->m_hWnd, "explorer-picture-thumbnails");
    EXPECT_EQ(pane->GetConfig().GetImageLists().List(0)->DynamicCount(), 2);
    // The pictures go with the items that showed them, small and large.
    const CZQExplorerImageListManager& images = pane->GetConfig().GetImageLists();
    EXPECT_NE(images.GetImageIndex(1, folder + "wide.png"), -1);
    pane->BrowseTo(temp.Path().string() + "/");
    EXPECT_EQ(images.List(0)->DynamicCount(), 0);
    for (int size : {0, 1})
        EXPECT_EQ(images.GetImageIndex(size, folder + "wide.png"), -1) << size;
}

// A QOWA file holding a 48 x 36 picture of one colour as its thumbnail.
void WriteProjectWithPicture(const std::string& path, COLORREF colour)
{
    const int width = 48, height = 36, row = width * 3;
    std::vector<uint8_t> picture(sizeof(BITMAPINFOHEADER) + size_t(row * height));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(picture.data());
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    for (size_t at = sizeof(BITMAPINFOHEADER); at < picture.size(); at += 3) {
        picture[at] = GetBValue(colour);
        picture[at + 1] = GetGValue(colour);
        picture[at + 2] = GetRValue(colour);
    }
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(file, nullptr);
    MMCKINFO form{};
    form.fccType = mmioFOURCC('Q', 'O', 'W', 'A');
    ASSERT_EQ(mmioCreateChunk(file, &form, MMIO_CREATERIFF), 0u);
    EXPECT_EQ(WriteThumbnail(file, picture, width, height), 0u);
    EXPECT_EQ(mmioAscend(file, &form, 0), 0u);
    mmioClose(file, 0);
}

// A project whose stored picture claims more memory than any picture
// needs: 4200 x 4200 at 32 bits, its pixels a hole in a sparse file.
void WriteProjectClaimingAHugePicture(const std::string& path)
{
    const uint32_t width = 4200, height = 4200, pixels = width * height * 4;
    std::string bytes = "RIFF____QOWAtmbi";
    const auto put32 = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes += char((value >> (8 * i)) & 0xff);
    };
    put32(40);
    for (uint32_t value : {40u, width, height, 1u | (32u << 16), 0u, pixels, 0u, 0u, 0u, 0u})
        put32(value);
    bytes += "tmbd";
    put32(pixels);
    const uint64_t size = bytes.size() + pixels;
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char(((size - 8) >> (8 * i)) & 0xff);
    std::ofstream(path, std::ios::binary) << bytes;
    std::filesystem::resize_file(path, size);
}

TEST_F(ExplorerPane, EffectsShowTheirIconsPictureAndProjectsTheirOwnInTheLargeIconLook)
{
    const COLORREF cyan = RGB(0x10, 0xd0, 0xd0), violet = RGB(0x80, 0x00, 0xff), green = RGB(0x30, 0xa0, 0x30);
    std::filesystem::create_directories(folder + "Icons");
    for (const auto& [name, colour] : {std::pair{"x.jpg", "0x10d0d0"}, std::pair{"_default_.jpg", "0x8000ff"}})
        ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         std::string("color=") + colour + ":s=96x72", "-frames:v", "1", "-q:v", "1",
                                         folder + "Icons/" + name})
                      .exitCode,
                  0);
    // x.cfx has a picture of its own, y.cfx takes the folder's default, and
    // so does z.cfx, whose own is too large for an icon; a project without a
    // picture and a wave show their kind's icon.
    std::ofstream(folder + "Icons/z.jpg") << std::string((8 << 20) + 1, 'x');
    MakeEntries(folder, {"x.cfx", "y.cfx", "z.cfx", "empty.MVM", "s.wav"});
    WriteProjectWithPicture(folder + "p.MVM", green);
    WriteProjectClaimingAHugePicture(folder + "huge.MVM");
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    list.SetViewMode(IconsMode);
    list.GetView()->GetControl()->RedrawWindow();
    PumpWindowMessages();
    const auto pixelsOf = [&](COLORREF colour) { return PixelsNear(pane->GetFileListWindow()->m_hWnd, colour); };
    SaveWindowScreenshot(pane->m_hWnd, "explorer-effect-and-project-pictures");
    EXPECT_GT(pixelsOf(cyan), 48 * 36 * 9 / 10);
    EXPECT_LE(pixelsOf(cyan), 48 * 36);
    EXPECT_GT(pixelsOf(violet), 2 * 48 * 36 * 9 / 10);
    EXPECT_LE(pixelsOf(violet), 2 * 48 * 36);
    // The project's small icon covers part of its bottom-right corner.
    EXPECT_GT(pixelsOf(green), 48 * 36 - 16 * 16);
    EXPECT_LT(pixelsOf(green), 48 * 36);
    EXPECT_EQ(pane->GetConfig().GetImageLists().List(0)->DynamicCount(), 4);
    // Without the icons folder an effect keeps its kind's icon.
    std::filesystem::remove_all(folder + "Icons");
    pane->BrowseTo(temp.Path().string() + "/");
    pane->BrowseTo(folder);
    list.SetViewMode(IconsMode);
    list.GetView()->GetControl()->RedrawWindow();
    PumpWindowMessages();
    EXPECT_EQ(pixelsOf(cyan) + pixelsOf(violet), 0);
    EXPECT_EQ(pane->GetConfig().GetImageLists().List(0)->DynamicCount(), 1);
}

// The large image the list keeps for a path, as it draws it, written as a
// binary PPM file.
// The large image of the path as RGB bytes, row by row from the top.
std::string LargeImageRgb(const CZQExplorerImageListManager& images, const std::string& path)
{
    const int width = kLargeImageSize.cx, height = kLargeImageSize.cy;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, target);
    images.List(0)->Draw(CDC::FromHandle(memory), 0, 0, path);
    SelectObject(memory, old);
    BITMAPINFO bits{};
    bits.bmiHeader = BITMAPINFOHEADER{sizeof bits.bmiHeader, width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::string bgr(size_t(width * height * 3), '\0');
    EXPECT_EQ(GetDIBits(screen, target, 0, height, bgr.data(), &bits, DIB_RGB_COLORS), height);
    DeleteObject(target);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    for (size_t i = 0; i + 2 < bgr.size(); i += 3)
        std::swap(bgr[i], bgr[i + 2]);
    return bgr;
}

void WriteLargeImage(const CZQExplorerImageListManager& images, const std::string& path, const std::string& ppm)
{
    std::ofstream(ppm, std::ios::binary) << "P6\n"
                                         << kLargeImageSize.cx << " " << kLargeImageSize.cy << "\n255\n"
                                         << LargeImageRgb(images, path);
}

// Pictures made by PIL and a clip ffmpeg made of one of them: each large
// image is its source scaled down, as numpy finds it against PIL's scaling.
TEST_F(ExplorerPane, LargeImagesAreTheirPicturesAndTheClipsFrameScaledDown)
{
    const std::string script = tev::test::SourceDir() + "/tests/explorer/pane/large_images.py";
    const std::string sources = temp.Path().string() + "/sources";
    std::filesystem::create_directories(sources);
    ASSERT_EQ(tev::test::RunCommand({tev::test::PythonInterpreter(), script, "make", sources}).exitCode, 0);
    for (const char* name : {"gradient.jpg", "pattern.png", "clip.avi"})
        std::filesystem::copy_file(sources + "/" + name, folder + name);
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    list.SetViewMode(IconsMode);
    list.GetView()->GetControl()->RedrawWindow();
    PumpWindowMessages();
    const CZQExplorerImageListManager& images = pane->GetConfig().GetImageLists();
    for (const auto& [name, source] : {std::pair{"gradient.jpg", "gradient.jpg"},
                                       std::pair{"pattern.png", "pattern.png"}, std::pair{"clip.avi", "pattern.png"}}) {
        SCOPED_TRACE(name);
        ASSERT_NE(images.GetImageIndex(0, folder + name), -1);
        const std::string shown = temp.Path().string() + "/" + name + ".ppm";
        WriteLargeImage(images, folder + name, shown);
        const tev::test::CommandResult compared = tev::test::RunCommand(
            {tev::test::PythonInterpreter(), script, "compare", sources + "/" + source, shown});
        EXPECT_EQ(compared.exitCode, 0) << "mean difference " << compared.output;
    }
}

TEST_F(ExplorerPane, AContentPackageShowsItsPreviewPictureInEveryLook)
{
    const COLORREF orange = RGB(0xf0, 0x80, 0x10);
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=0xf08010:s=96x72",
                                     "-frames:v", "1", "-q:v", "1", temp.Path().string() + "/Film.JPG"})
                  .exitCode,
              0);
    // Film.MTP holds its picture, Bare.MIS none: that one shows its kind's icon.
    ASSERT_EQ(tev::test::RunCommand({tev::test::PythonInterpreter(), "-c",
                                     "import sys, zipfile\n"
                                     "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                     "    z.write(sys.argv[2], 'Film.JPG')\n"
                                     "with zipfile.ZipFile(sys.argv[3], 'w') as z:\n"
                                     "    z.writestr('task.ini', '[start]\\n')\n",
                                     folder + "Film.MTP", temp.Path().string() + "/Film.JPG", folder + "Bare.MIS"})
                  .exitCode,
              0);
    GetOnlineServices().ExtractPackagePreview = [](std::string* out, const char* path) {
        return ExtractPackagePreview(out, path);
    };
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    const auto paint = [&](int look) {
        list.SetViewMode(look);
        list.GetView()->GetControl()->RedrawWindow();
        PumpWindowMessages();
        return PixelsNear(pane->GetFileListWindow()->m_hWnd, orange);
    };
    const int large = paint(IconsMode);
    SaveWindowScreenshot(pane->m_hWnd, "explorer-package-preview");
    EXPECT_GT(large, 48 * 36 * 9 / 10);
    EXPECT_LE(large, 48 * 36);
    // 4:3 in its 16 x 16 cell.
    const int small = paint(DetailsMode);
    EXPECT_GT(small, 16 * 12 * 9 / 10);
    EXPECT_LE(small, 16 * 12);
    // Each picture was read from a file of its own, gone once read.
    const std::filesystem::path previews = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) /
                                           "tev4/package-previews";
    EXPECT_TRUE(std::filesystem::is_empty(previews));
    GetOnlineServices().ExtractPackagePreview = nullptr;
}

TEST_F(ExplorerPane, APictureStillBeingWrittenShowsItsThumbnailOnceItIsWhole)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    list.SetViewMode(IconsMode);
    const auto paint = [&] {
        list.GetView()->GetControl()->RedrawWindow();
        PumpWindowMessages();
        return PixelsNear(pane->GetFileListWindow()->m_hWnd, RGB(0x10, 0xd0, 0xd0));
    };
    // b.png holds one byte yet: it shows its kind's icon, made once. The
    // folder's watch stays out of it (its timer would re-read the folder
    // at any pump): the test reads the changes itself.
    (void)pane->GetConfig().SuspendFolderWatch(true);
    EXPECT_EQ(paint(), 0);
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=0x10d0d0:s=96x72",
                                     "-frames:v", "1", folder + "b.png"})
                  .exitCode,
              0);
    EXPECT_EQ(paint(), 0);
    // The list reads the changes of its folder, as its watch has it do:
    // the written file's images are made again.
    const CZQExplorerImageListManager& images = pane->GetConfig().GetImageLists();
    const int iconsBefore = images.GetImageIndex(1, folder + "b.png");
    EXPECT_NE(iconsBefore, -1);
    EXPECT_TRUE(list.RefreshFolder(nullptr, list.GetCurrentPath()));
    for (int size : {0, 1})
        EXPECT_EQ(images.GetImageIndex(size, folder + "b.png"), -1) << size;
    auto* item = dynamic_cast<CZQExplorerZqtlcFileEntry*>(list.FindItemByPath((folder + "b.png").c_str()));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_marks & (EXPLORER_SMALL_IMAGE_MADE | EXPLORER_LARGE_IMAGE_MADE), 0);
    EXPECT_EQ(paint(), 48 * 36);
    EXPECT_EQ(images.List(0)->DynamicCount(), 1);
}

// A window that takes files, as the arranger does, and keeps what it got.
struct DropTarget : CWnd {
    std::vector<std::string> dropped;
    // The drop messages in their order, with their parameters.
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> messages;
    // Shown at 700,0 to 900,200, beside the pane.
    bool Open()
    {
        if (!CreateEx(0, CWnd::AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, RECT{700, 0, 900, 200}, nullptr, 0))
            return false;
        DragAcceptFiles(m_hWnd, TRUE);
        return true;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kExplorerDropMessage)
            messages.emplace_back(message, wParam, lParam);
        if (message != WM_DROPFILES)
            return CWnd::WindowProc(message, wParam, lParam);
        auto drop = reinterpret_cast<HDROP>(wParam);
        messages.emplace_back(message, 0, 0);
        dropped = DroppedFilePaths(drop);
        DragFinish(drop);
        return 0;
    }
};

// The screen point in the middle of the item's row.
POINT ItemCentre(CZQExplorerZqtlcFileList* list, CZQ_ZQTLCViewItem* item)
{
    CZQ_ZQTLCView* view = list->GetView();
    CZQTreeListBaseV1_16* control = view->GetControl();
    RECT row{};
    control->GetItemRect(item->m_handle, &row, 0);
    const RECT area = view->GetItemAreaRect();
    OffsetRect(&row, area.left, area.top);
    POINT centre{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    control->ClientToScreen(&centre);
    return centre;
}

TEST_F(ExplorerPane, FilesDraggedOutOfTheListDropWhereTheButtonGoesUp)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList* list = pane->GetFileList();
    DropTarget target;
    ASSERT_TRUE(target.Open());
    CZQ_ZQTLCViewItem* first = list->GetItemAt(0);
    CZQ_ZQTLCViewItem* second = list->GetNextItem(first);
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    // The main window reaches over the window that takes files, down to y 300.
    static HWND mainWindow = nullptr;
    mainWindow = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, 0, 0, 1000, 300, nullptr, nullptr,
                                nullptr, nullptr);
    GetMainFrameServices().GetMainFrameHwnd = [] { return mainWindow; };
    std::vector<int> states;
    // Pressed on an entry, moved away in steps and let go, as the mouse does.
    const auto drag = [&](CZQ_ZQTLCViewItem* pressed, POINT to, UINT keys = 0) {
        target.dropped.clear();
        states.clear();
        const POINT from = ItemCentre(list, pressed);
        if (keys)
            InjectKey(keys, true);
        InjectMouseMove(from.x, from.y);
        InjectMouseButton(MouseButton::Left, true, from.x, from.y);
        PumpWindowMessages();
        if (keys)
            InjectKey(keys, false);
        for (int step = 1; step <= 4; ++step) {
            InjectMouseMove(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
            PumpWindowMessages();
            states.push_back(config.GetDragState());
        }
        InjectMouseButton(MouseButton::Left, false, to.x, to.y);
        PumpWindowMessages();
        return target.dropped;
    };
    // Each press is on another entry than the one before, so that no two
    // make a double click.
    const POINT overTarget{800, 100};
    EXPECT_EQ(drag(second, overTarget), std::vector<std::string>{folder + "b.png"}) << "the entry alone";
    EXPECT_EQ(states.back(), 3) << "off the views in the main window";
    EXPECT_EQ(config.GetDragState(), 0) << "the drop ends the drag";
    // Straight from the pane out of the main window: over no window of the
    // program, so the files go on to the desktop's drag.
    std::vector<std::vector<std::string>> handedOn;
    SetDesktopDragStarter([&](const std::vector<std::string>& paths) {
        handedOn.push_back(paths);
        return handedOn.size() == 1;
    });
    EXPECT_TRUE(drag(first, POINT{1100, 780}).empty());
    SetDesktopDragStarter(nullptr);
    EXPECT_EQ(states, (std::vector<int>(4, 0))) << "no view shows the drag";
    ASSERT_FALSE(handedOn.empty());
    EXPECT_EQ(handedOn[0], std::vector<std::string>{folder + "a.avi"});
    list->SelectAll(true);
    EXPECT_EQ(drag(second, overTarget), (std::vector<std::string>{folder + "a.avi", folder + "b.png"}))
        << "the selection together";
    // The pane's tab bar is no part of the tab's explorer: the drag is off
    // the views there, and the bar takes no files.
    EXPECT_TRUE(drag(first, POINT{ItemCentre(list, first).x, 10}).empty());
    EXPECT_EQ(states, (std::vector<int>{0, 0, 3, 3}));
    // A click without a drag drops nothing.
    target.dropped.clear();
    const POINT on = ItemCentre(list, second);
    InjectMouseButton(MouseButton::Left, true, on.x, on.y);
    InjectMouseButton(MouseButton::Left, false, on.x, on.y);
    PumpWindowMessages();
    EXPECT_TRUE(target.dropped.empty());
    GetMainFrameServices().GetMainFrameHwnd = nullptr;
    DestroyWindow(mainWindow);
    target.DestroyWindow();
}

// The items the list lets go: those of entries without a file behind them,
// or whose files cannot be had, are refused or left out.
struct StubResult : IScannerResult, IFileResultBase {
    StubResult(std::string path, bool available, UINT drive = DRIVE_FIXED, std::string volume = "")
        : path(std::move(path)), available(available), drive(drive), volume(std::move(volume))
    {
    }
    IScanner* GetSubScanner() override { return nullptr; }
    const char* GetName() override { return path.c_str() + path.rfind('/') + 1; }
    CZQ_AlphaDIB* GetThumbnail() override { return nullptr; }
    bool GetSize(uint64_t& size) override { return size = 1, true; }
    std::string GetPath() override { return path; }
    FILETIME* GetTime(FILETIME* time) override { return time; }
    bool IsCdDrive() override { return drive == DRIVE_CDROM; }
    bool IsDirectory() override { return false; }
    bool IsFile() override { return true; }
    bool IsFixedDrive() override { return drive == DRIVE_FIXED; }
    bool IsNetworkDrive() override { return drive == DRIVE_REMOTE; }
    bool IsRemovableDrive() override { return drive == DRIVE_REMOVABLE; }
    bool IsComputer() override { return false; }
    bool IsAvailable(bool) override { return available; }
    bool GetVolumeName(std::string& name) override { return name = volume, true; }
    bool GetNetworkPath(std::string& name) override { return name = volume, !volume.empty(); }
    std::string path;
    bool available;
    UINT drive;
    std::string volume;
};

// A result with a picture of its file (an album item's thumbnail, a disc
// title's frame), twice as wide as high.
struct PictureResult : StubResult {
    using StubResult::StubResult;
    CZQ_AlphaDIB* GetThumbnail() override
    {
        auto* picture = new CZQ_AlphaDIB;
        (void)picture->Create(96, 48, 24, 0);
        picture->Fill24(RGB(0xf0, 0x80, 0x10));
        return picture;
    }
};

TEST_F(ExplorerPane, AScannersPictureIsTheLargeImageAndAFileNotToBeHadShowsItsIcon)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList* list = pane->GetFileList();
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    auto* first = static_cast<CZQExplorerZqtlcFileEntry*>(list->GetItemAt(0));
    auto* second = static_cast<CZQExplorerZqtlcFileEntry*>(list->GetNextItem(first));
    ASSERT_TRUE(first && second);
    first->GetEntry()->FillFromResult(new PictureResult(folder + "a.avi", false), "");
    second->GetEntry()->FillFromResult(new StubResult(folder + "b.png", false), "");
    // The small looks show the icon of a file not to be had, the large one
    // the result's picture where it has one.
    EXPECT_EQ(config.LoadEntryImage(first, false), 48);
    EXPECT_EQ(config.LoadEntryImage(second, false), 48);
    EXPECT_EQ(config.LoadEntryImage(second, true), 48);
    (void)config.LoadEntryImage(first, true);
    const std::string rgb = LargeImageRgb(config.GetImageLists(), folder + "a.avi");
    int orange = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const auto at = [&](size_t k) { return int(static_cast<unsigned char>(rgb[i + k])); };
        orange += std::abs(at(0) - 0xf0) < 12 && std::abs(at(1) - 0x80) < 12 && std::abs(at(2) - 0x10) < 12;
    }
    // 96 x 48 scaled whole into 48 x 36: 48 x 24, the rest the see-through ground.
    EXPECT_NEAR(orange, 48 * 24, 48);
    // A file that can be had shows its kind's icon.
    second->GetEntry()->FillFromResult(new StubResult(folder + "b.png", true), "");
    pane->GetConfig().OnEntryImageStale(second);
    EXPECT_EQ(config.LoadEntryImage(second, false), 31);
}

TEST_F(ExplorerPane, OnlyFilesThatCanBeHadAreDroppedAndEntriesWithoutFilesRefuseTheDrop)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList* list = pane->GetFileList();
    DropTarget target;
    ASSERT_TRUE(target.Open());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQ_ZQTLCViewItem* first = list->GetItemAt(0);
    CZQ_ZQTLCViewItem* second = list->GetNextItem(first);
    const auto give = [](CZQ_ZQTLCViewItem* item, IScannerResult* result) {
        auto* entry = static_cast<CZQExplorerZqtlcFileEntry*>(item)->GetEntry();
        entry->FillFromResult(dynamic_cast<IFileResultBase*>(result), "");
    };
    const auto dropAll = [&] {
        target.dropped.clear();
        list->SelectAll(true);
        TLCDragInfo record;
        record.count = list->GetCount();
        record.point = POINT{800, 100};
        CZQ_ZQTLCDropContainer* container = new CZQ_ZQTLCDropContainer(&record, list);
        container->AddRef();
        container->SetPoint(record.point);
        const bool taken = config.OnDropItems(container);
        container->Release();
        PumpWindowMessages();
        return taken;
    };
    give(first, new StubResult(folder + "a.avi", false));
    EXPECT_TRUE(dropAll());
    EXPECT_EQ(target.dropped, std::vector<std::string>{folder + "b.png"}) << "the disc of a.avi is not inserted";
    give(second, new StubResult(folder + "b.png", false));
    EXPECT_FALSE(dropAll()) << "nothing to drop";
    EXPECT_TRUE(target.dropped.empty());
    // A drag away from a file that cannot be had goes no further.
    TLCDragInfo record;
    record.count = 1;
    CZQ_ZQTLCDropContainer moved(&record, list);
    moved.SetPoint(POINT{800, 100});
    EXPECT_FALSE(config.OnDragMove(&moved));
    EXPECT_EQ(config.GetDragState(), 3);
    // An entry that is a node of its own (no file behind it) refuses the
    // whole drop, files that can be had beside it too.
    give(second, new StubResult(folder + "b.png", true));
    auto* node = new CZQExplorerFileEntry;
    WIN32_FIND_DATA folderRecord{};
    folderRecord.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    std::strcpy(folderRecord.cFileName, "Videos");
    node->Set("", folderRecord, Folder);
    static_cast<CZQExplorerZqtlcFileEntry*>(first)->SetEntry(node);
    EXPECT_FALSE(dropAll());
    EXPECT_TRUE(target.dropped.empty());
    target.DestroyWindow();
}

TEST_F(ExplorerPane, AnotherWindowHearsWhatComesBeforeTheFilesAndTheDesktopGetsAShortcut)
{
    ASSERT_TRUE(MakePane());
    std::filesystem::create_directories(folder + "Videos");
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList* list = pane->GetFileList();
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    DropTarget target;
    ASSERT_TRUE(target.Open());
    const auto dropAt = [&](const char* name, POINT at) {
        target.messages.clear();
        CZQ_ZQTLCViewItem* item = ItemNamed(*list, name);
        list->SelectAll(false);
        list->SelectItem(item, true, false);
        list->SetFocusItem(item);
        TLCDragInfo record;
        record.count = 1;
        CZQ_ZQTLCDropContainer* container = new CZQ_ZQTLCDropContainer(&record, list);
        container->AddRef();
        container->SetPoint(at);
        const bool taken = config.OnDropItems(container);
        container->Release();
        PumpWindowMessages();
        return taken;
    };
    ASSERT_TRUE(dropAt("b.png", POINT{800, 100}));
    using Message = std::tuple<UINT, WPARAM, LPARAM>;
    EXPECT_EQ(target.messages, (std::vector<Message>{{kExplorerDropMessage, 3, 2}, {WM_DROPFILES, 0, 0}}));
    EXPECT_EQ(target.dropped, std::vector<std::string>{folder + "b.png"});

    // Where no window of the program lies, the desktop takes a shortcut.
    const std::string desktop = GetDesktopFolderPath();
    ASSERT_EQ(desktop, (temp.Path() / "home/Desktop").string());
    std::filesystem::create_directories(desktop);
    tev::test::WriteFileText(desktop + "/b.png", "the desktop's own");
    const POINT bare{650, 500};
    ASSERT_EQ(WindowFromPoint(bare), nullptr);
    ASSERT_TRUE(dropAt("b.png", bare));
    EXPECT_TRUE(target.messages.empty());
    EXPECT_EQ(tev::test::ReadFileText(desktop + "/b.png"), "the desktop's own") << "never written over";
    EXPECT_EQ(std::filesystem::read_symlink(desktop + "/b (2).png"), folder + "b.png")
        << "a file's link bears its name";
    // A folder's link, and a file's in another drop mode, are link files.
    config.SetDropMode(1);
    ASSERT_TRUE(dropAt("b.png", bare));
    ASSERT_TRUE(dropAt("Videos", bare));
    ASSERT_TRUE(dropAt("Videos", bare));
    for (const char* link : {"b.png.desktop", "Videos.desktop", "Videos (2).desktop"}) {
        const tev::test::CommandResult checked = tev::test::RunCommand({"desktop-file-validate", desktop + "/" + link});
        EXPECT_EQ(checked.exitCode, 0) << link << ": " << checked.output;
    }
    const std::string entry = tev::test::ReadFileText(desktop + "/Videos.desktop");
    EXPECT_NE(entry.find("Type=Link\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nURL=file://" + folder + "Videos\n"), std::string::npos) << entry;
    // A user who switched the desktop off is told.
    tev::test::WriteFileText((temp.Path() / "home/.config/user-dirs.dirs").string(), "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    ASSERT_TRUE(dropAt("Videos", bare));
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to find desktop folder information");
    target.DestroyWindow();
}

TEST_F(ExplorerPane, FilesWhoseVolumeIsMissingAreReportedOneAfterTheOther)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    tev::test::ScriptedAnswers script;
    IRequesterAnswers* before = SetRequesterAnswers(&script);
    std::vector<std::unique_ptr<CZQExplorerFileEntry>> kept;
    const auto entry = [&](IScannerResult* result) {
        kept.push_back(std::make_unique<CZQExplorerFileEntry>());
        kept.back()->FillFromResult(dynamic_cast<IFileResultBase*>(result), "");
        return kept.back().get();
    };
    const std::string disc =
        "Il file a.avi si trova su un CD/DVD (Vacanze) che non è inserito. Inserisci il CD/DVD e "
        "ripeti il procedimento.";
    const std::string stick =
        "Il file b.png si trova su un supporto rimovibile (USB) che non è collegato. Collega il "
        "supporto e ripeti il procedimento.";
    const std::vector<CZQExplorerFileEntry*> two{
        entry(new StubResult(folder + "a.avi", false, DRIVE_CDROM, "Vacanze")),
        entry(new StubResult(folder + "here.avi", true, DRIVE_CDROM, "Inserito")),
        entry(new StubResult(folder + "b.png", false, DRIVE_REMOVABLE, "USB")),
    };
    struct Box {
        std::string message, yes, no;
    };
    // The box breaks its lines where they fit: spaces of any kind count as one.
    const auto flat = [](const std::string& text) {
        std::string one;
        for (char c : text)
            if (!std::isspace(static_cast<unsigned char>(c)))
                one += c;
            else if (one.empty() || one.back() != ' ')
                one += ' ';
        return one;
    };
    const auto boxes = [&] {
        std::vector<Box> seen;
        for (const tev::test::SeenBox& box : script.seen)
            seen.push_back({flat(box.message), box.captions[0], box.captions[1]});
        script.seen.clear();
        return seen;
    };
    const auto same = [](const std::vector<Box>& seen, const std::vector<Box>& wanted) {
        EXPECT_EQ(seen.size(), wanted.size());
        for (size_t i = 0; i < std::min(seen.size(), wanted.size()); ++i)
            EXPECT_EQ(std::tie(seen[i].message, seen[i].yes, seen[i].no),
                      std::tie(wanted[i].message, wanted[i].yes, wanted[i].no))
                << i;
    };
    const std::string question = disc + " Vuoi sapere degli altri file?";
    script.Queue({tev::test::Press(2)}); // "No"
    EXPECT_TRUE(config.ReportUnavailableFiles(two));
    ASSERT_FALSE(script.seen.empty());
    EXPECT_NE(script.seen[0].message.find("procedimento.\r\n\r\nVuoi"), std::string::npos) << "a blank line before";
    same(boxes(), {{question, "Sì", "No"}});
    script.Queue({tev::test::Press(1), tev::test::Press(1)}); // "Sì", then "OK"
    EXPECT_TRUE(config.ReportUnavailableFiles(two));
    same(boxes(), {{question, "Sì", "No"}, {stick, "OK", ""}});
    // A drop of files on a disc that is not inserted tells of them.
    CZQExplorerZqtlcFileList* list = pane->GetFileList();
    static_cast<CZQExplorerZqtlcFileEntry*>(list->GetItemAt(0))
        ->GetEntry()
        ->FillFromResult(new StubResult(folder + "a.avi", false, DRIVE_CDROM, "Vacanze"), "");
    list->SelectItem(list->GetItemAt(0), true, false);
    TLCDragInfo record;
    record.count = 1;
    auto* container = new CZQ_ZQTLCDropContainer(&record, list);
    container->AddRef();
    container->SetPoint(POINT{800, 100});
    script.Queue({tev::test::Press(1)});
    EXPECT_FALSE(config.OnDropItems(container));
    container->Release();
    same(boxes(), {{disc, "OK", ""}});
    // Nothing to tell: no box.
    EXPECT_TRUE(config.ReportUnavailableFiles({two[1], entry(new StubResult(folder + "c.avi", false))}));
    EXPECT_TRUE(boxes().empty());
    SetRequesterAnswers(before);
}

// The red squares on the window as the screen shows it: the top-left
// corner and the side of each, row by row.
struct RedSquare {
    int x, y, side;
};

std::vector<RedSquare> RedSquares(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    const ScreenImage& screen = ComposeScreen();
    const auto red = [&](int x, int y) { return screen.ColorAt(x, y) == RGB(255, 0, 0); };
    std::vector<RedSquare> squares;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (!red(x, y) || red(x - 1, y) || red(x, y - 1))
                continue;
            int side = 0;
            while (red(x + side, y) && red(x, y + side))
                ++side;
            squares.push_back({x - r.left, y - r.top, side});
        }
    return squares;
}

std::vector<std::string>& PreviewedFiles()
{
    static std::vector<std::string> files;
    return files;
}

TEST_F(ExplorerPane, AClickOnAFilePreviewsItUnlessTheSettingsSayOtherwise)
{
    MakeEntries(folder, {"sub/", "z.MVM"});
    PreviewedFiles().clear();
    GetTransportServices().StartPreviewPlayback = [](const char* path) { PreviewedFiles().emplace_back(path); };
    const int32_t flags = SaveSampleBase.BasicsettingFlags;
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    list.SetViewMode(DetailsMode);
    // Folders first: sub, a.avi, b.png, z.MVM.
    CZQ_ZQTLCViewItem* sub = list.GetItemAt(0);
    CZQ_ZQTLCViewItem* clip = list.GetNextItem(sub);
    const auto click = [&](CZQ_ZQTLCViewItem* item, POINT at = POINT{20, 10}) {
        list.HandleLButtonDown(at, item);
        list.OnItemClick(at, item);
    };
    // Nothing plays: the first request arms the media file, the second plays it.
    GetTransportServices().GetPreviewState = [] { return 1u; };
    GetTransportServices().GetPreviewFileClass = [](int, const char*) { return 0; };
    click(clip);
    click(sub);
    click(clip, POINT{-5, 10});
    const std::string a = folder + "a.avi";
    EXPECT_EQ(PreviewedFiles(), (std::vector<std::string>{a, a})) << "files inside the list alone";
    // Clicked again, the preview pauses or goes on.
    click(clip);
    EXPECT_EQ(PreviewedFiles().size(), 3u);
    // A movie project has no preview.
    CZQ_ZQTLCViewItem* project = list.GetNextItem(list.GetNextItem(clip));
    ASSERT_STREQ(CZQExplorerZqtlcFileList::GetItemFileEntry(project)->GetFileName(), "z.MVM");
    click(project);
    EXPECT_EQ(PreviewedFiles().size(), 3u);
    SaveSampleBase.BasicsettingFlags |= 1;
    click(clip);
    EXPECT_EQ(PreviewedFiles().size(), 3u) << "previews kept for double clicks";
    // Then a double click previews a media file.
    pane->GetConfig().OnListItemDoubleClicked(clip, "");
    EXPECT_EQ(PreviewedFiles(), (std::vector<std::string>{a, a, a, a, a})) << "armed, then played";
    SaveSampleBase.BasicsettingFlags = flags;
    // A drag's end previews nothing.
    list.HandleLButtonDown(POINT{20, 10}, clip);
    POINT away{900, 700};
    list.OnMouseMove(&away);
    list.OnItemClick(POINT{20, 10}, clip);
    EXPECT_EQ(PreviewedFiles().size(), 5u);
    // Nor does a file whose disc is not inserted.
    static_cast<CZQExplorerZqtlcFileEntry*>(clip)->GetEntry()->FillFromResult(new StubResult(a, false), "");
    click(clip);
    EXPECT_EQ(PreviewedFiles().size(), 5u) << "not there to be had";
    GetTransportServices().StartPreviewPlayback = nullptr;
    GetTransportServices().GetPreviewState = nullptr;
    GetTransportServices().GetPreviewFileClass = nullptr;
}

TEST_F(ExplorerPane, AFileOpenedFromTheListBecomesTheNewestRecentLocation)
{
    std::filesystem::create_directories(folder + "sub");
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    const auto newest = [] { return RecentExplorerLocations().empty() ? "" : RecentExplorerLocations().front(); };
    const std::string before = newest();
    EXPECT_EQ(pane->GetConfig().UpdateLocationBarForItem(nullptr), 0);
    EXPECT_EQ(newest(), before) << "no entry, nothing to remember";
    // A folder opened from the list is no file to remember.
    pane->GetConfig().OnListItemDoubleClicked(ItemNamed(list, "sub"), "");
    EXPECT_EQ(newest(), before);
    pane->BrowseTo(folder);
    pane->GetConfig().OnListItemDoubleClicked(ItemNamed(list, "a.avi"), "");
    EXPECT_NE(newest().find("a.avi"), std::string::npos) << newest();
    list.SetViewMode(DetailsMode);
    list.SelectItem(ItemNamed(list, "b.png"), true, false);
    list.GetView()->GetControl()->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_NE(newest().find("b.png"), std::string::npos) << newest();
}

TEST_F(ExplorerPane, FilesAnOpenArrangementUsesCarryARedMarkByTheLook)
{
    ASSERT_TRUE(MakePane());
    GetExplorerServices().ShowFileInExplorer((folder + "a.avi").c_str());
    CZQExplorerZqtlcFileList* list = pane->GetFileList();
    PumpWindowMessages();
    EXPECT_TRUE(RedSquares(pane->m_hWnd).empty()) << "no movie uses a file yet";
    ArrangementBuilder movie(1);
    NewProjektParams params;
    params.Init();
    params.npp_Name = "A.AVI"; // the case does not matter
    params.npp_Folder = folder.c_str();
    ProjektInfo* source = CreateProjekt(&params, 0);
    PlayListEntry* object = movie.Add(0, 0, 1000);
    object->ple_PI = source;
    // A border decoration does not count as a use of its picture.
    params.npp_Name = "b.png";
    ProjektInfo* border = CreateProjekt(&params, 0);
    PlayListEntry* decoration = movie.Add(0, 1000, 2000);
    decoration->ple_PI = border;
    std::snprintf(decoration->ple_SourceFileName, sizeof decoration->ple_SourceFileName, "%s",
                  "C:\\Content\\Borders\\b.png");
    const auto marks = [&] {
        std::vector<int> marked;
        for (CZQ_ZQTLCViewItem* item = list->GetItemAt(0); item; item = list->GetNextItem(item))
            marked.push_back(dynamic_cast<CZQExplorerZqtlcFileEntry*>(item)->m_marks & EXPLORER_MARK_USED);
        return marked;
    };
    GetExplorerServices().RefreshExplorerUsedFiles();
    EXPECT_EQ(marks(), (std::vector<int>{EXPLORER_MARK_USED, 0}));
    // The list on the screen shows the mark at once.
    PumpWindowMessages();
    EXPECT_EQ(RedSquares(pane->m_hWnd).size(), 1u);
    // Drawn at the corner of the item: 4 pixels in the details, 8 in the icons.
    struct Look {
        int mode, side;
    };
    for (const Look& look : {Look{DetailsMode, 4}, Look{ListMode, 4}, Look{IconsMode, 8}}) {
        list->SetViewMode(look.mode);
        PumpWindowMessages();
        const std::vector<RedSquare> squares = RedSquares(pane->m_hWnd);
        ASSERT_EQ(squares.size(), 1u) << "look " << look.mode;
        EXPECT_EQ(squares[0].side, look.side) << "look " << look.mode;
    }
    // The folder tree marks nothing.
    list->SetViewMode(TreeMode);
    PumpWindowMessages();
    EXPECT_TRUE(RedSquares(pane->m_hWnd).empty());
    SaveWindowScreenshot(pane->m_hWnd, "explorer-used-marks");
    // The arrangement lets the file go: the mark goes, but only once the
    // record screen has given way to the edit screen again.
    object->ple_PI = nullptr;
    GetMainFrameServices().GetMainScreenMode = [] { return 0; };
    GetExplorerServices().RefreshExplorerUsedFiles();
    EXPECT_EQ(marks(), (std::vector<int>{EXPLORER_MARK_USED, 0}));
    GetMainFrameServices().GetMainScreenMode = nullptr;
    GetExplorerServices().RefreshExplorerUsedFiles();
    EXPECT_EQ(marks(), (std::vector<int>{0, 0}));
    // A folder the list opens anew is marked as it fills.
    object->ple_PI = source;
    list->SetViewMode(DetailsMode);
    pane->BrowseTo(folder);
    EXPECT_EQ(marks(), (std::vector<int>{EXPLORER_MARK_USED, 0}));
    object->ple_PI = nullptr;
    DeleteProjekt(source);
    // An object whose sound plays from the file uses it too.
    FileSampleExtension sound{};
    std::snprintf(sound.fsi_Name, sizeof sound.fsi_Name, "%sA.avi", folder.c_str());
    FileSampleExtension* own = std::exchange(object->ple_SI->si_Extension, &sound);
    GetExplorerServices().RefreshExplorerUsedFiles();
    EXPECT_EQ(marks(), (std::vector<int>{EXPLORER_MARK_USED, 0}));
    object->ple_SI->si_Extension = own;
    GetExplorerServices().RefreshExplorerUsedFiles();
    EXPECT_EQ(marks(), (std::vector<int>{0, 0}));
    decoration->ple_PI = nullptr;
    DeleteProjekt(border);
}

} // namespace

TEST_F(ExplorerPane, AnArrowKeyOntoAnotherFilePreviewsItOnce)
{
    MakeEntries(folder, {"sub/", "0.MVM"});
    PreviewedFiles().clear();
    GetTransportServices().StartPreviewPlayback = [](const char* path) { PreviewedFiles().emplace_back(path); };
    GetTransportServices().GetPreviewState = [] { return 1u; };
    const int32_t flags = SaveSampleBase.BasicsettingFlags;
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    list.SetViewMode(DetailsMode);
    CWnd* control = list.GetView()->GetControl();
    const auto press = [&](UINT key) {
        control->SendMessage(WM_KEYDOWN, key, 1);
        control->SendMessage(WM_KEYUP, key, 0xC0000001);
    };
    // Folders first: sub, 0.MVM, a.avi, b.png. The folder and the project
    // preview nothing; the fifth Down finds no further entry.
    for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_UP})
        press(key);
    const std::string a = folder + "a.avi", b = folder + "b.png";
    EXPECT_EQ(PreviewedFiles(), (std::vector<std::string>{a, b, a}));
    SaveSampleBase.BasicsettingFlags |= 1;
    press(VK_DOWN);
    SaveSampleBase.BasicsettingFlags = flags;
    EXPECT_EQ(PreviewedFiles().size(), 3u) << "previews kept for double clicks";
    GetTransportServices().StartPreviewPlayback = nullptr;
    GetTransportServices().GetPreviewState = nullptr;
}

// The number pad's + and - pressed anywhere in the pane reach the active
// list's focused entry: it is remembered, so an arrow that then finds no
// further entry previews nothing. A smart preview that takes the key
// leaves the entry as it was.
TEST_F(ExplorerPane, TheNumberPadsPlusAndMinusReachTheFocusedEntry)
{
    MakeEntries(folder, {"sub/"});
    PreviewedFiles().clear();
    GetTransportServices().StartPreviewPlayback = [](const char* path) { PreviewedFiles().emplace_back(path); };
    GetTransportServices().GetPreviewState = [] { return 1u; };
    static std::vector<unsigned> offered;
    static bool previewTakesKeys;
    offered.clear();
    GetMusicServices().HandleSmartPreviewKey = [](unsigned key, ProjektInfo*) {
        offered.push_back(key);
        return previewTakesKeys;
    };
    ASSERT_TRUE(MakePane());
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    list.SetViewMode(DetailsMode);
    CWnd* control = list.GetView()->GetControl();
    CZQExplorerMainWindow* window = pane->GetConfig().GetMainWindow();
    const auto press = [&](UINT key) {
        control->SendMessage(WM_KEYDOWN, key, 1);
        control->SendMessage(WM_KEYUP, key, 0xC0000001);
    };
    // As the program's message loop hands a key to the explorer's window.
    const auto padKey = [&](UINT key) {
        MSG pressed{window->m_hWnd, WM_KEYDOWN, key, 1, 0, {}};
        return window->PreTranslateMessage(&pressed);
    };
    // Folders first: sub, a.avi, b.png. Down onto a.avi previews it; the
    // focus is moved on to b.png without a key, then a pad key, then Down
    // at the last entry.
    const std::string a = folder + "a.avi", b = folder + "b.png";
    struct Case {
        UINT key;
        bool previewTakesIt;
        std::vector<std::string> previewed;
    };
    for (const Case& c : {Case{VK_ADD, false, {a}}, Case{VK_SUBTRACT, false, {a}}, Case{VK_ADD, true, {a, b}}}) {
        SCOPED_TRACE(c.key);
        PreviewedFiles().clear();
        pane->BrowseTo(folder);
        press(VK_DOWN);
        press(VK_DOWN);
        CZQ_ZQTLCViewItem* first = list.GetFocusItem();
        ASSERT_TRUE(first);
        CZQ_ZQTLCViewItem* second = list.GetNextItem(first);
        list.SelectAndNotify(second->m_handle, true, false);
        list.SetFocusItem(second);
        previewTakesKeys = c.previewTakesIt;
        offered.clear();
        EXPECT_TRUE(padKey(c.key));
        previewTakesKeys = false;
        EXPECT_EQ(offered, std::vector<unsigned>{c.key}) << "the smart preview sees the key first";
        press(VK_DOWN);
        EXPECT_EQ(PreviewedFiles(), c.previewed);
    }
    GetMusicServices().HandleSmartPreviewKey = nullptr;
    GetTransportServices().StartPreviewPlayback = nullptr;
    GetTransportServices().GetPreviewState = nullptr;
}

// Space in a list: whatever plays or previews only stops; with nothing
// playing the movie plays, unless the settings make Space stop and locate.
std::vector<std::string>& SpaceCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

TEST_F(ExplorerPane, SpaceWhilePlayingOnlyStopsAndOtherwisePlaysTheMovie)
{
    static bool playing = false;
    SpaceCalls().clear();
    GetTransportServices().StopAllPlayback = [] {
        SpaceCalls().push_back(playing ? "stopped" : "nothing to stop");
        return std::exchange(playing, false);
    };
    GetAudioEngineServices().TogglePlayback = [](ProjektInfo*, int) { SpaceCalls().push_back("toggled"); };
    const int32_t flags = SaveSampleBase.BasicsettingFlags;
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CWnd* control = pane->GetFileList()->GetView()->GetControl();
    const auto space = [&] {
        control->SendMessage(WM_KEYDOWN, VK_SPACE, 1);
        control->SendMessage(WM_KEYUP, VK_SPACE, 0xC0000001);
    };
    playing = true;
    space();
    EXPECT_EQ(SpaceCalls(), std::vector<std::string>{"stopped"});
    space();
    EXPECT_EQ(SpaceCalls(), (std::vector<std::string>{"stopped", "nothing to stop", "toggled"}));
    SaveSampleBase.BasicsettingFlags |= 2;
    space();
    SaveSampleBase.BasicsettingFlags = flags;
    EXPECT_EQ(SpaceCalls().size(), 4u) << "stop and locate in place of the toggle";
    GetTransportServices().StopAllPlayback = nullptr;
    GetAudioEngineServices().TogglePlayback = nullptr;
}

// The command ids of a menu's first level in order, 0 for a separator.
std::vector<UINT> MenuIds(CMenu& menu)
{
    std::vector<UINT> ids;
    for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i)
        ids.push_back(menu.GetMenuItemID(i));
    return ids;
}

TEST_F(ExplorerPane, TheListsMenuOffersTheLooksTheFileCommandsANewFolderAndTheRecentLocations)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    list.SetViewMode(DetailsMode);
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    const std::vector<UINT> looks{33288, 33286, 33285, 0, 35192};
    {
        JX_Menu menu;
        ASSERT_TRUE(config.BuildContextMenu(menu, &list));
        std::vector<UINT> freeSpace = looks;
        freeSpace.insert(freeSpace.end(), {33408, 33421, 33415, 0, kFirstRecentLocationCommand});
        EXPECT_EQ(MenuIds(menu), freeSpace) << "over free space";
        char recent[256] = "";
        menu.GetMenuString(kFirstRecentLocationCommand, recent, sizeof recent, MF_BYCOMMAND);
        EXPECT_STREQ(recent, folder.substr(0, folder.size() - 1).c_str()) << "as the path box shows it";
    }
    const auto press = [&](UINT key) {
        list.GetView()->GetControl()->SendMessage(WM_KEYDOWN, key, 1);
        list.GetView()->GetControl()->SendMessage(WM_KEYUP, key, 0xC0000001);
    };
    press(VK_DOWN);
    ASSERT_TRUE(list.GetFocusItem());
    {
        JX_Menu menu;
        ASSERT_TRUE(config.BuildContextMenu(menu, &list));
        std::vector<UINT> entry = looks;
        entry.insert(entry.end(),
                     {33293, 33408, 33621, 33622, 0, 33421, 33415, 36798, 0, 33623, 0, kFirstRecentLocationCommand});
        EXPECT_EQ(MenuIds(menu), entry) << "over an entry";
    }
    // Picked with the keys: the third entry, then the second of the list.
    const auto pick = [&](int downs) {
        for (int i = 0; i < downs; ++i) {
            InjectKey(VK_DOWN, true);
            InjectKey(VK_DOWN, false);
        }
        InjectKey(VK_RETURN, true);
        InjectKey(VK_RETURN, false);
        POINT at{40, 60};
        config.OnListContextMenu(&list, &at);
        PumpWindowMessages();
    };
    pick(3);
    EXPECT_EQ(list.GetViewMode(), IconsMode);
    pick(4);
    int selected = 0;
    for (CZQ_ZQTLCViewItem* item = list.GetFirstSelectedItem(); item; item = list.GetNextSelectedItem(item))
        ++selected;
    EXPECT_EQ(selected, 2);
    // Two new folders side by side; they show at once. The list read again
    // may have no focused entry: then its menu is the small one.
    for (int i = 0; i < 2; ++i)
        pick(list.GetFocusItem() ? 8 : 5); // the grayed paste is passed over
    EXPECT_TRUE(std::filesystem::is_directory(folder + "Nuova cartella"));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "Nuova cartella01"));
    const std::vector<std::string> shown = ShownNames(list);
    EXPECT_NE(std::ranges::find(shown, "Nuova cartella01"), shown.end());
    // A location of the database offers the properties, the link, the batch and the recent locations.
    list.SetCurrentPath("db::Events\n");
    JX_Menu database;
    ASSERT_TRUE(config.BuildContextMenu(database, &list));
    EXPECT_EQ(MenuIds(database), (std::vector<UINT>{33623, 33415, 36798, 0, kFirstRecentLocationCommand}));
    // So does a location of no kind.
    list.SetCurrentPath(folder.c_str());
    JX_Menu plain;
    ASSERT_TRUE(config.BuildContextMenu(plain, &list));
    EXPECT_EQ(MenuIds(plain), (std::vector<UINT>{33623, 33415, 36798, 0, kFirstRecentLocationCommand}));
}

// Another tab's list in or inside a folder that is deleted or moved away
// goes to the folder that held it.
TEST_F(ExplorerPane, AListInsideADeletedOrMovedFolderGoesToTheFolderThatHeldIt)
{
    std::filesystem::create_directories(folder + "sub/inner");
    std::filesystem::create_directories(folder + "Away/deep");
    const std::string other = (temp.Path() / "other").string() + "/";
    std::filesystem::create_directories(other);
    ASSERT_TRUE(MakePane());
    pane->OnTabCommand(EXPLORER_TAB_TITLES);
    CZQExplorerZqtlcFileList* titles = pane->GetTabConfig(EXPLORER_TAB_TITLES)->GetActiveExplorerFileList();
    ASSERT_TRUE(titles && titles != pane->GetFileList());
    pane->OnTabCommand(EXPLORER_TAB_FIRST);
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    const auto deleteSubShownIn = [&](const char* inside) {
        std::filesystem::create_directories(folder + "Sub/inner");
        titles->Navigate(("fs::" + folder + inside).c_str());
        ASSERT_STREQ(titles->GetCurrentPath(), ("fs::" + folder + inside).c_str());
        pane->BrowseTo(folder);
        list.SelectAll(false);
        (void)list.SelectItem(ItemNamed(list, "Sub"), true, false);
        sink.QueueAnswer(IDYES);
        config.DispatchFileCommand(33621, nullptr);
        EXPECT_FALSE(std::filesystem::exists(folder + "Sub"));
    };
    deleteSubShownIn("sub/inner/");
    EXPECT_STREQ(titles->GetCurrentPath(), ("fs::" + folder + "sub/inner/").c_str()) << "another folder";
    deleteSubShownIn("Sub/inner/");
    EXPECT_STREQ(titles->GetCurrentPath(), ("fs::" + folder).c_str());
    // A move the same way, for a list showing the folder itself too.
    titles->Navigate(("fs::" + folder + "Away/").c_str());
    PutFilesOnClipboard({folder + "Away"}, true);
    pane->BrowseTo(other);
    config.DispatchFileCommand(33408, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(other + "Away/deep"));
    EXPECT_STREQ(titles->GetCurrentPath(), ("fs::" + folder).c_str());
}

TEST_F(ExplorerPane, AProtectedLocationOffersNoCopyPasteDeleteOrPropertiesButARename)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    list.SetViewMode(DetailsMode);
    list.GetView()->GetControl()->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    ASSERT_TRUE(list.GetFocusItem());
    PutFilesOnClipboard({folder + "b.png"}, false);
    const auto enabled = [&](UINT command) { return (config.GetMenuItemState(command) & 2) != 0; };
    for (UINT command : {33293u, 33408u, 33621u, 33622u, 33623u})
        EXPECT_TRUE(enabled(command)) << command;
    EXPECT_FALSE(config.IsCurrentLocationProtected());
    // The scanner marks a location on another machine's drive.
    CZQExplorerFileEntry* shown = config.GetCurrentHistoryEntry(&list);
    ASSERT_TRUE(shown);
    shown->SetFlags(1);
    EXPECT_TRUE(config.IsCurrentLocationProtected());
    for (UINT command : {33293u, 33408u, 33621u, 33623u})
        EXPECT_FALSE(enabled(command)) << command;
    EXPECT_TRUE(enabled(33622));
}

TEST_F(ExplorerPane, PropertiesNeedAnEntryAScanFoundAndANewFolderIsOfferedOutsideTheAlbum)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    pane->BrowseTo(folder);
    list.SetViewMode(DetailsMode);
    list.GetView()->GetControl()->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    ASSERT_TRUE(list.GetFocusItem());
    EXPECT_EQ(config.GetMenuItemState(33623), 3) << "a file the list's scan found";
    // The folder tree's top stands for the machine: no scan found it.
    CZQExplorerZqtlcFileList* tree = config.GetFileList("IDC_ZQTLC1");
    ASSERT_TRUE(tree);
    dynamic_cast<CZQ_UniButton*>(config.GetMainWindow()->GetControlWindow("IDC_BTN_EXPDIRECTORIES"))->Click();
    ASSERT_TRUE(CZQExplorerZqtlcFileList::GetItemFileEntry(tree->GetItemAt(0)));
    (void)config.SetActiveFileList(tree);
    (void)tree->SelectItem(tree->GetItemAt(0), true, false);
    tree->GetView()->GetControl()->SendMessage(WM_KEYDOWN, VK_HOME, 1); // the key makes it the focused one
    EXPECT_EQ(config.GetMenuItemState(33623), 1);
    (void)config.SetActiveFileList(&list);
    // A new folder is offered in every location the album does not hold.
    list.SetCurrentPath("db::Events\n");
    EXPECT_EQ(config.GetMenuItemState(33421), 3);
}

TEST_F(ExplorerPane, ANewFolderTakesTheFirstFreeNumberAndStopsAfterNinetyNine)
{
    {
        // Made with a beep: 50 ms of sound on the output.
        CVirtualAudioDevice device;
        UseVirtualAudioDevice(&device);
        std::atomic<bool> over{false};
        std::thread clock([&] {
            while (!over)
                if (device.Step(441) == 0)
                    std::this_thread::yield();
        });
        EXPECT_EQ(CreateNewFolder(folder), "Nuova cartella");
        over = true;
        clock.join();
        UseVirtualAudioDevice(nullptr);
        const std::vector<uint8_t>& played = device.Played();
        int sounding = 0;
        for (size_t frame = 0; frame + 3 < played.size(); frame += 4)
            sounding += std::any_of(played.begin() + long(frame), played.begin() + long(frame) + 4,
                                    [](uint8_t b) { return b != 0; });
        EXPECT_EQ(sounding, 2205);
    }
    std::filesystem::remove(folder + "Nuova cartella");
    for (int n = 0; n < 100; ++n) {
        char name[32];
        snprintf(name, sizeof name, n ? "Nuova cartella%02d" : "Nuova cartella", n);
        std::filesystem::create_directories(folder + name);
        if (n == 41) {
            EXPECT_EQ(CreateNewFolder(folder), "Nuova cartella42");
        }
    }
    EXPECT_EQ(CreateNewFolder(folder), "") << "no name for a folder not made";
    EXPECT_FALSE(std::filesystem::exists(folder + "Nuova cartella100"));
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Non è stato possibile creare altre directory");
}

TEST_F(ExplorerPane, ANameTypedOverAnEntryRenamesItsFileUnlessTheNameIsRefused)
{
    MakeEntries(folder, {"notes.xyz"});
    std::ofstream(folder + "notes.xyz") << "kept";
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    const auto itemNamed = [&](const char* name) -> CZQ_ZQTLCViewItem* {
        for (CZQ_ZQTLCViewItem* item = list.GetItemAt(0); item; item = list.GetNextItem(item))
            if (CZQExplorerZqtlcFileList::GetItemFileEntry(item)->GetFileName() == name)
                return item;
        return nullptr;
    };
    // The details look shows a.avi as "a"; its extension stays.
    list.SetViewMode(DetailsMode);
    config.OnListLabelEdit(itemNamed("a.avi"), "clip");
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "no media database here, and no word of it";
    EXPECT_TRUE(std::filesystem::exists(folder + "clip.avi"));
    EXPECT_FALSE(std::filesystem::exists(folder + "a.avi"));
    ASSERT_TRUE(itemNamed("clip.avi")) << "the list shows the new name";
    list.SetViewMode(ListMode);
    struct Refused {
        const char* name;
        const char* message;
    };
    const Refused refused[] = {
        {"b=c.png", "Illegal character(s) used.\n(Characters /\\:=?<>| are not allowed)"},
        {"CLIP.avi", "File o cartella già esistenti."},
        {"B.png", "File o cartella già esistenti."},
    };
    for (const Refused& r : refused) {
        sink.Clear();
        config.OnListLabelEdit(itemNamed("b.png"), r.name);
        const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
        ASSERT_EQ(boxes.size(), 1u) << r.name;
        EXPECT_EQ(boxes[0].text, r.message) << r.name;
        EXPECT_TRUE(std::filesystem::exists(folder + "b.png")) << r.name;
    }
    // A file's companions take its new title when the user agrees.
    std::ofstream(folder + "take.wav") << "wave";
    std::ofstream(folder + "take.H0") << "peaks";
    list.Refresh();
    ASSERT_TRUE(itemNamed("take.wav"));
    sink.QueueAnswer(1);
    list.SetViewMode(DetailsMode);
    config.OnListLabelEdit(itemNamed("take.wav"), "song");
    EXPECT_TRUE(std::filesystem::exists(folder + "song.wav"));
    EXPECT_EQ(tev::test::ReadFileText(std::filesystem::path(folder) / "song.H0"), "peaks");
    EXPECT_FALSE(std::filesystem::exists(folder + "take.H0"));
    list.SetViewMode(ListMode);
    // A file the list does not show is not replaced either.
    config.OnListLabelEdit(itemNamed("b.png"), "notes.xyz");
    EXPECT_TRUE(std::filesystem::exists(folder + "b.png"));
    std::ifstream notes(folder + "notes.xyz");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "kept");
}

// Which kinds show a picture of their folder's "Icons" and which a project's
// own: the visuals, the effect and title files 289 to 304, the two projects.
TEST(ExplorerEntryImages, TheKindsOfIconPicturesAndProjectPictures)
{
    for (int kind : {129, 228, 240, 244, 272, 289, 296, 304, 324, 328, 340})
        EXPECT_TRUE(IsIconPictureKind(kind)) << kind;
    for (int kind : {0, 128, 260, 264, 288, 305, 341})
        EXPECT_FALSE(IsIconPictureKind(kind)) << kind;
    for (int kind : {260, 264})
        EXPECT_TRUE(IsProjectPictureKind(kind)) << kind;
    for (int kind : {129, 262, 289})
        EXPECT_FALSE(IsProjectPictureKind(kind)) << kind;
}

TEST(ExplorerSmallQueries, ProjectFilesAreToldFromTheRest)
{
    tev::test::TempDir temp;
    const std::string folder = temp.Path().string() + "/";
    const struct {
        const char* name;
        bool nonProject;
    } cases[] = {
        {"movie.MVM", false}, {"backup.mv_", false}, {"disc.DIP", false}, {"disc.mfi", true},
        {"show.LMS", false},  {"album.ALB", false},  {"list.zav", false}, {"template.CTF", true},
        {"photo.jpg", true},  {"clip.avi", true},    {"notes.txt", true},
    };
    // None holds a project: the disc project's name alone does not make one.
    for (const auto& c : cases) {
        std::ofstream(folder + c.name) << "x";
        EXPECT_EQ(CExplorerConfigEasy::IsNonProjectFile((folder + c.name).c_str()), c.nonProject) << c.name;
    }
    std::filesystem::create_directory(folder + "sub");
    for (const std::string& none : {folder + "missing.jpg", folder + "sub", std::string()})
        EXPECT_FALSE(CExplorerConfigEasy::IsNonProjectFile(none.c_str())) << none;
    EXPECT_FALSE(CExplorerConfigEasy::IsNonProjectFile(nullptr));
}

TEST(ExplorerSmallQueries, TheSwitchesAnswerTheirFormerStateAndComeBack)
{
    CExplorerConfigEasy config;
    EXPECT_TRUE(config.IsViewStateStoreOn());
    EXPECT_TRUE(config.AreButtonMenusOn());
    // Switched off and back with the answer, as the callers do.
    const bool store = config.EnableViewStateStore(false);
    EXPECT_TRUE(store);
    EXPECT_FALSE(config.IsViewStateStoreOn());
    EXPECT_TRUE(config.AreButtonMenusOn()) << "each switch is its own";
    EXPECT_FALSE(config.EnableViewStateStore(false));
    const bool menus = config.EnableButtonMenus(false);
    EXPECT_TRUE(menus);
    EXPECT_FALSE(config.EnableButtonMenus(true));
    EXPECT_TRUE(config.AreButtonMenusOn());
    EXPECT_FALSE(config.EnableViewStateStore(store));
    EXPECT_TRUE(config.IsViewStateStoreOn());
    CString text = "old";
    config.GetFolderTypeText(&text);
    EXPECT_STREQ(text, "Cartella");
}

TEST_F(ExplorerPane, AFileIsPreviewedArmedFirstAndAnEffectByItsPicture)
{
    KeptServiceTables services;
    PreviewedFiles().clear();
    TransportServices& transport = GetTransportServices();
    transport.StartPreviewPlayback = [](const char* path) { PreviewedFiles().emplace_back(path); };
    static uint32_t state = 1;
    static int previewClass = 0;
    transport.GetPreviewState = [] { return state; };
    transport.GetPreviewFileClass = [](int, const char*) { return previewClass; };
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasy& config = pane->GetConfig();
    const std::string a = folder + "a.avi";
    const struct {
        uint32_t state;
        int previewClass;
        bool skipTypeCheck;
        size_t handedOver;
    } cases[] = {
        {1, 0, false, 2}, {0x120001, 0, false, 2}, {0x20001, 0, false, 1},
        {1, 1, false, 1}, {1, -1, false, 1},       {1, 0, true, 1},
    };
    for (const auto& c : cases) {
        PreviewedFiles().clear();
        state = c.state;
        previewClass = c.previewClass;
        EXPECT_TRUE(config.PreviewFile(a, c.skipTypeCheck, nullptr));
        EXPECT_EQ(PreviewedFiles(), std::vector<std::string>(c.handedOver, a)) << c.state << " " << c.previewClass;
    }
    // Nothing is armed while the arrangement plays.
    state = 1;
    previewClass = 0;
    PreviewedFiles().clear();
    GetAudioEngineServices().IsPlaying = [] { return true; };
    EXPECT_TRUE(config.PreviewFile(a, false, nullptr));
    EXPECT_EQ(PreviewedFiles().size(), 1u);
    GetAudioEngineServices().IsPlaying = nullptr;
    EXPECT_FALSE(config.PreviewFile("", false, nullptr));

    // An effect of the program's video effects shows its picture while no
    // object of the movie can show it.
    const std::string effects = folder + "effects/";
    std::filesystem::create_directory(effects);
    char kept[MAX_PATH] = {};
    GetStandardVideoEffectsFolder(kept, sizeof kept);
    SetImageFXDirectory(effects.c_str());
    char used[MAX_PATH] = {};
    GetStandardVideoEffectsFolder(used, sizeof used);
    ASSERT_EQ(std::string(used), effects);
    for (const char* name : {"Glow.ifx", "Glowpreview.jpg", "Bare.ifx"})
        std::ofstream(effects + name) << "x";
    PreviewedFiles().clear();
    EXPECT_TRUE(config.PreviewFile(effects + "Glow.ifx", true, nullptr));
    EXPECT_TRUE(config.PreviewFile(effects + "Bare.ifx", true, nullptr));
    EXPECT_TRUE(config.PreviewFile(a, true, nullptr));
    EXPECT_EQ(PreviewedFiles(), (std::vector<std::string>{effects + "Glowpreview.jpg", effects + "Bare.ifx", a}));
    SetImageFXDirectory(kept);

    // The recorder previews nothing.
    GetTvRecorderServices().IsRecorderMode = [] { return true; };
    PreviewedFiles().clear();
    EXPECT_FALSE(config.PreviewFile(a, true, nullptr));
    EXPECT_TRUE(PreviewedFiles().empty());
}

TEST_F(ExplorerPane, TheFolderShownAnswersItsRegisteredLook)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasy& config = pane->GetConfig();
    pane->BrowseTo(folder);
    ASSERT_TRUE(config.GetViewHandler());
    config.GetViewHandler()->SetViewForPath(folder, IconsMode);
    EXPECT_EQ(config.GetCurrentFolderViewMode(), IconsMode);
    config.GetViewHandler()->SetViewForPath(folder, ListMode);
    EXPECT_EQ(config.GetCurrentFolderViewMode(), ListMode);
    const std::string other = (temp.Path() / "other").string() + "/";
    std::filesystem::create_directory(other);
    pane->BrowseTo(other.c_str());
    EXPECT_EQ(config.GetCurrentFolderViewMode(), 0) << "nothing registered";
}

TEST_F(ExplorerPane, AVideoDiscThatArrivesOpensAndAnyOtherVolumeIsReadAgain)
{
    ASSERT_TRUE(MakePane());
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    // D: a data volume, F: a video disc (nothing beside its VIDEO_TS).
    const std::string data = (temp.Path() / "data").string(), disc = (temp.Path() / "disc").string();
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(disc + "/VIDEO_TS");
    std::ofstream(disc + "/VIDEO_TS/VTS_01_1.VOB") << "x";
    SetDriveRoot('D', data.c_str(), DRIVE_REMOVABLE);
    SetDriveRoot('F', disc.c_str(), DRIVE_CDROM);
    const auto arrive = [](DWORD units) {
        GetExplorerServices().ForwardExplorerDeviceChange(DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, units);
    };
    pane->BrowseTo(folder);
    std::ofstream(folder + "new.avi") << "x";
    arrive(1u << ('D' - 'A'));
    EXPECT_STREQ(list.GetCurrentPath(), ("fs::" + folder).c_str()) << "a data volume only refreshes";
    const std::vector<std::string> shown = ShownNames(list);
    EXPECT_NE(std::ranges::find(shown, "new.avi"), shown.end()) << "the list was read again";
    // Not a volume: nothing happens.
    GetExplorerServices().ForwardExplorerDeviceChange(DBT_DEVICEARRIVAL, 3, 1u << ('F' - 'A'));
    EXPECT_STREQ(list.GetCurrentPath(), ("fs::" + folder).c_str());
    // D and F together, D first: the disc of F opens.
    arrive(1u << ('D' - 'A') | 1u << ('F' - 'A'));
    const std::string opened = list.GetCurrentPath().GetString();
    EXPECT_EQ(opened.rfind("vb::\n" + disc + "/VIDEO_TS", 0), 0u) << opened;
    EXPECT_EQ(list.GetContentKind(), VideoDiscPath);
    SetDriveRoot('D', nullptr);
    SetDriveRoot('F', nullptr);
}

TEST_F(ExplorerPane, EveryDeviceChangeReachesTheMediaPool)
{
    ASSERT_TRUE(MakePane());
    struct Heard {
        HWND window;
        WPARAM event;
        DWORD deviceType;
    };
    static std::vector<Heard> heard;
    heard.clear();
    HHOOK hook = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int, WPARAM, LPARAM l) -> LRESULT {
            if (const auto* sent = reinterpret_cast<CWPSTRUCT*>(l); sent->message == WM_DEVICECHANGE)
                heard.push_back(
                    {sent->hwnd, sent->wParam,
                     sent->lParam ? reinterpret_cast<DEV_BROADCAST_HDR*>(sent->lParam)->dbch_devicetype : DWORD(-1)});
            return 0;
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    // A port, then a volume no drive of the map holds.
    GetExplorerServices().ForwardExplorerDeviceChange(DBT_DEVICEARRIVAL, 3, 1u << ('F' - 'A'));
    GetExplorerServices().ForwardExplorerDeviceChange(DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, 1u << ('Q' - 'A'));
    UnhookWindowsHookEx(hook);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].window, pane->m_hWnd);
    EXPECT_EQ(heard[0].event, WPARAM(DBT_DEVICEARRIVAL));
    EXPECT_EQ(heard[0].deviceType, 3u);
    EXPECT_EQ(heard[1].window, pane->m_hWnd);
    EXPECT_EQ(heard[1].event, WPARAM(DBT_DEVICEREMOVECOMPLETE));
    EXPECT_EQ(heard[1].deviceType, DWORD(DBT_DEVTYP_VOLUME));
}

namespace {

// The files tab's tool bar: its buttons open their folders and keep the
// pressed one checked alone.
class ExplorerFolderButtons : public ExplorerPane {
protected:
    std::string Shown() { return std::string(pane->GetFileList()->GetCurrentPath()); }
    int Checked(const char* name) { return pane->GetToolBarButton(name)->GetCheck(); }
};

TEST_F(ExplorerFolderButtons, AButtonOpensItsFolderAndTheActiveOneAgainOnlyWhenTheProgramPressesIt)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    // The program gives a button a folder and presses it.
    EXPECT_FALSE(config.AssignButtonFolder(folder, "IDC_BUTTON_NOWHERE"));
    ASSERT_TRUE(config.AssignButtonFolder(folder, "IDC_BUTTON_OWN_VIDEOS"));
    EXPECT_EQ(config.GetButtonFolder("IDC_BUTTON_OWN_VIDEOS"), "fs::" + folder);
    ASSERT_TRUE(config.AssignButtonFolder("C:\\Video\\", "IDC_BUTTON_OWN_MUSIC"));
    EXPECT_EQ(config.GetButtonFolder("IDC_BUTTON_OWN_MUSIC"), "fs::C:\\Video") << "its backslash dropped";
    ASSERT_TRUE(config.AssignButtonFolder(folder, "IDC_BUTTON_OWN_VIDEOS"));
    EXPECT_EQ(Shown(), "fs::" + folder);
    EXPECT_EQ(config.GetActiveButton(), "IDC_BUTTON_OWN_VIDEOS");
    EXPECT_EQ(Checked("IDC_BUTTON_OWN_VIDEOS"), 1);
    EXPECT_EQ(Checked("IDC_BUTTON_OWN_MUSIC"), 0);
    // The strip knows the tab's checked button that opens a folder.
    EXPECT_EQ(pane->GetTabStrip()->GetCheckedFolderButton(EXPLORER_TAB_FIRST), "IDC_BUTTON_OWN_VIDEOS");
    EXPECT_EQ(pane->GetTabStrip()->GetCheckedFolderButton(EXPLORER_TAB_TITLES), "") << "never pressed";
    EXPECT_EQ(pane->GetTabStrip()->GetCheckedFolderButton(EXPLORER_TAB_LAST_SWITCHED), "") << "no buttons listed";
    // Elsewhere no button is checked; the active one stays what it was.
    const std::string inner = folder + "inner/";
    std::filesystem::create_directories(inner);
    pane->BrowseTo(inner);
    EXPECT_EQ(Checked("IDC_BUTTON_OWN_VIDEOS"), 0);
    EXPECT_EQ(config.GetActiveButton(), "IDC_BUTTON_OWN_VIDEOS");
    // The user's press of the active button leaves the list where it is;
    // the program's opens the button's folder again.
    pane->GetToolBarButton("IDC_BUTTON_OWN_VIDEOS")->Click();
    EXPECT_EQ(Shown(), "fs::" + inner);
    EXPECT_TRUE(pane->PressToolbarButton("IDC_BUTTON_OWN_VIDEOS"));
    EXPECT_EQ(Shown(), "fs::" + folder);
    // Back on the button's folder by the list, the button is checked again.
    pane->BrowseTo(inner);
    pane->BrowseTo(folder);
    EXPECT_EQ(Checked("IDC_BUTTON_OWN_VIDEOS"), 1);
    // The drives' button lists the drives.
    pane->GetToolBarButton("IDC_BUTTON_DRIVES")->Click();
    EXPECT_EQ(Shown(), "fs::");
    EXPECT_EQ(config.GetActiveButton(), "IDC_BUTTON_DRIVES");
}

TEST_F(ExplorerFolderButtons, TheCdromButtonOpensAVideoDiscWhenTheUserPressesIt)
{
    const std::string disc = (temp.Path() / "disc").string();
    std::filesystem::create_directories(disc + "/VIDEO_TS");
    std::ofstream(disc + "/VIDEO_TS/VTS_01_1.VOB") << "x";
    SetDriveRoot('F', disc.c_str(), DRIVE_CDROM);
    ASSERT_TRUE(MakePane());
    EXPECT_EQ(pane->GetConfig().GetButtonFolder("IDC_BUTTON_CDROM"), disc + "/");
    pane->GetToolBarButton("IDC_BUTTON_CDROM")->Click();
    EXPECT_EQ(Shown().rfind("vb::\n" + disc + "/", 0), 0u) << Shown();
    EXPECT_EQ(pane->GetFileList()->GetContentKind(), VideoDiscPath);
    EXPECT_EQ(pane->GetConfig().GetActiveButton(), "") << "no button holds the disc's video location";
    // Pressed by the program it opens the plain folder.
    EXPECT_TRUE(pane->PressToolbarButton("IDC_BUTTON_CDROM"));
    EXPECT_EQ(Shown(), "fs::" + disc + "/");
    // So does the user's press while the disc-file view is on.
    pane->GetConfig().DispatchFileCommand(36843, nullptr);
    pane->GetToolBarButton("IDC_BUTTON_DRIVES")->Click();
    pane->GetToolBarButton("IDC_BUTTON_CDROM")->Click();
    EXPECT_EQ(Shown(), "fs::" + disc + "/");
    pane->GetConfig().DispatchFileCommand(36843, nullptr);
    SetDriveRoot('F', nullptr);
}

TEST_F(ExplorerFolderButtons, TheLastTabComesBackUnlessItsFolderWent)
{
    // Each pane made takes the next record, whichever test made the ones before.
    const auto everyRecord = [](const std::string& tab, const std::string& directory) {
        for (ExplorerViewState& record : ExplorerViewStates()) {
            record.lastActiveTab = tab;
            record.lastActiveDirectory = directory;
        }
    };
    everyRecord("IDC_BUTTON_DRIVES", "fs::" + folder);
    ASSERT_TRUE(MakePane());
    EXPECT_EQ(pane->GetConfig().GetActiveButton(), "IDC_BUTTON_DRIVES");
    EXPECT_EQ(Shown(), "fs::");
    EXPECT_EQ(Checked("IDC_BUTTON_DRIVES"), 1);
    DestroyWindow(pane->m_hWnd);
    // A folder that went: the projects' button.
    everyRecord("IDC_BUTTON_DRIVES", "fs::" + folder + "gone/");
    ASSERT_TRUE(MakePane());
    EXPECT_EQ(pane->GetConfig().GetActiveButton(), "IDC_BUTTON_MYOWN");
    EXPECT_EQ(Checked("IDC_BUTTON_MYOWN"), 1);
    DestroyWindow(pane->m_hWnd);
    // No button of that name: the folder alone.
    everyRecord("IDC_BUTTON_NOWHERE", "fs::" + folder);
    ASSERT_TRUE(MakePane());
    EXPECT_EQ(Shown(), "fs::" + folder);
    EXPECT_EQ(Checked("IDC_BUTTON_MYOWN"), 0);
    // With the record's store switched off the configuration keeps its own.
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    (void)config.EnableViewStateStore(false);
    ASSERT_TRUE(config.AssignButtonFolder(folder, "IDC_BUTTON_OWN_MUSIC"));
    config.RestoreLastTab();
    EXPECT_EQ(config.GetActiveButton(), "IDC_BUTTON_OWN_MUSIC");
}

std::vector<std::string>& WindowButtonCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

TEST_F(ExplorerFolderButtons, TheBrowserAndPhotoManagerButtonsCallTheirWindows)
{
    KeptServiceTables kept;
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    std::vector<std::string>& calls = WindowButtonCalls();
    calls.clear();
    const std::string active = config.GetActiveButton();
    GetOnlineServices().OpenContentServiceBrowser = [] { WindowButtonCalls().push_back("browser"); };
    GetMainFrameServices().PostToMainFrame = [](uint32_t message, uintptr_t wParam, intptr_t) {
        if (message == WM_COMMAND && wParam == 34634)
            WindowButtonCalls().push_back("photos");
    };
    for (const char* name : {"IDC_BTN_EMBEDDED_BROWSER", "IDC_BTN_EMBEDDED_BROWSER_2", "IDC_BTN_LORQUEN",
                             "X_IDC_BTN_EMBEDDED_BROWSER", "IDC_BTN_EMBEDDED"})
        config.OnToolbarButtonPressed(name, 0, kSyntheticPressId);
    EXPECT_EQ(calls, (std::vector<std::string>{"browser", "browser", "photos"}));
    EXPECT_EQ(config.GetActiveButton(), active) << "none of them is a tool bar's button";
}

// A button's menu by the kind of button: a user button may be renamed,
// removed and moved, a folder button only get new links beside it; the
// database button has its own, and a "BUTTON_NO_" button none.
TEST_F(ExplorerFolderButtons, EachButtonsMenuOffersTheLinkCommandsItsKindAllows)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    pane->BrowseTo(folder);
    ASSERT_TRUE(config.AddLinkButton(folder, "Mine"));
    const std::string user = "IDC_USER_BUTTON_00000";
    ASSERT_EQ(config.GetButtonFolder(user), "fs::" + folder);
    const auto enabled = [](JX_Menu& menu) {
        std::vector<UINT> ids;
        for (int i = 0; i < int(menu.GetMenuItemCount()); ++i)
            if (const UINT id = menu.GetMenuItemID(i); id && !(menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED))
                ids.push_back(id);
        return ids;
    };
    struct Case {
        std::string name;
        bool menu;
        std::vector<UINT> enabled;
    };
    const std::vector<Case> cases{
        {user, true, {34232, 34233, 33418, 33414, 33413, 33623}},
        {"IDC_BUTTON_MYOWN", true, {33418, 33623}},
        {"IDC_BUTTON_DATABASE", true, {6373, 6374}},
        {"BUTTON_NO_HELP", false, {}},
    };
    for (const Case& c : cases) {
        JX_Menu menu;
        EXPECT_EQ(config.BuildButtonMenu(menu, c.name), c.menu) << c.name;
        if (c.menu) {
            EXPECT_EQ(enabled(menu), c.enabled) << c.name;
        }
    }
    // A tool bar that hides the browse controls takes no links.
    pane->OnTabCommand(EXPLORER_TAB_EFFECTS);
    if (!config.AreBrowseControlsShown()) {
        JX_Menu menu;
        ASSERT_TRUE(config.BuildButtonMenu(menu, user));
        EXPECT_EQ(enabled(menu), (std::vector<UINT>{33414, 33413, 33623}));
    }
}

TEST_F(ExplorerFolderButtons, AButtonsMenuSetsItsFolderShowsItsPropertiesAndRemovesALink)
{
    const SaveSampleBaseInfo settings = SaveSampleBase;
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    const std::string music = GetMyAudioDirectory();
    pane->BrowseTo(folder);
    // The list's folder becomes the own-music button's and the setting's.
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33587, "IDC_BUTTON_OWN_MUSIC"), 1);
    EXPECT_EQ(config.GetButtonFolder("IDC_BUTTON_OWN_MUSIC"), "fs::" + folder);
    EXPECT_EQ(WithTrailingSlash(GetMyAudioDirectory()), folder);
    EXPECT_EQ(WithTrailingSlash(SaveSampleBase.AudioPath), folder) << "the setting that is saved";
    SetMyAudioDirectory(music.c_str());
    // The records button's folder becomes the capture folder; a button
    // without a setting keeps no folder anywhere.
    const std::string capture = ExplorerWorkFolder(kWorkFolderCapture);
    const std::string visuals = std::string(SaveSampleBase.VisualsDirectory);
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33587, "IDC_BUTTON_DOWNLOADS"), 1);
    EXPECT_EQ(ExplorerWorkFolder(kWorkFolderCapture), capture);
    EXPECT_EQ(std::string(SaveSampleBase.VisualsDirectory), visuals);
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33587, "IDC_RECORDS"), 1);
    EXPECT_EQ(WithTrailingSlash(ExplorerWorkFolder(kWorkFolderCapture)), folder);
    (void)SetPathSetting(kWorkFolderCapture, nullptr, capture.c_str(), 0);
    // Without an active list nothing changes.
    const std::string records = config.GetButtonFolder("IDC_RECORDS");
    CZQExplorerZqtlcFileList* active = config.GetActiveExplorerFileList();
    (void)config.SetActiveFileList(nullptr);
    config.AssignCurrentFolderToButton("IDC_RECORDS");
    config.ChooseFolderForButton("IDC_RECORDS");
    EXPECT_EQ(config.GetButtonFolder("IDC_RECORDS"), records);
    (void)config.SetActiveFileList(active);

    // The properties of a button's folder; the process stays in its folder.
    char before[4096] = {};
    ASSERT_TRUE(getcwd(before, sizeof before));
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33623, "IDC_BUTTON_OWN_MUSIC"), 1);
    std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Tipo: "), std::string::npos) << boxes[0].text;
    char after[4096] = {};
    ASSERT_TRUE(getcwd(after, sizeof after));
    EXPECT_STREQ(after, before);
    // A database button's and an unreadable folder's show nothing.
    ASSERT_TRUE(config.AddLinkButton("db::\nYear\n", "Years"));
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33623, "IDC_USER_BUTTON_00000"), 1);
    EXPECT_FALSE(config.ShowFolderProperties(folder + "missing"));
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);

    // A link is removed, a folder button stays; other ids are not the menu's.
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33414, "IDC_BUTTON_MYOWN"), 1);
    EXPECT_FALSE(config.GetButtonFolder("IDC_BUTTON_MYOWN").empty());
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33414, "IDC_USER_BUTTON_00000"), 1);
    EXPECT_EQ(config.GetButtonFolder("IDC_USER_BUTTON_00000"), "");
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33415, "IDC_BUTTON_MYOWN"), 0);
    SaveSampleBase = settings;
}

// "Scegli path standard..." gives an own-media button the folder chosen,
// keeps it in the button's setting and shows it; the records button's
// setting follows only a folder the list shows.
TEST_F(ExplorerFolderButtons, AFolderChosenForAButtonIsShownAndKeptInItsSetting)
{
    const SaveSampleBaseInfo settings = SaveSampleBase;
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    const std::string music = GetMyAudioDirectory();
    const std::string chosen = folder + "chosen";
    std::filesystem::create_directories(chosen);
    pane->BrowseTo(folder);
    static std::vector<std::string> titles;
    titles.clear();
    static std::string answer;
    answer = chosen;
    SetFileDialogAnswer([](const FileDialogRequest& request, std::vector<std::string>* paths) {
        titles.push_back(request.title + " from " + request.folder);
        if (answer.empty())
            return false;
        *paths = {answer};
        return true;
    });
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33588, "IDC_BUTTON_OWN_MUSIC"), 1);
    EXPECT_EQ(config.GetButtonFolder("IDC_BUTTON_OWN_MUSIC"), "fs::" + chosen);
    EXPECT_EQ(WithoutTrailingSeparators(GetMyAudioDirectory()), chosen);
    EXPECT_EQ(Shown(), "fs::" + chosen);
    SetMyAudioDirectory(music.c_str());
    const std::string capture = ExplorerWorkFolder(kWorkFolderCapture);
    const std::string visuals = std::string(SaveSampleBase.VisualsDirectory);
    pane->BrowseTo(folder);
    config.ChooseFolderForButton("IDC_RECORDS");
    EXPECT_EQ(config.GetButtonFolder("IDC_RECORDS"), "fs::" + chosen);
    EXPECT_EQ(ExplorerWorkFolder(kWorkFolderCapture), capture) << "only the button changes";
    EXPECT_EQ(std::string(SaveSampleBase.VisualsDirectory), visuals);
    // Cancelled, nothing changes.
    answer.clear();
    pane->BrowseTo(folder);
    config.ChooseFolderForButton("IDC_BUTTON_OWN_MUSIC");
    EXPECT_EQ(config.GetButtonFolder("IDC_BUTTON_OWN_MUSIC"), "fs::" + chosen);
    EXPECT_EQ(Shown(), "fs::" + folder);
    SetFileDialogAnswer(nullptr);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], "Scegli path standard... from " + folder) << "it starts where the list is";
    SaveSampleBase = settings;
}

// The scanner programs the machine's settings name start with "/mediascan"
// and nothing else; a key without a name, a relative path or a file that
// cannot run starts nothing, and the menu tells the user.
TEST_F(ExplorerFolderButtons, TheMachinesScannerProgramStartsWithItsArgumentAlone)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    const std::string scanner = temp.Path().string() + "/scanner";
    const std::string heard = temp.Path().string() + "/heard";
    tev::test::WriteFileText(scanner, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + heard + ".part\"; mv \"" + heard +
                                          ".part\" \"" + heard + "\"\n");
    std::filesystem::permissions(scanner, std::filesystem::perms::owner_all);
    const char* key = "Software\\Orvex\\Common\\Database\\AudioScanner\\";
    const auto setKey = [&](const char* name, const std::string& path) {
        (void)RegDeleteKey(HKEY_LOCAL_MACHINE, key);
        HKEY made = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr),
                  ERROR_SUCCESS);
        if (name)
            (void)RegSetValueEx(made, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), DWORD(strlen(name) + 1));
        (void)RegSetValueEx(made, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                            DWORD(path.size() + 1));
        (void)RegCloseKey(made);
    };
    EXPECT_FALSE(config.StartMediaScanner(true)) << "no key";
    setKey(nullptr, scanner);
    EXPECT_FALSE(config.StartMediaScanner(true)) << "no name";
    setKey("Scanner", "scanner");
    EXPECT_FALSE(config.StartMediaScanner(true)) << "a relative path";
    setKey("Scanner", temp.Path().string());
    EXPECT_FALSE(config.StartMediaScanner(true)) << "a folder";
    // The menu tells the user when nothing started.
    EXPECT_EQ(config.ExecuteButtonMenuCommand(6374, "IDC_BUTTON_DATABASE"), 1);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, StringTableText(6419));
    EXPECT_FALSE(config.StartMediaScanner(false)) << "the pictures' scanner has no key";

    // Picked from the menu, the music scanner starts and the pictures' one,
    // which has no key, is told about.
    setKey("Scanner", scanner);
    EXPECT_EQ(config.ExecuteButtonMenuCommand(6374, "IDC_BUTTON_DATABASE"), 1);
    EXPECT_EQ(config.ExecuteButtonMenuCommand(6373, "IDC_BUTTON_DATABASE"), 1);
    const std::vector<UiEvent> told = sink.Events(UiEventKind::Box);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].text, StringTableText(6418));
    ASSERT_TRUE(tev::test::WaitUntil([&] { return std::filesystem::exists(heard); }));
    std::filesystem::remove(heard);
    EXPECT_TRUE(config.StartMediaScanner(true));
    ASSERT_TRUE(tev::test::WaitUntil([&] { return std::filesystem::exists(heard); }));
    std::ifstream in(heard);
    std::string arguments((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(arguments, "/mediascan|");
    (void)RegDeleteKey(HKEY_LOCAL_MACHINE, key);
}

// "Rinomina link" lets the user type the link's caption over it: Enter
// takes it, Escape gives it up.
TEST_F(ExplorerFolderButtons, ALinkIsRenamedByTypingOverItsCaption)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    pane->BrowseTo(folder);
    ASSERT_TRUE(config.AddLinkButton(folder, "Mine"));
    PumpWindowMessages();
    const std::string user = "IDC_USER_BUTTON_00000";
    const auto caption = [&] {
        CString text;
        pane->GetToolBarButton(user.c_str())->GetWindowText(text);
        return std::string(text);
    };
    const auto typeAnd = [&](const char* text, UINT key) {
        const HWND field = ::GetFocus();
        char kind[16] = {};
        ASSERT_TRUE(field && ::GetClassName(field, kind, sizeof kind) > 0);
        ASSERT_STRCASEEQ(kind, "Edit");
        ::SetWindowText(field, text);
        InjectKey(key, true);
        InjectKey(key, false);
        PumpWindowMessages();
    };
    EXPECT_FALSE(config.RenameLinkButton("IDC_USER_BUTTON_00077")) << "no such button";
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33413, user), 1);
    PumpWindowMessages();
    typeAnd("Vacanze", VK_ESCAPE);
    EXPECT_EQ(caption(), "Mine");
    EXPECT_EQ(config.ExecuteButtonMenuCommand(33413, user), 1);
    PumpWindowMessages();
    typeAnd("Vacanze", VK_RETURN);
    EXPECT_EQ(caption(), "Vacanze");
    // The record keeps the new caption.
    ExplorerViewState* record = config.GetViewState();
    ASSERT_TRUE(record);
    config.StoreViewState(true);
    bool kept = false;
    for (const auto& [name, entry] : record->userButtons)
        kept = kept || entry.caption == "Vacanze";
    EXPECT_TRUE(kept);
}

// A right click on a tool-bar button opens its menu; a pick runs for that
// button.
TEST_F(ExplorerFolderButtons, ARightClickOnAButtonOpensItsMenu)
{
    ASSERT_TRUE(MakePane());
    ASSERT_EQ(GetExplorerServices().SetExplorerButtonFolder(folder.c_str(), kExplorerProjectsButton), 1);
    PumpWindowMessages();
    CZQ_UniButton* button = pane->GetToolBarButton("IDC_BUTTON_MYOWN");
    ASSERT_TRUE(button && button->IsWindowVisible());
    RECT r{};
    button->GetWindowRect(&r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The menu opens as the button goes down; its last item, the
    // properties, is picked by the keys that wait behind the press.
    InjectMouseMove(at.x, at.y);
    InjectMouseButton(MouseButton::Right, true, at.x, at.y);
    InjectKey(VK_UP, true);
    InjectKey(VK_UP, false);
    InjectKey(VK_RETURN, true);
    InjectKey(VK_RETURN, false);
    PumpWindowMessages();
    InjectMouseButton(MouseButton::Right, false, at.x, at.y);
    PumpWindowMessages();
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Tipo: "), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.rfind("media\n", 0), 0u) << "the button's folder: " << boxes[0].text;
}

TEST_F(ExplorerFolderButtons, TheMainFramesLocationIsShownAndItsStringFreed)
{
    ASSERT_TRUE(MakePane());
    EXPECT_EQ(pane->SendMessage(kExplorerBrowseToMessage, WPARAM(new CString(("fs::" + folder).c_str())), 77), 77);
    EXPECT_EQ(Shown(), "fs::" + folder);
    // The front tab's list goes there, the files tab's stays.
    std::filesystem::create_directories(folder + "titles");
    pane->OnTabCommand(EXPLORER_TAB_TITLES);
    CZQExplorerZqtlcFileList* titles = pane->GetTabConfig(EXPLORER_TAB_TITLES)->GetActiveExplorerFileList();
    ASSERT_NE(titles, nullptr);
    ASSERT_NE(titles, pane->GetFileList());
    pane->SendMessage(kExplorerBrowseToMessage, WPARAM(new CString(("fs::" + folder + "titles/").c_str())), 0);
    EXPECT_EQ(AppendSchemeSeparator(titles->GetCurrentPath().GetString()), "fs::" + folder + "titles/");
    EXPECT_EQ(Shown(), "fs::" + folder);
    // Freed also without a string; the pane keeps its smallest size.
    EXPECT_EQ(pane->SendMessage(kExplorerBrowseToMessage, 0, 5), 5);
    MINMAXINFO info{};
    pane->SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 350);
    EXPECT_EQ(info.ptMinTrackSize.y, 230);
    // Help on the pane asks for the base topic of the windows.
    static std::vector<uint32_t> topics;
    topics.clear();
    GetShellServices().ShowHelpTopic = [](uint32_t topic) { topics.push_back(topic); };
    EXPECT_EQ(pane->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(10, 10)), 0x20000);
    EXPECT_EQ(pane->SendMessage(WM_COMMANDHELP, 0, 0), TRUE);
    GetShellServices().ShowHelpTopic = nullptr;
    EXPECT_EQ(topics, std::vector<uint32_t>{0x20000});
}

TEST_F(ExplorerFolderButtons, AToolBarScrollsItsButtonsOnlyWhileTheyDoNotFit)
{
    ASSERT_TRUE(MakePane());
    // Five titles fit: no scroll bar, the sheet at its top.
    pane->OnTabCommand(EXPLORER_TAB_TITLES);
    CZQ_ToolBar* titles = pane->GetTabConfig(EXPLORER_TAB_TITLES)->GetTabToolBar(EXPLORER_TAB_TITLES);
    EXPECT_FALSE(Shows(titles->GetScrollBar()));
    EXPECT_EQ(titles->GetScrollOffset(false), 0);
    // The effects' buttons do not: each press of the arrow away from the
    // start moves the sheet up by a button and its gap, to its end at most.
    pane->OnTabCommand(EXPLORER_TAB_EFFECTS);
    CExplorerConfigEasyKRVT& config = *pane->GetTabConfig(EXPLORER_TAB_EFFECTS);
    CZQ_ToolBar* effects = config.GetTabToolBar(EXPLORER_TAB_EFFECTS);
    ASSERT_TRUE(Shows(effects->GetScrollBar()));
    // The scroll bar stands at the tool bar's right edge, as high as its buttons' area.
    RECT barRect{}, toolBarRect{};
    effects->GetScrollBar()->GetWindowRect(&barRect);
    effects->GetWindowRect(&toolBarRect);
    EXPECT_EQ(barRect.right, toolBarRect.right);
    EXPECT_GE(barRect.top, toolBarRect.top);
    EXPECT_LE(barRect.bottom, toolBarRect.bottom);
    RECT first{};
    effects->GetFirstVisibleButton(false)->GetWindowRect(&first);
    const int step = int(first.bottom - first.top) + 2;
    const RECT sheet = effects->GetSheetRect(), window = effects->GetButtonWindowRect();
    const int end = int(sheet.bottom - sheet.top) - int(window.bottom - window.top);
    ASSERT_GT(end, step);
    const CZQ_Sender sender(effects, 0);
    for (int press = 1; press <= 3; ++press) {
        config.zqtbScrollBarButtonPressed(sender, false);
        EXPECT_EQ(effects->GetScrollOffset(false), -std::min(press * step, end)) << press;
        EXPECT_EQ(config.GetToolBarScrollPos(), std::min(press * step, end)) << press;
    }
    config.zqtbScrollBarButtonPressed(sender, true);
    EXPECT_EQ(config.GetToolBarScrollPos(), std::min(3 * step, end) - step);
    config.zqtbScrollBarButtonPressed(sender, true);
    config.zqtbScrollBarButtonPressed(sender, true);
    config.zqtbScrollBarButtonPressed(sender, true);
    EXPECT_EQ(config.GetToolBarScrollPos(), 0) << "not above its start";
    // The scroll bar's own moves move the sheet with it.
    SCROLLINFO info{};
    info.nPos = 10;
    config.zqtbScrollInfoChanged(sender, &info);
    EXPECT_EQ(effects->GetScrollOffset(false), -10);
    // A tool bar that is none of the tabs' is not heard.
    config.zqtbScrollBarButtonPressed(CZQ_Sender(titles + 1, 0), false);
    EXPECT_EQ(config.GetToolBarScrollPos(), 10);
}

// The tip a window's tool tips ask its owner for, as they ask it: the
// status line's texts go to StatusTexts(), the notification's to the answer.
struct AskedTip {
    LRESULT handled;
    std::string tip;
};
AskedTip AskForTip(CWnd* owner, CWnd* control)
{
    NMTTDISPINFO info{};
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(control->m_hWnd);
    info.hdr.code = TTN_NEEDTEXT;
    info.uFlags = TTF_IDISHWND;
    const LRESULT handled = owner->SendMessage(WM_NOTIFY, WPARAM(control->GetDlgCtrlID()),
                                               reinterpret_cast<LPARAM>(&info));
    return {handled, info.lpszText ? info.lpszText : ""};
}

// The files tab's browse controls say what they do: the status line their
// string up to its line feed, the tip the rest; the path box's tip names
// the folder shown as the pane's other parts get it, without its kind;
// a control without a tip is not answered.
TEST_F(ExplorerFolderButtons, TheBrowseControlsTipsShowTheirStringsInTheStatusLineAndTheTip)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    PumpWindowMessages();
    GetMainFrameServices().SetStatusText = [](const char* text) { StatusTexts().emplace_back(text); };
    CZQExplorerMainWindow* window = pane->GetConfig().GetMainWindow();
    const struct {
        const char* control;
        LRESULT handled;
        std::vector<std::string> status;
        std::string tip;
    } cases[] = {
        {"IDC_BTN_EXPBROWSEPREV", 1, {"Sfoglia all'indietro le directory aperte di recente"}, "Indietro"},
        {"IDC_BTN_EXPBROWSEUP", 1, {"Directory precedente"}, "Directory precedente (Backspace)"},
        {"IDC_CBB_EXPPATH", 1, {"Seleziona la directory attiva"}, folder},
        {"IDC_BTN_EXPADD", 1, {""}, ""},
        {"IDC_ZQTLC2", 0, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        CWnd* control = window->GetControlWindow(c.control);
        ASSERT_NE(control, nullptr);
        StatusTexts().clear();
        const AskedTip asked = AskForTip(window, control);
        EXPECT_EQ(asked.handled, c.handled);
        EXPECT_EQ(StatusTexts(), c.status);
        EXPECT_EQ(asked.tip, c.tip);
    }
    GetMainFrameServices().SetStatusText = nullptr;
}

// A tab button's tip is its tab command's: the motion tab's string is
// empty, so the status line is cleared.
TEST_F(ExplorerFolderButtons, TheTabButtonsTipsAreTheirTabCommandsStrings)
{
    ASSERT_TRUE(MakePane());
    StatusTexts().clear();
    GetMainFrameServices().SetStatusText = [](const char* text) { StatusTexts().emplace_back(text); };
    for (int tab : {EXPLORER_TAB_FIRST, EXPLORER_TAB_EFFECTS, EXPLORER_TAB_LAST_SWITCHED}) {
        const AskedTip asked = AskForTip(pane->GetTabStrip(), pane->GetTabButton(tab));
        EXPECT_EQ(asked.handled, 1) << tab;
        EXPECT_EQ(asked.tip, "") << tab;
    }
    EXPECT_EQ(StatusTexts(),
              (std::vector<std::string>{"File Manager (Tast H)", "File multimediali online (Tasto K)", ""}));
    GetMainFrameServices().SetStatusText = nullptr;
}

// Resting on the path box with the program's tips on shows the folder it
// holds in the tip below the pointer, on the user clock.
TEST_F(ExplorerFolderButtons, RestingOnThePathBoxShowsTheFolderShownInItsTip)
{
    ASSERT_TRUE(MakePane());
    pane->BrowseTo(folder);
    PumpWindowMessages();
    (void)GetExplorerServices().EnableExplorerToolTips(true);
    CZQExplorerMainWindow* window = pane->GetConfig().GetMainWindow();
    CWnd* box = window->GetControlWindow("IDC_CBB_EXPPATH");
    ASSERT_TRUE(box && box->IsWindowVisible());
    ASSERT_NE(window->GetToolTips(), nullptr);
    RECT r{};
    box->GetWindowRect(&r);
    UseManualUserClock(GetUserClockTime());
    InjectMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int ms = 0; ms < 800; ms += 20) {
        AdvanceUserClock(20);
        PumpWindowMessages();
    }
    EXPECT_EQ(window->GetToolTips()->GetShownTool(), box->m_hWnd);
    EXPECT_EQ(window->GetToolTips()->GetShownText(), folder);
    SaveWindowScreenshot(window->GetToolTips()->m_hWnd, "media-pool-path-tip");
    UseRealUserClock();
}

// The program's tool-tip switch reaches the pane's skinned windows: the
// strip of tabs and the files tab's explorer window keep tips while it is on.
TEST_F(ExplorerFolderButtons, TheToolTipSwitchReachesThePanesWindows)
{
    EXPECT_EQ(GetExplorerServices().EnableExplorerToolTips(true), 0) << "no pane";
    ASSERT_TRUE(MakePane());
    CZQ_BeautyDialog* windows[] = {pane->GetTabStrip(), pane->GetConfig().GetMainWindow()};
    for (bool on : {true, false, true}) {
        (void)GetExplorerServices().EnableExplorerToolTips(on);
        for (CZQ_BeautyDialog* window : windows)
            EXPECT_EQ(window->GetToolTips() != nullptr, on) << on;
    }
    EXPECT_EQ(CExplorerLayoutWindow::EnableToolTipsOfTree(nullptr, true), 0);
    EXPECT_EQ(CExplorerLayoutWindow::EnableToolTipsOfTree(pane->GetTabStrip(), false), 1);
    EXPECT_EQ(pane->GetTabStrip()->GetToolTips(), nullptr);
}

// The frame's tool-tip command switches the pane's tips with the program's.
TEST_F(ExplorerFolderButtons, TheFramesToolTipCommandSwitchesThePanesTips)
{
    ASSERT_TRUE(MakePane());
    const int32_t saved = SaveSampleBase.Flags2;
    SaveSampleBase.Flags2 &= ~kTooltipsOnFlag;
    InstallMainFrameServices();
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    CZQ_BeautyDialog* windows[] = {pane->GetTabStrip(), pane->GetConfig().GetMainWindow()};
    for (bool on : {true, false}) {
        ::SendMessage(frame->m_hWnd, WM_COMMAND, 33261, 0);
        EXPECT_EQ((SaveSampleBase.Flags2 & kTooltipsOnFlag) != 0, on);
        for (CZQ_BeautyDialog* window : windows)
            EXPECT_EQ(window->GetToolTips() != nullptr, on) << on;
    }
    frame->DestroyWindow();
    RemoveMainFrameServices();
    SaveSampleBase.Flags2 = saved;
}

} // namespace

namespace {

// The pane's album on the album service of the loopback, at the address
// the settings give.
class ExplorerAlbum : public ExplorerPane {
public:
    void SetUp() override
    {
        ExplorerPane::SetUp();
        SetDownloadDirectory(Downloads().c_str());
        std::filesystem::create_directories(Downloads());
        server = std::make_unique<tev::test::LoopbackServer>(std::vector<std::string>{
            tev::test::PythonInterpreter(), tev::test::SourceDir() + "/tests/explorer/library/album_server.py", Log()});
        ASSERT_GT(server->Port(), 0);
        ASSERT_TRUE(GetProgramIniAccess());
        GetProgramIniAccess()->WriteIniText("WEB", "SyncURL", server->Url("").c_str());
        albumLogins = 0;
        albumRefusals = 0;
        GetOnlineServices().AskAlbumLogin = [](zqkeb::KebCredentials* login, int32_t*) -> HRESULT {
            if (albumLogins++ < albumRefusals)
                return E_FAIL; // the user gives up
            std::strcpy(login->email, "me@example.org");
            std::strcpy(login->password, "right");
            return S_OK;
        };
        ASSERT_TRUE(MakePane());
    }
    std::string Downloads() const { return (temp.Path() / "downloads/").string(); }
    std::string Log() const { return (temp.Path() / "service.log").string(); }
    std::string ServiceLog() const { return tev::test::ReadFileText(Log()); }
    void SelectOnly(CZQExplorerZqtlcFileList& list, const std::vector<const char*>& names)
    {
        list.SelectAll(false);
        for (const char* name : names) {
            CZQ_ZQTLCViewItem* item = ItemNamed(list, name);
            ASSERT_NE(item, nullptr) << name;
            list.SelectItem(item, true, true);
        }
    }

    TestContentFolder content{temp.Path()};
    KeptServiceTables services;
    std::unique_ptr<tev::test::LoopbackServer> server;
    // The times the user was asked for the album's login.
    static inline int albumLogins = 0;
    // The first so many times the user gives up.
    static inline int albumRefusals = 0;
};

TEST_F(ExplorerAlbum, AFailedLoginLeavesTheListWhereItWasAndTheNextRequestLogsIn)
{
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    EXPECT_FALSE(config.CloseOnlineAlbum()) << "the album was never asked for";
    albumRefusals = 2;
    pane->BrowseTo(folder);
    const auto backInFolder = [&] {
        return tev::test::WaitUntil([&] {
            PumpWindowMessages();
            return list.GetCurrentPath() == ("fs::" + folder).c_str();
        });
    };
    // The album's button asks once and, refused, changes nothing; a browse
    // there once the pane is back where it was asks again.
    config.OnToolbarButtonPressed("IDC_BUTTON_ONLINE_ALBUM", 0, 0);
    EXPECT_TRUE(backInFolder()) << list.GetCurrentPath();
    EXPECT_EQ(albumLogins, 1);
    EXPECT_TRUE(tev::test::WaitUntil([&] {
        PumpWindowMessages();
        pane->BrowseTo("oa::\nTrips\nSummer\n");
        return albumLogins == 2;
    }));
    EXPECT_TRUE(backInFolder()) << list.GetCurrentPath();
    EXPECT_EQ(albumLogins, 2);
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"a.avi", "b.png"}));
    EXPECT_FALSE(config.IsAlbumShown());
    EXPECT_EQ(config.GetAlbumElement(nullptr), nullptr);

    pane->BrowseTo("oa::\nTrips\nSummer\n");
    EXPECT_EQ(albumLogins, 3);
    EXPECT_TRUE(config.IsAlbumShown());
    EXPECT_EQ(ShownNames(list), (std::vector<std::string>{"clip.wmv", "evil.jpg", "holiday.jpg"}));
    EXPECT_TRUE(config.CloseOnlineAlbum());
    EXPECT_FALSE(config.IsAlbumShown());
    EXPECT_TRUE(config.CloseOnlineAlbum()) << "logged out already";
}

TEST_F(ExplorerAlbum, TheAlbumsButtonLogsInAndEveryOtherButtonLogsOut)
{
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    pane->BrowseTo(folder);
    config.OnToolbarButtonPressed("IDC_BUTTON_ONLINE_ALBUM", 0, 0);
    EXPECT_EQ(albumLogins, 1);
    EXPECT_TRUE(config.IsAlbumShown());
    const std::vector<std::string> top = ShownNames(list);
    EXPECT_NE(std::ranges::find(top, "Trips"), top.end());
    EXPECT_EQ(ServiceLog().find("logout"), std::string::npos);
    config.OnToolbarButtonPressed("IDC_BUTTON_MYOWN", 0, 0);
    EXPECT_FALSE(config.IsAlbumShown());
    EXPECT_NE(ServiceLog().find("logout"), std::string::npos) << "logged out by the other button";
}

TEST_F(ExplorerAlbum, FilesPastedGoIntoTheSelectedAlbumElseIntoTheAlbumShown)
{
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    const std::string picture = folder + "c.jpg";
    tev::test::WriteFileText(picture, std::string(5000, 'p'));
    const std::string sha = tev::test::RunCommand({"sha256sum", picture}).output.substr(0, 64);
    PutFilesOnClipboard({picture}, false);
    ASSERT_TRUE(config.ConnectAlbum());

    // The top level: a folder selected is no album, and none is shown.
    pane->BrowseTo("oa::\n");
    SelectOnly(list, {"Trips"});
    config.DispatchFileCommand(33408, nullptr);
    EXPECT_EQ(ServiceLog().find("upload"), std::string::npos) << ServiceLog();

    pane->BrowseTo("oa::\nTrips\n");
    SelectOnly(list, {"Summer"});
    config.DispatchFileCommand(33408, nullptr);
    const std::string upload = "upload 10 c.jpg 1 5000 " + sha;
    EXPECT_NE(ServiceLog().find(upload), std::string::npos) << ServiceLog();

    // In the album: a picture selected, or none, the album shown takes them.
    pane->BrowseTo("oa::\nTrips\nSummer\n");
    for (const std::vector<const char*>& selected : {std::vector<const char*>{"holiday.jpg"}, {}}) {
        std::filesystem::remove(Log());
        SelectOnly(list, selected);
        config.DispatchFileCommand(33408, nullptr);
        EXPECT_NE(ServiceLog().find(upload), std::string::npos) << selected.size();
    }
    // Renaming and new folders have no place in an album.
    EXPECT_EQ(config.GetMenuItemState(33622), 1);
    EXPECT_EQ(config.GetMenuItemState(33421), 1);
}

TEST_F(ExplorerAlbum, DeletionsAreAskedByNameOrCountAndANewAlbumNeedsAFolderSelected)
{
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    ASSERT_TRUE(config.ConnectAlbum());
    pane->BrowseTo("oa::\nTrips\nSummer\n");
    SelectOnly(list, {"clip.wmv"});
    sink.QueueAnswer(0);
    config.DispatchFileCommand(33621, nullptr);
    EXPECT_EQ(ServiceLog().find("delete"), std::string::npos) << "answered No";
    SelectOnly(list, {"clip.wmv"}); // the list was read again
    sink.QueueAnswer(1);
    config.DispatchFileCommand(33621, nullptr);
    EXPECT_NE(ServiceLog().find("delete 101\n"), std::string::npos) << ServiceLog();
    SelectOnly(list, {"clip.wmv", "holiday.jpg"});
    sink.QueueAnswer(0);
    EXPECT_FALSE(config.DeleteOnlineAlbumSelection());
    const std::vector<UiEvent> questions = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].text, "Si vuole davvero concellare il file clip.wmv?");
    EXPECT_EQ(questions[2].text, "Vuoi davvero eliminare i file 2 selezionati?");

    // A new album goes into the selected folder alone.
    pane->BrowseTo("oa::\n");
    list.SelectAll(false);
    EXPECT_EQ(config.CreateOnlineAlbumFolder(), "");
    SelectOnly(list, {"Trips"});
    config.DispatchFileCommand(33421, nullptr);
    EXPECT_NE(ServiceLog().find("album 1 Nuova cartella 1,2,3\n"), std::string::npos) << ServiceLog();
    EXPECT_EQ(ServiceLog().find("folder "), std::string::npos) << ServiceLog();
}

TEST_F(ExplorerAlbum, AnEntryNotOnDiskGivesTheLocalCopyOfItsElement)
{
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    ASSERT_TRUE(config.ConnectAlbum());
    pane->BrowseTo("oa::\nTrips\nSummer\n");
    CZQExplorerFileEntry* holiday = CZQExplorerZqtlcFileList::GetItemFileEntry(ItemNamed(list, "holiday.jpg"));
    ASSERT_NE(holiday, nullptr);
    std::string path = "unchanged";
    config.GetEntryFilePath(holiday, &path);
    EXPECT_EQ(path.rfind(Downloads(), 0), 0u) << path;
    EXPECT_EQ(tev::test::ReadFileText(path), "holiday picture bytes");
    // The program is given the selection and the focused entry by their local copies.
    SelectOnly(list, {"holiday.jpg"});
    list.SetFocusItem(ItemNamed(list, "holiday.jpg"));
    char selection[1024];
    ASSERT_GT(GetExplorerServices().GetExplorerSelectionList(selection, sizeof selection), 0);
    EXPECT_EQ(std::string(selection), "\"" + path + "\"");
    EXPECT_EQ(GetExplorerServices().GetExplorerFocusedFile(), path);
    // Out of the album the entry's path stays as it is.
    pane->BrowseTo(folder);
    path = "unchanged";
    config.GetEntryFilePath(holiday, &path);
    EXPECT_EQ(path, "unchanged");
}

TEST_F(ExplorerAlbum, AFileIsFetchedWhenItsDragStartsAndOneThatCannotBeIsNotDragged)
{
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    ASSERT_TRUE(config.ConnectAlbum());
    pane->BrowseTo("oa::\nTrips\nSummer\n");
    auto* holiday = dynamic_cast<CZQExplorerZqtlcFileEntry*>(ItemNamed(list, "holiday.jpg"));
    auto* clip = dynamic_cast<CZQExplorerZqtlcFileEntry*>(ItemNamed(list, "clip.wmv"));
    ASSERT_TRUE(holiday && clip);
    const auto fetched = [&] {
        std::vector<std::string> texts;
        for (const auto& file : std::filesystem::recursive_directory_iterator(Downloads()))
            if (file.is_regular_file())
                texts.push_back(tev::test::ReadFileText(file.path().string()));
        return texts;
    };
    ASSERT_TRUE(fetched().empty());
    EXPECT_TRUE(config.OnListBeginDrag(clip));
    EXPECT_EQ(fetched(), std::vector<std::string>{"clip bytes"});
    // Dragged on out of the program, every selected file is fetched (the
    // picture, after the clip, only now) and goes to other programs as its
    // local copy.
    std::vector<std::string> handedOn;
    SetDesktopDragStarter([&](const std::vector<std::string>& paths) {
        handedOn = paths;
        return true;
    });
    SelectOnly(list, {"holiday.jpg", "clip.wmv"});
    TLCDragInfo record;
    record.count = 2;
    auto* dragged = new CZQ_ZQTLCDropContainer(&record, &list);
    dragged->AddRef();
    dragged->SetPoint(POINT{1270, 1010});
    EXPECT_TRUE(config.OnDragMove(dragged));
    dragged->Release();
    SetDesktopDragStarter(nullptr);
    ASSERT_EQ(handedOn.size(), 2u);
    for (const std::string& file : handedOn)
        EXPECT_EQ(file.rfind(Downloads(), 0), 0u) << file;
    EXPECT_EQ(fetched().size(), 2u);
    // With the album's service gone nothing more can be had.
    server.reset();
    auto* evil = dynamic_cast<CZQExplorerZqtlcFileEntry*>(ItemNamed(list, "evil.jpg"));
    ASSERT_NE(evil, nullptr);
    EXPECT_FALSE(config.OnListBeginDrag(evil));
    EXPECT_EQ(fetched().size(), 2u);
}

} // namespace

namespace {

TEST_F(ExplorerPane, LinkButtonsAreNumberedInTheirOrderMovedAmongThemselvesRemovedAndKept)
{
    for (const char* name : {"Holiday", "Garden", "Party"})
        std::filesystem::create_directories(folder + name);
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& config = pane->GetConfig();
    CZQExplorerZqtlcFileList& list = *pane->GetFileList();
    CZQ_ToolBar* toolBar = config.GetCurrentToolBar();
    ASSERT_NE(toolBar, nullptr);
    const auto buttons = config.GetButtons();
    EXPECT_FALSE(config.AddUserButton("IDC_USER_BUTTON_00007", {"Lost", "fs::/", "IDC_TOOLBAR_NONE", -1}));
    EXPECT_EQ(config.GetButtons(), buttons) << "no tool bar of that name";
    list.SetCurrentPath("");
    EXPECT_FALSE(config.AddLinkButton("", "")) << "no folder shown";
    EXPECT_EQ(config.GetButtons(), buttons);

    // "Cartella come link" over each folder, the last chosen in its parent.
    for (const char* name : {"Holiday", "Garden"}) {
        pane->BrowseTo(folder + name);
        config.DispatchFileCommand(33415, nullptr);
    }
    pane->BrowseTo(folder);
    list.SelectItem(ItemNamed(list, "Party"), true, false);
    config.DispatchFileCommand(33415, nullptr);
    const auto ids = [&] {
        std::vector<std::tuple<std::string, std::string, int>> shown;
        for (const std::string& name : config.UserButtonOrder(toolBar)) {
            const ExplorerUserButtonEntry& entry = config.GetButtons().at(name);
            shown.emplace_back(name, entry.caption, entry.id);
        }
        return shown;
    };
    using Row = std::tuple<std::string, std::string, int>;
    EXPECT_EQ(ids(), (std::vector<Row>{{"IDC_USER_BUTTON_00000", "Holiday", 6666},
                                       {"IDC_USER_BUTTON_00001", "Garden", 6665},
                                       {"IDC_USER_BUTTON_00002", "Party", 6664}}));
    EXPECT_EQ(config.GetButtons().at("IDC_USER_BUTTON_00002").location, "fs::" + folder + "Party/");
    EXPECT_TRUE(config.MoveUserButton("IDC_USER_BUTTON_00002", true));
    EXPECT_EQ(ids(), (std::vector<Row>{{"IDC_USER_BUTTON_00000", "Holiday", 6666},
                                       {"IDC_USER_BUTTON_00002", "Party", 6665},
                                       {"IDC_USER_BUTTON_00001", "Garden", 6664}}));
    EXPECT_FALSE(config.MoveUserButton("IDC_USER_BUTTON_00000", true)) << "a fixed button comes before";
    EXPECT_FALSE(config.MoveUserButton("IDC_USER_BUTTON_00001", false)) << "the last";

    // A button opens its folder.
    config.OnToolbarButtonPressed("IDC_USER_BUTTON_00002", 0, 0);
    EXPECT_STREQ(list.GetCurrentPath(), ("fs::" + folder + "Party/").c_str());

    config.RemoveUserButton("IDC_BUTTON_MYOWN");
    EXPECT_NE(toolBar->FindControlByName("IDC_BUTTON_MYOWN"), nullptr) << "no user button";
    // Taken off where the user had scrolled the tool bar, which stays there.
    config.zqtbScrollBarButtonPressed(CZQ_Sender(toolBar, 0), false);
    const int scrolled = config.GetToolBarScrollPos();
    ASSERT_GT(scrolled, 0);
    config.RemoveUserButton("IDC_USER_BUTTON_00002");
    EXPECT_EQ(toolBar->FindControlByName("IDC_USER_BUTTON_00002"), nullptr);
    EXPECT_EQ(config.GetToolBarScrollPos(), scrolled);
    EXPECT_EQ(toolBar->GetScrollOffset(false), -scrolled);
    SCROLLINFO scroll{};
    ASSERT_TRUE(toolBar->GetScrollBar()->GetScrollInfo(&scroll, SIF_POS));
    EXPECT_EQ(scroll.nPos, scrolled);
    EXPECT_EQ(ids(), (std::vector<Row>{{"IDC_USER_BUTTON_00000", "Holiday", 6666},
                                       {"IDC_USER_BUTTON_00001", "Garden", 6665}}));
    EXPECT_EQ(config.GetButtonFolder("IDC_USER_BUTTON_00002"), "") << "its folder went with it";
    // The next link takes the free name.
    config.DispatchFileCommand(33415, nullptr);
    EXPECT_EQ(std::get<0>(ids().back()), "IDC_USER_BUTTON_00002");

    // Kept through the record into the next pane.
    DestroyWindow(pane->m_hWnd);
    pane = nullptr;
    // The next start's pane takes the record wherever its count of panes stands.
    const ExplorerViewState kept = *std::ranges::find_if(
        ExplorerViewStates(), [](const ExplorerViewState& record) { return !record.userButtons.empty(); });
    ExplorerViewStates().fill(kept);
    ASSERT_TRUE(MakePane());
    EXPECT_EQ(pane->GetConfig().UserButtonOrder(pane->GetConfig().GetCurrentToolBar()),
              (std::vector<std::string>{"IDC_USER_BUTTON_00100", "IDC_USER_BUTTON_00099", "IDC_USER_BUTTON_00098"}));
    EXPECT_EQ(pane->GetConfig().GetButtons().at("IDC_USER_BUTTON_00098").caption, "Party") << "last, as it was";
}

} // namespace

namespace {

// Which tab's tool bar the strip and the tab in front show for a tool bar's
// name: a tab's own shows with its tab checked; an unknown name leaves the
// strip and keeps the tool bar; a tool bar of another tab's window changes
// nothing. The tab command and the listeners stay as they were.
TEST_F(ExplorerPane, ATabsToolBarShowsWithItsTabCheckedAndOnlyInItsOwnWindow)
{
    ASSERT_TRUE(MakePane());
    for (int tab = EXPLORER_TAB_FIRST; tab <= EXPLORER_TAB_LAST_SWITCHED; ++tab) {
        (void)pane->OnTabCommand(tab);
        CExplorerConfigEasyKRVT* config = pane->GetTabConfig(tab);
        ASSERT_TRUE(config) << tab;
        CZQ_ToolBar* own = config->GetTabToolBar(tab);
        ASSERT_TRUE(own) << tab;
        const int other = tab == EXPLORER_TAB_TITLES ? EXPLORER_TAB_FIRST : EXPLORER_TAB_TITLES;
        struct Case {
            std::string toolBar;
            bool answer;
            int checkedTab;
        };
        for (const Case& c : {Case{CExplorerToolBarWindowKRVT::GetToolBarName(tab), true, tab},
                              Case{"IDC_TOOLBAR_NOWHERE", true, other}, Case{"", true, other},
                              Case{CExplorerToolBarWindowKRVT::GetToolBarName(other), false, other}}) {
            // The strip told of another tab first, the tool bar hidden.
            (void)pane->GetTabStrip()->SetTabButton(other);
            own->ShowWindow(SW_HIDE);
            EXPECT_EQ(pane->SelectToolBar(c.toolBar.c_str()), c.answer) << tab << " " << c.toolBar;
            EXPECT_EQ(pane->GetTabButton(c.checkedTab)->GetCheck(), 1) << tab << " " << c.toolBar;
            EXPECT_EQ(config->GetCurrentToolBar(), own) << tab << " " << c.toolBar;
            EXPECT_EQ(Shows(own), c.answer) << tab << " " << c.toolBar;
            EXPECT_EQ(pane->GetCurrentTab(), tab);
            EXPECT_EQ(pane->OnTabCommand(EXPLORER_TAB_QUERY), tab) << "the tab command stays";
        }
        (void)pane->SelectToolBar(CExplorerToolBarWindowKRVT::GetToolBarName(tab).c_str());
    }
    // The buttons' tool bars are those of the tabs the strip lists them on.
    for (const auto& [button, toolBar] : std::vector<std::pair<std::string, std::string>>{
             {"IDC_BUTTON_MYOWN", "IDC_TOOLBAR_IMPORT"},
             {"IDC_BUTTON_NOWHERE", ""},
             {pane->GetTabStrip()->GetFirstButtonOfTab(EXPLORER_TAB_TITLES), "IDC_TOOLBAR_TITLES"}}) {
        EXPECT_EQ(pane->GetToolBarOfButton(button.c_str()), toolBar) << button;
        if (!toolBar.empty()) {
            EXPECT_EQ(pane->GetTabConfig(EXPLORER_TAB_FIRST)->GetButtons().at(button).toolbar, toolBar) << button;
        }
    }
}

// The list of the tab in front browsed back to a button's folder checks the
// button and its tab on the strip; a tab behind browsing leaves the strip
// and the tool bar in front as they are.
TEST_F(ExplorerFolderButtons, AListBackOnAButtonsFolderChecksTheButtonAndItsTab)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& files = pane->GetConfig();
    ASSERT_TRUE(files.AssignButtonFolder(folder, "IDC_BUTTON_OWN_VIDEOS"));
    const std::string inner = folder + "inner/";
    std::filesystem::create_directories(inner);
    pane->BrowseTo(inner);
    (void)pane->GetTabStrip()->SetTabButton(EXPLORER_TAB_TITLES);
    files.GetTabToolBar(EXPLORER_TAB_FIRST)->ShowWindow(SW_HIDE);
    pane->BrowseTo(folder);
    EXPECT_EQ(files.GetActiveButton(), "IDC_BUTTON_OWN_VIDEOS");
    EXPECT_EQ(Checked("IDC_BUTTON_OWN_VIDEOS"), 1);
    EXPECT_EQ(pane->GetTabButton(EXPLORER_TAB_FIRST)->GetCheck(), 1);
    EXPECT_EQ(pane->GetTabButton(EXPLORER_TAB_TITLES)->GetCheck(), 0);
    EXPECT_TRUE(Shows(files.GetTabToolBar(EXPLORER_TAB_FIRST)));
    // Behind the effects tab.
    (void)pane->OnTabCommand(EXPLORER_TAB_EFFECTS);
    CExplorerConfigEasyKRVT* effects = pane->GetTabConfig(EXPLORER_TAB_EFFECTS);
    pane->BrowseTo(inner);
    pane->BrowseTo(folder);
    EXPECT_EQ(Checked("IDC_BUTTON_OWN_VIDEOS"), 1);
    EXPECT_EQ(pane->GetTabButton(EXPLORER_TAB_EFFECTS)->GetCheck(), 1);
    EXPECT_EQ(pane->GetTabButton(EXPLORER_TAB_FIRST)->GetCheck(), 0);
    EXPECT_EQ(effects->GetCurrentToolBar(), effects->GetTabToolBar(EXPLORER_TAB_EFFECTS));
    EXPECT_TRUE(Shows(effects->GetTabToolBar(EXPLORER_TAB_EFFECTS)));
}

// The mouse resting on a tool-bar button shows what it opens in the pane's
// own tooltip below the button, besides the status line; a button without
// a hint shows none.
TEST_F(ExplorerFolderButtons, TheTipOfAToolBarButtonSaysWhatItOpens)
{
    KeptServiceTables kept;
    StatusTexts().clear();
    GetMainFrameServices().SetStatusText = [](const char* text) { StatusTexts().emplace_back(text); };
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& files = pane->GetConfig();
    ASSERT_TRUE(files.AssignButtonFolder(folder, "IDC_BUTTON_OWN_VIDEOS"));
    EXPECT_EQ(files.GetToolTip(nullptr), nullptr);
    CZQ_ToolBar* import = files.GetTabToolBar(EXPLORER_TAB_FIRST);
    struct Case {
        const char* button;
        std::string tip, status;
    };
    CZQ_ToolTip* tip = nullptr;
    const std::string shortFolder = folder.substr(0, folder.size() - 1);
    for (const Case& c : {Case{"IDC_BUTTON_OWN_VIDEOS", folder, shortFolder}, Case{"IDC_BUTTON_DATABASE", "", ""},
                          Case{"IDC_BUTTON_DRIVES", "", ""}}) {
        if (tip)
            tip->Hide();
        StatusTexts().clear();
        CWnd* button = import->FindControlByName(c.button);
        ASSERT_TRUE(button) << c.button;
        import->zqbsToolTipNeeded(CZQ_Sender(import->GetSheet(), 0), button->GetDlgCtrlID());
        tip = files.GetToolTip(import);
        ASSERT_TRUE(tip && tip->GetSafeHwnd()) << c.button;
        EXPECT_EQ(tip, files.GetToolTip(&files)) << "one tooltip for the pane";
        const bool shown = (tip->GetState() & TTF_VISIBLE) != 0;
        EXPECT_EQ(shown, !c.tip.empty()) << c.button;
        // The status line says it too, as it shows a folder.
        EXPECT_EQ(StatusTexts(), shown ? std::vector<std::string>{c.status} : std::vector<std::string>{}) << c.button;
        if (!shown)
            continue;
        ASSERT_TRUE(tip->CurrentTool()) << c.button;
        EXPECT_EQ(tip->CurrentTool()->text, c.tip) << c.button;
        EXPECT_EQ(tip->GetDelayTime(), 300u);
        RECT place{}, shownAt{};
        button->GetWindowRect(&place);
        tip->GetWindowRect(&shownAt);
        EXPECT_GE(shownAt.top, place.bottom) << c.button;
        // The tip's tool is the button's place, which the tip watches the
        // pointer leave.
        EXPECT_TRUE(EqualRect(&tip->CurrentTool()->rect, &place)) << c.button;
        EXPECT_NE(tip->GetState() & TTF_DELAY, 0u) << c.button;
    }
}

// Stored rules anchor the tool bar's buttons; values that are not rules
// (the names the store writes among them) add none and leave the rules the
// tool bar has.
TEST_F(ExplorerPane, StoredToolBarRulesAnchorTheButtonsAndPlainNamesAddNone)
{
    ASSERT_TRUE(MakePane());
    CExplorerConfigEasyKRVT& files = pane->GetConfig();
    CZQ_ToolBar* import = files.GetTabToolBar(EXPLORER_TAB_FIRST);
    CZQLayoutManager* layout = import->GetLayoutManager();
    ASSERT_TRUE(layout);
    CWnd* videos = import->FindControlByName("IDC_BUTTON_OWN_VIDEOS");
    CWnd* music = import->FindControlByName("IDC_BUTTON_OWN_MUSIC");
    ASSERT_TRUE(videos && music);
    const int before = layout->GetRuleCount();
    ASSERT_GT(before, 0);
    const std::string pair = "IDC_BUTTON_OWN_MUSIC,IDC_BUTTON_OWN_VIDEOS,";
    struct Case {
        std::string rule;
        bool added;
    };
    for (const Case& c : {Case{pair + "ZQGUI_LEFT,ZQGUI_BOTTOM,ZQGUI_RIGHT,ZQGUI_BOTTOM,0,0,5,0,0", true},
                          Case{pair + "0,ZQGUI_TOP,0,0,ZQGUI_SIZEX|ZQGUI_SIZEY", true},
                          Case{"IDC_BUTTON_OWN_MUSIC, IDC_BUTTON_OWN_VIDEOS,\tZQGUI_LEFT, ZQGUI_BOTTOM, ZQGUI_RIGHT, "
                               "ZQGUI_BOTTOM, 0, 0, 5, 0, 0",
                               true},
                          Case{pair + "ZQGUI_TOP,ZQGUI_BOTTOM,0,0,0", false},
                          Case{pair + "ZQGUI_LEFT,ZQGUI_LEFT,0,0,0", false}, Case{pair + "0,0,ZQGUI_BOTTOM,0,0", false},
                          Case{pair + "0,0,0,ZQGUI_RIGHT,0", false}, Case{pair + "0,0,0,0,ZQGUI_CENTERX", false},
                          Case{pair + "0,0,0,0", false}, Case{"IDC_BUTTON_OWN_MUSIC", false}}) {
        const int had = layout->GetRuleCount();
        ASSERT_TRUE(files.ApplyToolBarRules(import, {{"align000", c.rule}, {"align001", "IDC_BUTTON_MYOWN"}}, 0));
        int position = 0;
        AnchorRule* rule = layout->FindRule(music, videos, &position);
        if (!c.added) {
            EXPECT_EQ(layout->GetRuleCount(), had) << c.rule;
            continue;
        }
        // The rule, and its counterpart where the tool bar keeps them.
        EXPECT_LE(layout->GetRuleCount(), 2) << c.rule << ": the tool bar's rules replaced, of " << before;
        ASSERT_TRUE(rule) << c.rule;
        if (c.rule.find("ZQGUI_SIZEX") != std::string::npos) {
            EXPECT_EQ(rule->flags, DWORD(ZQGUI_SIZEX | ZQGUI_SIZEY));
        } else {
            EXPECT_EQ(rule->anchors, DWORD(ZQGUI_LEFT << 24 | ZQGUI_BOTTOM << 16 | ZQGUI_RIGHT << 8 | ZQGUI_BOTTOM));
            EXPECT_EQ(rule->values[1], 5) << "the offsets count, all four given";
        }
    }
    EXPECT_TRUE(files.ApplyToolBarRules(nullptr, {{"align000", pair + "0,0,0,0,0"}}, 10));
}

// The files tab's tool bar restored where the record left it scrolled:
// the sheet's buttons show that far up, pixel for pixel.
TEST_F(ExplorerPane, TheRestoredScrollPositionShowsTheToolBarsButtonsFurtherDown)
{
    ASSERT_TRUE(MakePane());
    pane->MoveWindow(0, 0, 600, 220);
    PumpWindowMessages();
    CExplorerConfigEasyKRVT& files = pane->GetConfig();
    CZQ_ToolBar* import = files.GetTabToolBar(EXPLORER_TAB_FIRST);
    const RECT shown = import->GetButtonWindowRect(), sheet = import->GetSheetRect();
    const int room = (sheet.bottom - sheet.top) - (shown.bottom - shown.top);
    ASSERT_GT(room, 20) << "the buttons do not fit";
    const auto picture = [&] {
        import->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpWindowMessages();
        RECT area{};
        import->GetButtonWindow()->GetWindowRect(&area);
        const ScreenImage& screen = ComposeScreen();
        std::vector<std::vector<uint32_t>> rows;
        for (int y = area.top; y < area.bottom; ++y)
            rows.emplace_back(screen.pixels.begin() + y * screen.width + area.left,
                              screen.pixels.begin() + y * screen.width + area.right);
        return rows;
    };
    const auto top = picture();
    const int scroll = room / 2;
    ExplorerViewState& record = *files.GetViewState();
    record.lastScrollPos = scroll;
    record.lastActiveTab = "IDC_BUTTON_MYOWN";
    record.lastActiveDirectory.clear();
    files.RestoreLastTab();
    EXPECT_EQ(import->GetScrollOffset(false), -scroll);
    EXPECT_EQ(files.GetToolBarScrollPos(), scroll);
    const auto scrolled = picture();
    ASSERT_EQ(scrolled.size(), top.size());
    EXPECT_NE(scrolled, top);
    for (size_t y = 0; y + size_t(scroll) < top.size(); ++y)
        ASSERT_EQ(scrolled[y], top[y + size_t(scroll)]) << "row " << y;
    // With the store off the sheet stays where it is.
    import->ScrollSheet(0, -import->GetScrollOffset(false));
    (void)files.EnableViewStateStore(false);
    files.RestoreLastTab();
    EXPECT_EQ(import->GetScrollOffset(false), 0);
}

} // namespace
