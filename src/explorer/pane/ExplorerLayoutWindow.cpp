#include "explorer/pane/ExplorerLayoutWindow.h"

#include "audio/ShellServices.h"
#include "effectpages/EasyFxPageEntries.h"
#include "effectpages/UberDialog.h"
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "gui/composite/ToolBar.h"
#include "gui/core/LayoutManager.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"

#include "core/IniFileReader.h"
#include "core/ProgramOptions.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "gui/core/GuiLibrary.h"
#include "gui/dialogs/SkinFiles.h"
#include "platform/mfc/WinApp.h"
#include "platform/shell/Shell.h"
#include "platform/user/Input.h"
#include "shell/ProcessMonitor.h"
#include "shell/SaveSampleBase.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// The hourglass while a tab is made or switched to, then the cursor before.
class WaitCursor {
public:
    WaitCursor() : m_before(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(m_before); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_before;
};

constexpr const char* kTabControlPrefix = "IDC_FILEMANAGER";
constexpr const char* kTabToolBarControl = "IDC_TOPTOOLBAR";
// The id the designer registers the strip under (the strip's window keeps
// its own, 105).
constexpr int kTabToolBarLayoutId = 666;
// The files tab's list in its explorer window.
constexpr const char* kFilesTabList = "IDC_ZQTLC2";
// The online buttons of the strip: the online catalogue and the browser of
// films from the internet.
constexpr int kOnlineServiceTab = 1396;
// The smallest size the pane may be dragged to.
constexpr int kMinimumWidth = 350, kMinimumHeight = 230;
constexpr DWORD kPaneHelpTopic = 0x20000;

// Each tabbed pane takes the next record, the first from the sixth on.
ExplorerViewState* NextViewState()
{
    static int made = 0;
    const int index = made < kExplorerViewStateCount ? made : 0;
    ++made;
    return &ExplorerViewStates()[size_t(index)];
}

} // namespace

int ParseTabIndex(const std::string& controlName)
{
    const char last = controlName.empty() ? '\0' : controlName.back();
    return last >= '0' && last <= '9' ? last - '0' - 1 : -1;
}

std::string TabSkinFileName(int index) { return "CExplorerV3MainWin_Tab" + std::to_string(index) + ".ini"; }

CExplorerLayoutWindowKRVT::CExplorerLayoutWindowKRVT() = default;

CExplorerLayoutWindowKRVT::~CExplorerLayoutWindowKRVT()
{
    // The pages and the containers that borrow a list go first; the list and
    // its entries ask their configuration to the end: the tabs' windows go
    // now, not after their configurations.
    RemoveTabWindowsOwnedWith(m_mainWindowToken);
    // The layout's rules name the tabs' windows, which go with their
    // configurations before the layout.
    if (CZQLayoutManager* layout = CZQ_BeautyDialogDesigner::GetLayoutManager())
        (void)layout->ClearRules();
    for (CExplorerConfigEasyKRVT* config : GetInitialisedConfigs()) {
        config->ShowLocation(std::string());
        if (CZQExplorerMainWindow* window = config->GetMainWindow(); window && window->m_hWnd)
            window->DestroyWindow();
    }
    m_fileList = nullptr;
}

int CExplorerLayoutWindowKRVT::CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char*)
{
    // Made after the start-up, when the edit screen first shows it, the step
    // goes to the log alone: the status line would keep it for good.
    ProcessMonitorStepId(IDS_MEDIA_POOL_STARTING, __FILE__, __LINE__, ProcessMonitorIsOpen() ? 0 : kStepTraceOnly);
    const std::string title = StringTableText(IDS_MEDIA_POOL);
    if (!Create(CWnd::FromHandle(parent), RECT{0, 0, 350, 230}))
        return 0;
    // Without its layout the pane has neither tabs nor strip: it is not made.
    if (!LoadLayout()) {
        DestroyWindow();
        return 0;
    }
    SetWindowText(title.c_str());
    ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    RegisterLayoutWindow(title.c_str(), id, nullptr);
    if (!m_tabs.empty()) {
        (void)InitialiseTab(m_tabs.front(), EXPLORER_TAB_FIRST);
        m_fileList = m_config.GetFileList(kFilesTabList);
        const ExplorerViewState& state = *m_config.GetViewState();
        if (m_fileList) {
            const bool knownView = state.defaultView >= ListMode && state.defaultView <= IconsMode;
            m_fileList->SetViewMode(knownView ? state.defaultView : DetailsMode);
            m_config.UpdateViewModeButtons(m_fileList->GetViewMode());
            // The button or folder the record remembers; a folder deleted or
            // locked since opens the projects' button instead.
            m_config.RestoreLastTab();
        }
    }
    ActivateTab(0);
    return 1;
}

bool CExplorerLayoutWindowKRVT::OnLayoutChanged(_tLayoutWndID windows, DWORD options)
{
    const bool changed = CLayoutWndTmpl::OnLayoutChanged(windows, options);
    if (changed && (options & LAYOUT_OPT_EMBEDDED) && m_hWnd) {
        RECT client{};
        GetClientRect(&client);
        ModifyStyle(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME, 0, SWP_FRAMECHANGED);
        ModifyStyleEx(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
        SetWindowPos(nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                     SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
    }
    // Only in its layout host may the pane be dragged by its skin.
    ModifyDialogFlags(ZQBDLG_FLG_NO_DRAGNDROP, (options & LAYOUT_OPT_EMBEDDED) != 0);
    return changed;
}

bool CExplorerLayoutWindowKRVT::LoadLayout()
{
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    return LoadDialogLayout(kExplorerPaneLayout, false, kExplorerSkinFolder, true);
}

bool CExplorerLayoutWindowKRVT::IsOwnDesigner(const CZQ_Sender* sender) const
{
    return sender && sender->m_pSender == static_cast<const void*>(static_cast<const CZQ_BeautyDialogDesigner*>(this));
}

void CExplorerLayoutWindowKRVT::OnCreateUnknownControl(CZQ_Sender* sender, const std::string& name, const RECT& rect,
                                                       bool, CWnd** object)
{
    if (!IsOwnDesigner(sender) || !object)
        return;
    // A tab's control stands for its explorer window, made on its first
    // visit: the designer makes nothing for it.
    if (name.rfind(kTabControlPrefix, 0) == 0) {
        AddTabRecord(name);
        *object = nullptr;
    } else if (name == kTabToolBarControl && CreateTabToolBar()) {
        m_tabStrip->MoveWindow(&rect);
        *object = m_tabStrip.get();
    }
}

void CExplorerLayoutWindowKRVT::OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string&,
                                                      const RECT&, bool, HWND* window, int* id,
                                                      CZQControlTemplateCacheEntry*)
{
    if (!IsOwnDesigner(sender) || !window || !id)
        return;
    if (name.rfind(kTabControlPrefix, 0) == 0 && GetActiveRecord()) {
        m_activeTab = ParseTabIndex(name);
        *id = 0;
    } else if (name == kTabToolBarControl && m_tabStrip) {
        *window = m_tabStrip->m_hWnd;
        *id = kTabToolBarLayoutId;
    }
}

bool CExplorerLayoutWindowKRVT::CreateTabToolBar()
{
    if (m_tabStrip)
        return false;
    SetPageTop(EXPLORER_TAB_BAR_HEIGHT);
    m_tabStrip = std::make_unique<CExplorerToolBarWindowKRVT>(this);
    if (!m_tabStrip->Create(this, IDC_EXPLORER_TAB_TOOLBAR))
        m_tabStrip.reset();
    return m_tabStrip != nullptr;
}

void CExplorerLayoutWindowKRVT::AddTabRecord(const std::string& controlName)
{
    ExplorerTabRecord record;
    // The first tab's configuration is the pane's own; each binds the next
    // view-state record as it is made.
    record.config = m_tabs.empty() ? std::shared_ptr<CExplorerConfigEasyKRVT>(m_mainWindowToken, &m_config)
                                   : std::make_shared<CExplorerConfigEasyKRVT>();
    record.config->BindViewState(NextViewState());
    // The files tab opens where its record says, not on its first button.
    if (m_tabs.empty())
        (void)record.config->SetTabVisited(true);
    record.index = ParseTabIndex(controlName);
    record.host = this;
    record.controlName = controlName;
    m_activeTab = record.index;
    m_tabs.push_back(std::move(record));
}

bool CExplorerLayoutWindowKRVT::InitialiseTab(ExplorerTabRecord& record, int tabId)
{
    if (record.initialised || !record.host)
        return record.initialised && record.config->GetMainWindow();
    const WaitCursor wait;
    record.initialised = true;
    CExplorerConfigEasyKRVT& config = *record.config;
    config.SetExplorerTabId(tabId);
    config.SetLayoutFile(ProgramFilePath(kExplorerSkinFolder).c_str(), TabSkinFileName(record.index).c_str());
    config.FillButtonTable();
    if (m_tabStrip)
        config.UpdateButtonToolbarNames([this](const std::string& name) { return GetToolBarOfButton(name.c_str()); });
    // The tab's explorer window, laid out by its skin: its list, its tool
    // bar, the buttons beside them and the pages its buttons show.
    const UINT id = tabId == EXPLORER_TAB_FIRST ? IDC_EXPLORER_FILE_LIST : UINT(GetFreeControlId(m_hWnd));
    if (!config.CreateMainWindow(this, id, false))
        return false;
    CZQExplorerMainWindow* window = config.GetMainWindow();
    window->EnableToolTips(ProgramToolTipsOn());
    // The tab's control in the layout places its window from now on.
    if (CZQLayoutManager* layout = CZQ_BeautyDialogDesigner::GetLayoutManager();
        layout && BindControlWindow(record.controlName, window)) {
        (void)layout->ClearRules();
        (void)ReloadAlignmentRules();
        RECT client{};
        GetClientRect(&client);
        (void)ApplyLayout(client.right, client.bottom);
    }
    CZQExplorerZqtlcFileList* list = config.GetFileList(kFilesTabList);
    if (list) {
        config.SetActiveFileList(list);
        config.InitExplorerContent();
    }
    // The title and fade containers show the tab's own list beside their page.
    config.SetLendableFileList(list, window);
    config.RefreshToolbars();
    config.ShowTabToolBar(tabId);
    AddTabWindow(tabId, std::shared_ptr<CWnd>(m_mainWindowToken, window));
    // The pages the tab in front shows take the selection again.
    if (CExplorerConfigEasyKRVT* front = GetExplorerConfig())
        front->ActivateShownSubWindows(true);
    return true;
}

CExplorerConfigEasyKRVT* CExplorerLayoutWindowKRVT::GetTabConfig(int tabId)
{
    const size_t position = size_t(tabId - EXPLORER_TAB_FIRST);
    if (tabId < EXPLORER_TAB_FIRST || position >= m_tabs.size())
        return nullptr;
    ExplorerTabRecord& record = m_tabs[position];
    (void)InitialiseTab(record, tabId);
    return record.config.get();
}

ExplorerTabRecord* CExplorerLayoutWindowKRVT::GetActiveRecord()
{
    return m_activeTab >= 0 && size_t(m_activeTab) < m_tabs.size() ? &m_tabs[size_t(m_activeTab)] : nullptr;
}

ExplorerTabRecord CExplorerLayoutWindowKRVT::GetTabRecord() const
{
    return m_activeTab >= 0 && size_t(m_activeTab) < m_tabs.size() ? m_tabs[size_t(m_activeTab)] : ExplorerTabRecord{};
}

CExplorerConfigEasyKRVT* CExplorerLayoutWindowKRVT::GetExplorerConfig() const
{
    // The record in the list holds the configuration beyond the copy.
    return GetTabRecord().config.get();
}

CWnd* CExplorerLayoutWindowKRVT::GetExplorerWindow()
{
    ExplorerTabRecord* record = GetActiveRecord();
    if (!record || !record->config)
        return nullptr;
    (void)InitialiseTab(*record, EXPLORER_TAB_FIRST + m_activeTab);
    return record->config->GetMainWindow();
}

std::string CExplorerLayoutWindowKRVT::GetToolBarOfButton(const char* buttonName) const
{
    return m_tabStrip ? CExplorerToolBarWindowKRVT::GetToolBarName(m_tabStrip->GetTabOfButton(buttonName))
                      : std::string();
}

bool CExplorerLayoutWindowKRVT::SelectToolBar(const char* toolBarName, int)
{
    ExplorerTabRecord* record = GetActiveRecord();
    if (!m_tabStrip || !record || !record->config)
        return false;
    const int tab = CExplorerToolBarWindowKRVT::GetTabOfToolBar(toolBarName);
    (void)InitialiseTab(*record, EXPLORER_TAB_FIRST + m_activeTab);
    // Each tab's window holds its own tool bar alone: another tab's would
    // leave it with none.
    if (tab != -1 && !record->config->GetTabToolBar(tab))
        return false;
    (void)m_tabStrip->SetTabButton(tab);
    record->config->ShowTabToolBar(tab);
    return true;
}

CExplorerConfigEasyKRVT& CExplorerLayoutWindowKRVT::GetActiveConfig()
{
    CExplorerConfigEasyKRVT* config = GetTabConfig(GetCurrentTab());
    return config ? *config : m_config;
}

std::vector<CExplorerConfigEasyKRVT*> CExplorerLayoutWindowKRVT::GetInitialisedConfigs() const
{
    std::vector<CExplorerConfigEasyKRVT*> configs;
    for (const ExplorerTabRecord& record : m_tabs)
        if (record.initialised && record.config->GetMainWindow())
            configs.push_back(record.config.get());
    return configs;
}

std::string CExplorerLayoutWindowKRVT::GetShownSubPage(int tabId)
{
    const size_t position = size_t(tabId - EXPLORER_TAB_FIRST);
    if (tabId < EXPLORER_TAB_FIRST || position >= m_tabs.size() || !m_tabs[position].initialised)
        return {};
    for (const std::string& name : m_tabs[position].config->GetShownSubWindows())
        if (name != "IDC_DIALOG_PREV_NEXT")
            return name;
    return {};
}

void CExplorerLayoutWindowKRVT::PlaceFileLists()
{
    for (CExplorerConfigEasyKRVT* config : GetInitialisedConfigs())
        config->PlaceFileList();
}

bool CExplorerLayoutWindowKRVT::BindControlWindow(const std::string& controlName, CWnd* window)
{
    if (controlName.empty() || !window)
        return false;
    (void)UnregisterControlName(controlName.c_str(), 0);
    (void)RegisterControlName(controlName.c_str(), 0, window, this);
    tagsZQBDDControlDesc desc;
    const int index = FindControlDesc(controlName.c_str(), &desc);
    return index >= 0 && SetControlObject(index, window);
}

bool CExplorerLayoutWindowKRVT::ReloadAlignmentRules()
{
    ReadAllAlignmentRules();
    return true;
}

CZQ_UniButton* CExplorerLayoutWindowKRVT::GetToolBarButton(const std::string& name) const
{
    CZQ_ToolBar* bar = nullptr;
    for (CExplorerConfigEasyKRVT* config : GetInitialisedConfigs())
        if (config->FindToolBarButton(name, nullptr, &bar))
            return dynamic_cast<CZQ_UniButton*>(bar->FindControlByName(name.c_str()));
    return nullptr;
}

CZQ_UniButton* CExplorerLayoutWindowKRVT::GetTabButton(int tabId)
{
    return m_tabStrip && tabId >= EXPLORER_TAB_FIRST && tabId <= EXPLORER_TAB_LAST ? m_tabStrip->GetButton(tabId)
                                                                                   : nullptr;
}

void CExplorerLayoutWindowKRVT::PressFirstButtonOfTab(int tabId)
{
    CExplorerConfigEasyKRVT* config = GetTabConfig(tabId);
    if (!config || config->SetTabVisited(true))
        return;
    std::string name = m_tabStrip ? m_tabStrip->GetCheckedFolderButton(tabId) : std::string();
    if (name.empty() && m_tabStrip && m_tabStrip->GetFirstButtonOfTab(tabId))
        name = m_tabStrip->GetFirstButtonOfTab(tabId);
    // A tab the strip lists no buttons for opens on its tool bar's first.
    tagsZQBDDControlDesc first;
    if (CZQ_ToolBar* bar = config ? config->GetTabToolBar(tabId) : nullptr;
        name.empty() && bar && bar->GetControlDesc(0, &first))
        name = first.name;
    (void)config->PressToolbarButton(name.c_str());
}

LRESULT CExplorerLayoutWindowKRVT::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A location to browse to, in a string of the heap that is ours to free.
    if (message == kExplorerBrowseToMessage) {
        // The front tab's list goes there.
        std::unique_ptr<CString> location(reinterpret_cast<CString*>(wParam));
        CExplorerConfigEasyKRVT* config = location ? GetExplorerConfig() : nullptr;
        if (CZQExplorerZqtlcFileList* list = config ? config->GetActiveExplorerFileList() : nullptr)
            list->Navigate(static_cast<const char*>(*location));
        return lParam;
    }
    // Keys pressed while the pane itself has the focus are the tab's.
    if (message == WM_KEYDOWN) {
        if (CWnd* window = GetExplorerWindow())
            window->SendMessage(WM_KEYDOWN, wParam, MAKELPARAM(LOWORD(lParam), HIWORD(lParam)));
        return 0;
    }
    if (message == WM_GETMINMAXINFO) {
        const LRESULT result = CLayoutWndTmpl::WindowProc(message, wParam, lParam);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{kMinimumWidth, kMinimumHeight};
        return result;
    }
    if (message == WM_SIZE) {
        const LRESULT result = CLayoutWndTmpl::WindowProc(message, wParam, lParam);
        PlaceFileLists();
        return result;
    }
    // The pane has no help id of its own: help on it is the base topic of the windows.
    if (message == WM_COMMANDHELP) {
        GetShellServices().ShowHelpTopic(kPaneHelpTopic);
        return TRUE;
    }
    if (message == WM_HELPHITTEST)
        return kPaneHelpTopic;
    // Closed as a free window, the pane is only hidden.
    if (message == WM_CLOSE) {
        ShowWindow(SW_HIDE);
        return 0;
    }
    return CLayoutWndTmpl::WindowProc(message, wParam, lParam);
}

void CExplorerLayoutWindowKRVT::ActivateTab(unsigned position)
{
    if (position >= m_tabs.size() || int(position) == m_activeTab)
        return;
    m_activeTab = int(position);
    const int tabId = EXPLORER_TAB_FIRST + int(position);
    // The tab's window comes before the listeners hear of the tab; the
    // others' windows go.
    CExplorerConfigEasyKRVT* config = GetTabConfig(tabId);
    (void)ShowTab(tabId);
    if (m_tabStrip)
        m_tabStrip->ShowWindow(SW_SHOW);
    if (config) {
        config->ShowTabToolBar(0);
        config->RefreshLocation();
    }
    // The motion tab's position has no command of its own: it only asks.
    (void)OnTabCommand(tabId <= EXPLORER_TAB_EFFECTS ? tabId : EXPLORER_TAB_QUERY);
    // The tab's window and all it holds drawn at once: what the window
    // shown before left there goes.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

int CExplorerLayoutWindowKRVT::OnTabCommand(int tabId)
{
    const int previous = m_currentTabCommand;
    if (tabId == kOnlineServiceTab)
        m_config.OnOnlineButton();
    if (tabId == EXPLORER_TAB_LAST)
        m_config.OnEmbeddedBrowserButton();
    if (tabId < EXPLORER_TAB_FIRST || tabId > EXPLORER_TAB_LAST_SWITCHED)
        return previous;
    const WaitCursor wait;
    ActivateTab(unsigned(tabId - EXPLORER_TAB_FIRST));
    m_currentTabCommand = tabId;
    PressFirstButtonOfTab(tabId);
    if (m_tabStrip)
        (void)m_tabStrip->SetTabButton(tabId);
    if (CExplorerConfigEasyKRVT* config = GetTabConfig(tabId))
        config->UpdateUsedFileMarks();
    // Every tab command is told, the tab in front changed or not.
    TellTabActivated(tabId);
    return previous;
}

bool CExplorerLayoutWindowKRVT::PressToolbarButton(const char* buttonName)
{
    if (!buttonName)
        return false;
    // The tab whose tool bar holds the button comes to the front with it:
    // the one the strip lists it on first, else the first that has it (the
    // motion pages that the effects' commands ask for are the motion tab's).
    std::vector<int> tabs{m_tabStrip ? m_tabStrip->GetTabOfButton(buttonName) : -1};
    for (int tab = EXPLORER_TAB_FIRST; tab <= EXPLORER_TAB_LAST_SWITCHED; ++tab)
        tabs.push_back(tab);
    for (int tab : tabs)
        if (CExplorerConfigEasyKRVT* config = GetTabConfig(tab);
            config && config->FindToolBarButton(buttonName, nullptr, nullptr)) {
            if (tab != GetCurrentTab())
                (void)OnTabCommand(tab);
            return config->PressToolbarButton(buttonName);
        }
    return false;
}

CZQ_UniButton* CExplorerLayoutWindowKRVT::GetUpButton()
{
    CZQExplorerMainWindow* window = m_config.GetMainWindow();
    return window ? dynamic_cast<CZQ_UniButton*>(window->GetControlWindow("IDC_BTN_EXPBROWSEUP")) : nullptr;
}

CWnd* CExplorerLayoutWindowKRVT::GetFileListWindow() const
{
    CZQ_ZQTLCView* view = m_fileList ? m_fileList->GetView() : nullptr;
    return view ? view->GetControl() : nullptr;
}

void CExplorerLayoutWindowKRVT::BrowseTo(const std::string& path)
{
    if (!m_fileList || path.empty())
        return;
    const std::string location = PathKindOf(path.c_str()) == NoPathKind ? "fs::" + path : path;
    m_fileList->Navigate(location.c_str());
}
