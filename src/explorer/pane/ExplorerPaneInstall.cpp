/*
 * Connects the explorer pane with the rest of the program, which reaches it through the function
 * table ExplorerServices. InstallExplorerPane enters the pane's window in the layout manager's
 * creation table and fills the services; RemoveExplorerPane empties both again. The services keep
 * no pointer to the pane: those that need it look it up through GetExplorerPane at each call,
 * because the window can come and go while they are installed. Without a pane they do nothing or
 * give a neutral answer such as 0, -1, false or an empty text. Menu commands are turned into a tab
 * and a button name by EffectCommandButton and then pressed on the pane's toolbar.
 */
#include "explorer/pane/ExplorerPaneInstall.h"

#include "explorer/pane/ExplorerConfigRaduDER.h"
#include "explorer/pane/ExplorerLayoutWindow.h"
#include "explorer/pane/ExplorerFileOperations.h"
#include "explorer/pane/ExplorerLocationBar.h"

#include "explorer/library/FileList.h"
#include "explorer/library/FolderWatch.h"
#include "explorer/library/MainWindow.h"
#include "platform/mmio/FileSystem.h"
#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "model/ExplorerServices.h"
#include "core/MainFrameServices.h"
#include "core/ProgramState.h"
#include "core/SpecialFolders.h"
#include "shell/SaveSampleBase.h"

#include <functional>
#include <iterator>

namespace {

// The buttons of the effect and transition commands 52601..52639, in order.
constexpr const char* kEffectButtons[] = {
    "IDC_BUTTON_SM_BRIGHTNESS_SUB_PAGE",
    "IDC_BUTTON_SM_COLOR_SUB_PAGE",
    "IDC_BUTTON_SM_SHARPEN_SUB_PAGE",
    "IDC_BUTTON_EFFECTS_1CLICK_OPTIMIZATION",
    "IDC_BUTTON_SM_ARTFILTERS_SUB_PAGE",
    "IDC_BUTTON_SM_DISTORTION_SUB_PAGE",
    "IDC_BUTTON_SM_PLAYSPEED_SUB_PAGE",
    "IDC_BUTTON_EFFECTS_1CLICK_ANIMATION",
    "IDC_BUTTON_SM_MOVE_SUB_PAGE",
    "IDC_BUTTON_SM_SIZEPOS_SUB_PAGE",
    "IDC_BUTTON_SM_ROT_SUB_PAGE",
    "IDC_BUTTON_SM_3DDIST_SUB_PAGE",
    "IDC_BUTTON_EFFECTS_MOVE",
    "IDC_BUTTON_FUN",
    "IDC_BUTTON_DEKO",
    "IDC_BUTTON_COMIC",
    "IDC_BUTTON_POINTER",
    "IDC_BUTTON_TEXT",
    "IDC_BUTTON_BORDER",
    "IDC_BUTTON_FULL",
    "IDC_BUTTON_MIX",
    "IDC_STYLEFX",
    "IDC_BUTTON_PORTRAIT_FX",
    "IDC_BUTTON_BACKGROUNDS",
    "IDC_BUTTON_INTROS_OUTROS",
    "IDC_BUTTON_COLLAGEN_FX",
    "IDC_BUTTON_PLUGINS_STANDARD",
    "IDC_BUTTON_3D_STANDARD",
    "IDC_BUTTON_3D_SERIES",
    "IDC_BUTTON_3D_MORPH",
    "IDC_BUTTON_3D_TILES",
    "IDC_BUTTON_SYMMETRY",
    "IDC_BUTTON_WIPES",
    "IDC_BUTTON_SLIDES",
    "IDC_BUTTON_OBJECTS",
    "IDC_BUTTON_IRIS",
    "IDC_BUTTON_RANDOM",
    "IDC_BUTTON_PIP",
    "IDC_BUTTON_WIDESCREEN",
};
// The command minus this number is the index into kEffectButtons, so the order of the names must
// not change. 52603 gives index 2, the sharpen page.
constexpr unsigned kFirstEffectCommand = 52601;
// From here on the commands open the transitions tab.
constexpr unsigned kFirstTransitionCommand = 52627;

constexpr int kEditScreen = 1;

// The pane a tab switch shows: the effect pages live in the edit screen,
// whose layout shows the pane, so another screen gives way to it first.
CExplorerLayoutWindowKRVT* PaneOnScreen()
{
    CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
    if (!pane || !pane->IsWindowVisible()) {
        GetMainFrameServices().SetMainScreenMode(kEditScreen, 1);
        pane = GetExplorerPane();
    }
    return pane;
}

// Gives -1 without a pane, otherwise the pane's own answer; OpenExplorerEffectSubPage takes a
// negative number as failure. Tab ids outside the switched range go to the pane as it is and do
// not change the screen.
int ActivateTab(int tabId)
{
    const bool switches = tabId >= EXPLORER_TAB_FIRST && tabId <= EXPLORER_TAB_LAST_SWITCHED;
    CExplorerLayoutWindowKRVT* pane = switches ? PaneOnScreen() : GetExplorerPane();
    return pane ? pane->OnTabCommand(tabId) : -1;
}

// Mode 0 goes to the first tab and then browses. Mode 1 stays on the current tab and browses only
// if a folder is given. Any other mode stays on the tab too, but passes even an empty folder to
// BrowseTo.
void ShowFolder(int mode, const std::string& folder)
{
    CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
    if (!pane)
        return;
    if (mode == 0)
        pane->OnTabCommand(EXPLORER_TAB_FIRST);
    if (mode != 1 || !folder.empty())
        pane->BrowseTo(folder);
}

// The modification date's column of the lists.
constexpr int kDateColumn = 6;

// The menu commands of explorer commands 0..12.
constexpr UINT kExplorerMenuCommands[] = {33288, 33286, 33285, 33391, 33293, 33408, 33621,
                                          33622, 33415, 33421, 34523, 34524, 33623};

// The list of the tab in front. It is null without a pane, and callers also have to expect null
// from the configuration itself.
CZQExplorerZqtlcFileList* ActiveList()
{
    CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
    return pane ? pane->GetActiveConfig().GetActiveExplorerFileList() : nullptr;
}

// The paths of the active list's files.
std::vector<std::string> AllFilePaths()
{
    std::vector<std::string> files;
    CZQExplorerZqtlcFileList* list = ActiveList();
    // Walks over all items, not just the selected ones. Folders and items without an entry are
    // passed over, and a missing list gives an empty result.
    for (CZQ_ZQTLCViewItem* item = list ? list->GetItemAt(0) : nullptr; item; item = list->GetNextItem(item))
        if (CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item); entry && entry->IsFile())
            files.emplace_back(entry->GetFullPath().GetString());
    return files;
}

// With display set the location is converted for showing to the user; without it the text is the
// list's own form, as PathKindOf and Navigate deal with it.
std::string CurrentFolder(bool display)
{
    CZQExplorerZqtlcFileList* list = ActiveList();
    const std::string location = list ? list->GetCurrentPath().GetString() : "";
    return display ? ConvertLocationDisplay(location, false) : location;
}

// The location in file-system form without its first four characters. The separator and the scheme
// are added first, so that the cut always meets a scheme and not the path itself.
std::string CurrentFolderPlain()
{
    std::string location = CurrentFolder(false);
    // An empty location must leave here; otherwise the steps below would make a path out of
    // nothing.
    if (location.empty())
        return location;
    location = AddFileSystemScheme(AppendSchemeSeparator(location));
    return location.substr(4);
}

// Runs over the lists of all initialised tabs, not just the one in front. Tree lists are left out,
// so a change to list mode or a sort by date does not reach the folder tree. GetFileListAt ends
// the inner loop by giving null for the first index past the last list.
void EachListButTheTree(const std::function<void(CExplorerConfigEasyKRVT&, CZQExplorerZqtlcFileList&)>& act)
{
    CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
    for (CExplorerConfigEasyKRVT* config :
         pane ? pane->GetInitialisedConfigs() : std::vector<CExplorerConfigEasyKRVT*>())
        for (int i = 0; CZQExplorerZqtlcFileList* list = config->GetFileListAt(i); ++i)
            if (list->GetViewMode() != TreeMode)
                act(*config, *list);
}

// Always overwrites the caller's vector, with an empty one when there is no pane, so no older
// selection remains in it.
void SelectedFilePaths(std::vector<std::string>* files)
{
    CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
    *files = pane ? pane->GetActiveConfig().GetSelectedFiles() : std::vector<std::string>();
}

// Assigns the whole table. A service added here also has to be cleared in RemoveExplorerPane, or
// it stays callable after the pane is removed.
void FillExplorerServices(ExplorerServices& services)
{
    services.ActivateExplorerTab = [](int tabId) { return ActivateTab(tabId); };
    services.ClickExplorerButton = [](const char* buttonName) {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        return pane && buttonName && pane->PressToolbarButton(buttonName);
    };
    // Sends the click as a message, so the button's handler has run by the time this returns. A
    // missing pane or button gives 0.
    services.ClickExplorerCdButton = [] {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        CZQ_UniButton* button = pane ? pane->GetToolBarButton("IDC_BUTTON_CDROM") : nullptr;
        return button ? int(button->SendMessage(BM_CLICK)) : 0;
    };
    // The scheme is added to the location before the list gets it, so callers can pass a plain
    // folder path.
    services.ExplorerBrowseTo = [](const char* location) {
        if (CZQExplorerZqtlcFileList* list = ActiveList(); list && location)
            list->Navigate(AddFileSystemScheme(location).c_str());
    };
    services.GetExplorerAllFiles = [](std::vector<std::string>* files) { *files = AllFilePaths(); };
    // An answer of -1 means that there is no pane; the buffer is then left untouched.
    services.GetExplorerSelectionList = [](char* buffer, int size) {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        return pane ? pane->GetActiveConfig().GetSelectedFilesQuoted(buffer, size) : -1;
    };
    // The text stays empty when there is no pane, so callers test for an empty path and not for an
    // error.
    services.GetExplorerFocusedFile = [] {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        std::string path;
        if (pane)
            (void)pane->GetActiveConfig().GetFocusedEntryPath(&path);
        return path;
    };
    services.GetExplorerCurrentFolder = CurrentFolder;
    services.GetExplorerCurrentFolderPlain = CurrentFolderPlain;
    services.RefreshExplorerViews = [] {
        EachListButTheTree([](CExplorerConfigEasyKRVT&, CZQExplorerZqtlcFileList& list) { list.Refresh(); });
    };
    services.ShowExplorerListsAsList = [] {
        EachListButTheTree([](CExplorerConfigEasyKRVT& config, CZQExplorerZqtlcFileList& list) {
            config.SetListViewMode(&list, ListMode);
        });
    };
    services.SortExplorerListsByDate = [] {
        EachListButTheTree(
            [](CExplorerConfigEasyKRVT&, CZQExplorerZqtlcFileList& list) { list.SortByEx(kDateColumn, true, true); });
    };
    // False for album, disc and other locations that are no file-system path, and also when there
    // is no list.
    services.IsExplorerInFileMode = [] {
        CZQExplorerZqtlcFileList* list = ActiveList();
        return list && PathKindOf(list->GetCurrentPath()) == FileSystemPath;
    };
    services.EnableExplorerToolTips = [](bool on) {
        return CExplorerLayoutWindow::EnableToolTipsOfTree(GetExplorerPane(), on);
    };
    services.GetExplorerTarniskInfo = []() -> CTarniskInfoInterface* {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        return pane ? pane->GetConfig().AsLoopCollectionInterface() : nullptr;
    };
    services.IsExplorerTarniskMode = [] {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        return pane && pane->GetConfig().IsTarniskMode();
    };
    services.GetExplorerDropInsertInfo = [](int* position, int* track) {
        if (CExplorerLayoutWindowKRVT* pane = GetExplorerPane())
            pane->GetConfig().GetDropInsertInfo(position, track);
    };
    services.GetExplorerPreviewSyncFlag = [] {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        return pane && pane->GetConfig().GetPreviewSyncFlag();
    };
    // A window object whose handle is gone counts as none, so a window given out here had a handle
    // at the time of the call.
    services.GetExplorerMainWindow = []() -> CZQExplorerMainWindow* {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        CExplorerConfigEasyKRVT* config = pane ? pane->GetExplorerConfig() : nullptr;
        CZQExplorerMainWindow* window = config ? config->GetMainWindow() : nullptr;
        return window && window->GetSafeHwnd() ? window : nullptr;
    };
    // IsChild covers windows at any depth below the pane but not the pane itself, which is why the
    // handles are compared first.
    services.IsExplorerWindow = [](CWnd* window) {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        return pane && window && window->m_hWnd &&
               (window->m_hWnd == pane->m_hWnd || ::IsChild(pane->m_hWnd, window->m_hWnd));
    };
    // The explorer passes the mode on; it has none of its own.
    services.SetMainFrameMouseMode = [](int mode) {
        CMainFrame* frame = GetMainFrame();
        return frame ? int(frame->GetCommands().SetMouseMode(UINT(mode))) : 0;
    };
    services.QueryExplorerLayoutFlag = [](int id) {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        return pane && pane->QueryLayoutFlag(id);
    };
    // The answer tells only whether there is a configuration: 1 even if no sub-window was shown to
    // activate.
    services.QueryExplorerEffectConfig = [](bool activate) {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        CExplorerConfigEasyKRVT* config = pane ? pane->GetExplorerConfig() : nullptr;
        if (!config)
            return 0;
        config->ActivateShownSubWindows(activate);
        return 1;
    };
    services.RefreshExplorerToolBars = [] {
        if (CExplorerLayoutWindowKRVT* pane = GetExplorerPane())
            for (CExplorerConfigEasyKRVT* config : pane->GetInitialisedConfigs())
                config->RefreshToolbars();
    };
    services.DestroyExplorerLayoutWindow = [] {
        if (CExplorerLayoutWindowKRVT* pane = GetExplorerPane())
            DestroyWindow(pane->m_hWnd);
    };
    // False can mean that there is no pane as well as that SetLocked refused.
    services.SetExplorerCaptureLock = [](bool lock) {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        return pane && pane->GetConfig().SetLocked(lock);
    };
    // The tab has to be in front before its button is pressed. The pane is used untested
    // afterwards, because ActivateTab gives -1 when there is none. Command 52628 goes to the
    // transitions tab and presses the button at index 27.
    services.OpenExplorerEffectSubPage = [](unsigned command) {
        int tabId = 0;
        const char* button = nullptr;
        if (!EffectCommandButton(command, &tabId, &button) || ActivateTab(tabId) < 0)
            return;
        (void)GetExplorerPane()->PressToolbarButton(button);
    };
    // Numbers 0 to 12 are looked up in the table and sent as menu commands, so 3 becomes 33391. Of
    // the others 14, 15, 16 and 20 have steps of their own; the rest do nothing. The answer is 0
    // in every case and says nothing about success.
    services.ExecuteExplorerCommand = [](int command) {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        if (!pane)
            return 0;
        CExplorerConfigEasyKRVT& config = pane->GetActiveConfig();
        if (command >= 0 && command < int(std::size(kExplorerMenuCommands)))
            config.DispatchFileCommand(kExplorerMenuCommands[command], nullptr);
        else if (command == 14)
            for (int i = 0; CZQExplorerZqtlcFileList* list = config.GetFileListAt(i); ++i)
                list->Refresh();
        else if (command == 15)
            config.GoUpOneLevel(pane->GetCurrentTab() == EXPLORER_TAB_FIRST);
        else if (command == 16)
            config.OpenFocusedEntries();
        else if (command == 20)
            config.OpenSelectedEntries();
        return 0;
    };
    // Gives 0 without a pane, and 1 for a kind that has no button, although nothing is assigned
    // then. A null folder is passed on as an empty text.
    services.SetExplorerButtonFolder = [](const char* folder, int kind) {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        if (!pane)
            return 0;
        const char* name = CExplorerConfigEasy::ButtonNameOfKind(kind);
        if (!name)
            return 1;
        return pane->GetConfig().AssignButtonFolder(folder ? folder : "", name) ? 1 : 0;
    };
    services.GetExplorerSelectedFiles = SelectedFilePaths;
    // The batch conversion takes the selection as it stands.
    services.GetExplorerSelectedFilesForConversion = SelectedFilePaths;
    // Rebuilds the volume message for the pane from its plain numbers. The structure lives on the
    // stack, so OnDeviceChange may use it only during the call.
    services.ForwardExplorerDeviceChange = [](unsigned event, unsigned long deviceType, unsigned long unitMask) {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        if (!pane)
            return;
        DEV_BROADCAST_VOLUME volume;
        volume.dbch_devicetype = DWORD(deviceType);
        volume.dbcv_unitmask = DWORD(unitMask);
        // Bit 0 stands for drive A, bit 1 for B and so on. The loop ends with the first drive that
        // has a root: a mask of 0x18 names D and E, and D is tried first.
        for (char letter = 'A'; letter <= 'Z' && volume.mountPoint.empty(); ++letter)
            if (unitMask & (1ul << (letter - 'A')))
                volume.mountPoint = GetDriveRoot(letter);
        pane->GetConfig().OnDeviceChange(event, &volume);
    };
    // Goes through all initialised tabs, so that marks are also right in a tab that is not in
    // front. DropOnMovie calls this after its files are placed.
    services.RefreshExplorerUsedFiles = [] {
        if (CExplorerLayoutWindowKRVT* pane = GetExplorerPane())
            for (CExplorerConfigEasyKRVT* config : pane->GetInitialisedConfigs())
                (void)config->UpdateUsedFileMarksInEditMode();
    };
    services.ShowFileInExplorer = [](const char* path) {
        if (GetProgramStateWord() & PROGRAM_STATE_NO_EXPLORER_SHOW)
            return;
        const std::string file = path ? path : "";
        // Both kinds of slash count as separators. For "C:\Films\a.mpg" the folder becomes
        // "C:\Films\", with its separator kept. A name without a folder leaves both the clipboard
        // and the pane alone.
        const size_t cut = file.find_last_of("/\\");
        if (cut == std::string::npos)
            return;
        // The file is at hand to be pasted elsewhere.
        PutFilesOnClipboard({file}, false);
        ShowFolder(0, file.substr(0, cut + 1));
    };
    services.ShowExplorerFolder = [](int mode, const char* folder) { ShowFolder(mode, folder ? folder : ""); };
    // Pages count from 1, so the first tab gives 1; -1 means that there is no pane.
    services.GetExplorerPage = [] {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        return pane ? int32_t(pane->GetCurrentTab() - EXPLORER_TAB_FIRST + 1) : -1;
    };
    // The range is tested before the cast to size_t, which would turn a negative tab into a huge
    // index. A tab outside the range is ignored, here and when saving.
    services.LoadExplorerTabSettings = [](int tab, const char* prefix) {
        if (tab >= 0 && tab < kExplorerViewStateCount)
            (void)LoadExplorerViewState(ExplorerViewStates()[size_t(tab)], prefix);
    };
    services.SaveExplorerTabSettings = [](int tab, const char* prefix) {
        if (tab >= 0 && tab < kExplorerViewStateCount)
            (void)SaveExplorerViewState(ExplorerViewStates()[size_t(tab)], prefix);
    };
    // The recent locations outlive the pane: the settings load them before
    // it is made and save them after it is gone.
    services.SetRecentExplorerLocations = [](const std::vector<std::string>& locations) {
        // The old entries go first, so the result is just the given list. It is added from its
        // end: for A, B, C the order is C, B, A, which makes A the location added last.
        ClearRecentExplorerLocations();
        for (auto it = locations.rbegin(); it != locations.rend(); ++it)
            AddRecentExplorerLocation(*it);
    };
    services.GetRecentExplorerLocations = [](std::vector<std::string>* locations) {
        *locations = RecentExplorerLocations();
    };
    // The front tab's explorer window counts, not the strip of tabs above
    // it; a hidden pane hides its windows too.
    services.IsScreenPointOverExplorer = [](int x, int y) {
        // Asks through the service itself, so GetExplorerMainWindow has to be installed along with
        // this one. PtInRect leaves out the right and bottom edges, so a point exactly on them is
        // not over the window.
        CZQExplorerMainWindow* window = GetExplorerServices().GetExplorerMainWindow();
        RECT shown{};
        return window && window->IsWindowVisible() && ::GetWindowRect(window->m_hWnd, &shown) &&
               PtInRect(&shown, POINT{x, y});
    };
    // DropOnMovie asks this to decide whether files dropped together have to be marked as a disc
    // selection.
    services.IsExplorerInDvdMode = [] {
        CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
        CZQExplorerZqtlcFileList* list = pane ? pane->GetFileList() : nullptr;
        return list && PathKindOf(list->GetCurrentPath()) == VideoDiscPath;
    };
}

} // namespace

// The cast gives null both when there is no layout window and when it is of another class, so one
// test covers both cases for the callers.
CExplorerLayoutWindowKRVT* GetExplorerPane()
{
    return dynamic_cast<CExplorerLayoutWindowKRVT*>(GetExplorerLayoutWindow());
}

// Translates a menu command into the tab and the button that open its page. For a number outside
// 52601 to 52639 it gives false and leaves both results unset.
bool EffectCommandButton(unsigned command, int* tabId, const char** buttonName)
{
    // The upper limit follows from the length of the button table, so a name added at its end
    // extends the range by itself.
    if (command < kFirstEffectCommand || command >= kFirstEffectCommand + std::size(kEffectButtons))
        return false;
    *tabId = command < kFirstTransitionCommand ? EXPLORER_TAB_EFFECTS : EXPLORER_TAB_FADES;
    *buttonName = kEffectButtons[command - kFirstEffectCommand];
    return true;
}

void InstallExplorerPane()
{
    auto& table = CLayoutWndManager::CreationTable();
    // A second call must not enter the window twice, so the table is searched first. The search is
    // finished before push_back, which may move the entries.
    bool entered = false;
    for (const _creationEntry& entry : table)
        entered = entered || entry.id == LAYOUT_WINDOW_VISIBLE_EXPLORER;
    // No title in the table: the window takes its own when it is made.
    if (!entered)
        table.push_back(
            {[]() -> CLayoutWnd* { return new CExplorerLayoutWindowKRVT; }, LAYOUT_WINDOW_VISIBLE_EXPLORER, 0});
    // The services are filled at every call, even if the window is already entered, so installing
    // again after a removal restores them.
    FillExplorerServices(GetExplorerServices());
    InstallRecorderExplorer();
}

// Undoes the entries of InstallExplorerPane in the services and the creation table. It does not
// destroy a window that exists.
void RemoveExplorerPane()
{
    ExplorerServices& services = GetExplorerServices();
    services.ActivateExplorerTab = nullptr;
    services.ClickExplorerButton = nullptr;
    services.ClickExplorerCdButton = nullptr;
    services.ExplorerBrowseTo = nullptr;
    services.GetExplorerAllFiles = nullptr;
    services.GetExplorerSelectionList = nullptr;
    services.GetExplorerFocusedFile = nullptr;
    services.GetExplorerCurrentFolder = nullptr;
    services.GetExplorerCurrentFolderPlain = nullptr;
    services.RefreshExplorerViews = nullptr;
    services.ShowExplorerListsAsList = nullptr;
    services.SortExplorerListsByDate = nullptr;
    services.IsExplorerInFileMode = nullptr;
    services.GetExplorerTarniskInfo = nullptr;
    services.IsExplorerTarniskMode = nullptr;
    services.GetExplorerDropInsertInfo = nullptr;
    services.GetExplorerPreviewSyncFlag = nullptr;
    services.GetExplorerMainWindow = nullptr;
    services.IsExplorerWindow = nullptr;
    services.SetMainFrameMouseMode = nullptr;
    services.QueryExplorerLayoutFlag = nullptr;
    services.QueryExplorerEffectConfig = nullptr;
    services.EnableExplorerToolTips = nullptr;
    services.RefreshExplorerToolBars = nullptr;
    services.DestroyExplorerLayoutWindow = nullptr;
    services.SetExplorerCaptureLock = nullptr;
    services.OpenExplorerEffectSubPage = nullptr;
    services.ExecuteExplorerCommand = nullptr;
    services.GetExplorerSelectedFiles = nullptr;
    services.GetExplorerSelectedFilesForConversion = nullptr;
    services.SetExplorerButtonFolder = nullptr;
    services.RefreshExplorerUsedFiles = nullptr;
    services.ForwardExplorerDeviceChange = nullptr;
    services.ShowFileInExplorer = nullptr;
    services.ShowExplorerFolder = nullptr;
    services.GetExplorerPage = nullptr;
    services.IsExplorerInDvdMode = nullptr;
    services.IsScreenPointOverExplorer = nullptr;
    services.LoadExplorerTabSettings = nullptr;
    services.SaveExplorerTabSettings = nullptr;
    services.SetRecentExplorerLocations = nullptr;
    services.GetRecentExplorerLocations = nullptr;
    // With the entry gone, a later InstallExplorerPane finds none and enters the window anew.
    std::erase_if(CLayoutWndManager::CreationTable(),
                  [](const _creationEntry& entry) { return entry.id == LAYOUT_WINDOW_VISIBLE_EXPLORER; });
}
