#include "explorer/pane/ExplorerPaneWindow.h"

#include "effectpages/EasyFxPageEntries.h"
#include "effectpages/UberDialog.h"
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "gui/composite/ToolBar.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"

#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "gui/core/GuiLibrary.h"
#include "gui/dialogs/SkinFiles.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/WinApp.h"
#include "platform/shell/Shell.h"
#include "shell/ProcessMonitor.h"
#include "shell/SaveSampleBase.h"

#include <algorithm>
#include <filesystem>

namespace {

bool ShowsTheList(int tabId)
{
    return tabId == EXPLORER_TAB_FIRST || tabId == EXPLORER_TAB_TITLES || tabId == EXPLORER_TAB_FADES;
}

// The name a container's layout gives the files tab's list.
constexpr const char* kFileListCreator = "IDC_ZQTLC1";
// The files tab's list in its explorer window.
constexpr const char* kFilesTabList = "IDC_ZQTLC2";
// The tool bars' margin in their column.
constexpr int kTabToolBarMargin = 4;
// The skin of the files tab's explorer window, which says beside which tool
// bars the browse controls show.
constexpr const char* kFilesTabSkin = "CExplorerV3MainWin_Tab0.ini";
constexpr const char* kPrevNextRow = "IDC_DIALOG_PREV_NEXT";
// The online buttons of the strip: the online catalogue and the browser of
// films from the internet.
constexpr int kOnlineServiceTab = 1396;
// The smallest size the pane may be dragged to.
constexpr int kMinimumWidth = 350, kMinimumHeight = 230;

bool ShowsAFolder(const std::string& location)
{
    std::error_code error;
    return std::filesystem::is_directory(location.substr(location.rfind("::") == 2 ? 4 : 0), error);
}

// Each tabbed pane takes the next record, the first from the sixth on.
ExplorerViewState* NextViewState()
{
    static int made = 0;
    const int index = made < kExplorerViewStateCount ? made : 0;
    ++made;
    return &ExplorerViewStates()[size_t(index)];
}

} // namespace

CExplorerPaneLayoutWnd::CExplorerPaneLayoutWnd() = default;

CExplorerPaneLayoutWnd::~CExplorerPaneLayoutWnd()
{
    // The containers borrow the list from the configuration: they go first.
    for (CWnd* window : GetSubWindows())
        if (auto* container = dynamic_cast<UberDialog*>(window); container && container->m_hWnd)
            container->DestroyWindow();
    // The list and its entries ask the configuration to the end: the files
    // tab's window goes now, not after the configuration.
    RemovePagesOwnedWith(m_mainWindowToken);
    if (CZQExplorerMainWindow* window = m_config.GetMainWindow(); window && window->m_hWnd)
        window->DestroyWindow();
    m_fileList = nullptr;
}

int CExplorerPaneLayoutWnd::CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char*)
{
    // Made after the start-up, when the edit screen first shows it, the step
    // goes to the log alone: the status line would keep it for good.
    ProcessMonitorStepId(IDS_MEDIA_POOL_STARTING, __FILE__, __LINE__, ProcessMonitorIsOpen() ? 0 : kStepTraceOnly);
    const std::string title = StringTableText(IDS_MEDIA_POOL);
    if (!Create(CWnd::FromHandle(parent), RECT{0, 0, 350, 230}))
        return 0;
    SetWindowText(title.c_str());
    ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    RegisterLayoutWindow(title.c_str(), id, nullptr);
    CreateTabBar();

    m_config.BindViewState(NextViewState());
    m_config.SetLayoutFile(ProgramFilePath(kExplorerSkinFolder).c_str(), kFilesTabSkin);
    m_config.SetLocationShower([this](const std::string& location) { ShowLocation(location); });
    m_config.FillButtonTable();
    if (m_tabStrip)
        m_config.UpdateButtonToolbarNames([this](const std::string& name) {
            return CExplorerToolBarWindowKRVT::GetToolBarName(m_tabStrip->GetTabOfButton(name.c_str()));
        });
    CreateTabToolBars();
    m_config.RefreshToolbars();
    const ExplorerViewState& state = *m_config.GetViewState();
    // The files tab's explorer window, laid out by its skin: the list, the
    // folder tree, the tab's tool bar and the buttons beside them.
    const RECT area = GetPageArea();
    if (m_config.CreateMainWindow(this, IDC_EXPLORER_FILE_LIST, false)) {
        CZQExplorerMainWindow* window = m_config.GetMainWindow();
        window->MoveWindow(&area);
        m_fileList = m_config.GetFileList(kFilesTabList);
        AddTabWindow(EXPLORER_TAB_FIRST, std::shared_ptr<CWnd>(m_mainWindowToken, window));
    }
    if (m_fileList) {
        m_config.SetActiveFileList(m_fileList);
        m_config.InitExplorerContent();
        const bool knownView = state.defaultView >= ListMode && state.defaultView <= IconsMode;
        m_fileList->SetViewMode(knownView ? state.defaultView : DetailsMode);
        m_config.UpdateViewModeButtons(m_fileList->GetViewMode());
        // The button or folder the record remembers; a folder deleted or
        // locked since opens the projects' button instead.
        m_config.RestoreLastTab();
    }
    // The containers of the quick titles and the fades, each showing the
    // files tab's list beside its page.
    m_config.SetLendableFileList(m_fileList, m_config.GetMainWindow());
    AddListContainer(EXPLORER_TAB_TITLES, "IDC_DIALOG_TITLES");
    AddListContainer(EXPLORER_TAB_FADES, "IDC_DIALOG_FADES");
    OnTabCommand(EXPLORER_TAB_FIRST);
    return 1;
}

void CExplorerPaneLayoutWnd::AddListContainer(int tabId, const char* dialogName)
{
    CRefCountPtr<CWnd> page = CreateEffectPage(dialogName);
    if (auto* container = dynamic_cast<UberDialog*>(page.get()))
        container->AddCreator(kFileListCreator, &m_config, nullptr);
    AddPage(tabId, std::move(page));
}

void CExplorerPaneLayoutWnd::CreateTabBar()
{
    SetPageTop(EXPLORER_TAB_BAR_HEIGHT);
    m_tabStrip = std::make_unique<CExplorerToolBarWindowKRVT>(this);
    if (!m_tabStrip->Create(this, IDC_EXPLORER_TAB_TOOLBAR))
        m_tabStrip.reset();
    else {
        RECT client{};
        GetClientRect(&client);
        m_tabStrip->MoveWindow(0, 0, client.right, EXPLORER_TAB_BAR_HEIGHT);
    }
}

void CExplorerPaneLayoutWnd::CreateTabToolBars()
{
    for (const ExplorerTabToolBarFile& file : ExplorerTabToolBarFiles()) {
        // The files tab's comes with its explorer window; the one of later
        // starts is not shown yet.
        if (file.tab == EXPLORER_TAB_FIRST)
            continue;
        if (m_config.CreateTabToolBar(file, this))
            SetPageRightStrip(file.tab, EXPLORER_TAB_TOOLBAR_WIDTH);
    }
    PlaceTabToolBars();
}

void CExplorerPaneLayoutWnd::PlaceTabToolBars()
{
    RECT client{};
    GetClientRect(&client);
    if (m_tabStrip && m_tabStrip->m_hWnd)
        m_tabStrip->MoveWindow(0, 0, client.right, EXPLORER_TAB_BAR_HEIGHT);
    if (CZQExplorerMainWindow* window = m_config.GetMainWindow(); window && window->m_hWnd) {
        const RECT area = GetPageArea();
        window->MoveWindow(&area);
        m_config.PlaceFileList();
    }
    const int left = client.right - EXPLORER_TAB_TOOLBAR_WIDTH + kTabToolBarMargin;
    const int width = EXPLORER_TAB_TOOLBAR_WIDTH - 2 * kTabToolBarMargin;
    const int top = EXPLORER_TAB_BAR_HEIGHT + kTabToolBarMargin;
    for (int tab = EXPLORER_TAB_FIRST + 1; tab <= EXPLORER_TAB_LAST_SWITCHED; ++tab)
        if (CZQ_ToolBar* bar = m_config.GetTabToolBar(tab); bar && bar->m_hWnd)
            bar->MoveWindow(left, top, width, std::max(0, int(client.bottom) - top - kTabToolBarMargin));
}

CZQ_UniButton* CExplorerPaneLayoutWnd::GetToolBarButton(const std::string& name) const
{
    CZQ_ToolBar* bar = nullptr;
    return m_config.FindToolBarButton(name, nullptr, &bar)
               ? dynamic_cast<CZQ_UniButton*>(bar->FindControlByName(name.c_str()))
               : nullptr;
}

CZQ_UniButton* CExplorerPaneLayoutWnd::GetTabButton(int tabId)
{
    return m_tabStrip && tabId >= EXPLORER_TAB_FIRST && tabId <= EXPLORER_TAB_LAST ? m_tabStrip->GetButton(tabId)
                                                                                   : nullptr;
}

void CExplorerPaneLayoutWnd::ShowLocation(const std::string& location)
{
    const int tab = GetCurrentTab();
    if (location.rfind(kCustomLayoutPrefix, 0) != 0) {
        BrowseTo(location);
        return;
    }
    // The list beside a page shows the layout's folder.
    const std::string inner = GetLayoutExtraText(location);
    if (!inner.empty() && ShowsAFolder(inner))
        BrowseTo(inner);
    for (const std::string& name : ParseLayoutNames(location))
        if (name != kPrevNextRow && name != "IDC_DIALOG_FADES" && name != "IDC_DIALOG_TITLES")
            (void)ShowSubPage(tab, name.c_str());
}

void CExplorerPaneLayoutWnd::PressFirstButtonOfTab(int tabId)
{
    if (!m_visitedTabs.insert(tabId).second)
        return;
    std::string name = m_tabStrip ? m_tabStrip->GetCheckedFolderButton(tabId) : std::string();
    if (name.empty() && m_tabStrip && m_tabStrip->GetFirstButtonOfTab(tabId))
        name = m_tabStrip->GetFirstButtonOfTab(tabId);
    // A tab the strip lists no buttons for opens on its tool bar's first.
    tagsZQBDDControlDesc first;
    if (CZQ_ToolBar* bar = m_config.GetTabToolBar(tabId); name.empty() && bar && bar->GetControlDesc(0, &first))
        name = first.name;
    (void)m_config.PressToolbarButton(name.c_str());
}

LRESULT CExplorerPaneLayoutWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A location to browse to, in a string of the heap that is ours to free.
    if (message == kBrowseToMessage) {
        std::unique_ptr<CString> location(reinterpret_cast<CString*>(wParam));
        if (location && m_fileList)
            BrowseTo(static_cast<const char*>(*location));
        return lParam;
    }
    if (message == WM_GETMINMAXINFO) {
        const LRESULT result = CLayoutWndTmpl::WindowProc(message, wParam, lParam);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{kMinimumWidth, kMinimumHeight};
        return result;
    }
    if (message == WM_SIZE) {
        const LRESULT result = CLayoutWndTmpl::WindowProc(message, wParam, lParam);
        PlaceTabToolBars();
        return result;
    }
    // Closed as a free window, the pane is only hidden.
    if (message == WM_CLOSE) {
        ShowWindow(SW_HIDE);
        return 0;
    }
    // The tab bar's ground; the tabs' windows cover the rest.
    if (message == WM_ERASEBKGND) {
        RECT client{};
        GetClientRect(&client);
        CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
        return TRUE;
    }
    return CLayoutWndTmpl::WindowProc(message, wParam, lParam);
}

int CExplorerPaneLayoutWnd::OnTabCommand(int tabId)
{
    const int previous = GetCurrentTab();
    if (tabId == kOnlineServiceTab)
        m_config.OnOnlineButton();
    if (tabId == EXPLORER_TAB_LAST)
        m_config.OnEmbeddedBrowserButton();
    if (tabId < EXPLORER_TAB_FIRST || tabId > EXPLORER_TAB_LAST_SWITCHED)
        return previous;
    // One list serves the tabs that show it: each gets back its own folder.
    if (m_fileList && tabId != previous) {
        if (ShowsTheList(previous))
            m_tabFolders[previous] = std::string(m_fileList->GetCurrentPath());
        const std::string folder = ShowsTheList(tabId) ? FolderOfTab(tabId) : std::string();
        if (!folder.empty() && folder != std::string(m_fileList->GetCurrentPath()))
            BrowseTo(folder);
    }
    ActivateTab(tabId);
    m_config.ShowTabToolBar(tabId);
    PressFirstButtonOfTab(tabId);
    if (m_tabStrip)
        (void)m_tabStrip->SetTabButton(tabId);
    m_config.UpdateUsedFileMarks();
    return previous;
}

bool CExplorerPaneLayoutWnd::PressToolbarButton(const char* buttonName)
{
    return m_config.PressToolbarButton(buttonName);
}

std::string CExplorerPaneLayoutWnd::FolderOfTab(int tabId) const
{
    const auto it = m_tabFolders.find(tabId);
    return it == m_tabFolders.end() ? std::string() : it->second;
}

CZQ_UniButton* CExplorerPaneLayoutWnd::GetUpButton()
{
    CZQExplorerMainWindow* window = m_config.GetMainWindow();
    return window ? dynamic_cast<CZQ_UniButton*>(window->GetControlWindow("IDC_BTN_EXPBROWSEUP")) : nullptr;
}

CWnd* CExplorerPaneLayoutWnd::GetFileListWindow() const
{
    CZQ_ZQTLCView* view = m_fileList ? m_fileList->GetView() : nullptr;
    return view ? view->GetControl() : nullptr;
}

void CExplorerPaneLayoutWnd::BrowseTo(const std::string& path)
{
    if (!m_fileList || path.empty())
        return;
    const std::string location = PathKindOf(path.c_str()) == NoPathKind ? "fs::" + path : path;
    m_fileList->Navigate(location.c_str());
}
