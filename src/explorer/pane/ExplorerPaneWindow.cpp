#include "explorer/pane/ExplorerPaneWindow.h"

#include "effectpages/EasyFxPageEntries.h"
#include "effectpages/UberDialog.h"
#include "explorer/library/FileList.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"

#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "gui/core/GuiLibrary.h"
#include "gui/dialogs/SkinFiles.h"
#include "platform/mfc/DC.h"
#include "platform/shell/Shell.h"
#include "shell/ProcessMonitor.h"
#include "shell/SaveSampleBase.h"

#include <filesystem>

namespace {

bool ShowsTheList(int tabId)
{
    return tabId == EXPLORER_TAB_FIRST || tabId == EXPLORER_TAB_TITLES || tabId == EXPLORER_TAB_FADES;
}

// The name a container's layout gives the files tab's list.
constexpr const char* kFileListCreator = "IDC_ZQTLC1";
constexpr const char* kSharedTemplates = "Bitmaps/zqgui.4.0/templates.ini";
constexpr const char* kListTemplate = "TreeList.Explorer";
constexpr const char* kSubPageButtonPrefix = "IDC_BUTTON_SM_";
constexpr const char* kSubPageSuffix = "_SUB_PAGE";
// The tab buttons' captions, tabs 1391..1395 in order.
constexpr UINT kTabCaptions[] = {2538, 5816, 5815, 2540, 7822};
constexpr int kTabButtonWidth = 104, kTabButtonSpace = 1, kTabLeftSpace = 5, kTabButtonTop = 2;
constexpr int kUpButtonWidth = 130;
// The page buttons: their control ids from here on, their rows in the column.
constexpr UINT kFirstPageButtonId = 1600;
constexpr int kPageButtonHeight = 22, kPageButtonSpace = 2, kPageButtonMargin = 4;
constexpr int kPageButtonTabs[] = {EXPLORER_TAB_EFFECTS, EXPLORER_TAB_LAST_SWITCHED};

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Each tabbed pane takes the next record, the first from the sixth on.
ExplorerViewState* NextViewState()
{
    static int made = 0;
    const int index = made < kExplorerViewStateCount ? made : 0;
    ++made;
    return &ExplorerViewStates()[size_t(index)];
}

std::string HomeFolder()
{
    char home[MAX_PATH] = {};
    return SHGetSpecialFolderPath(nullptr, home, CSIDL_PROFILE, FALSE) ? std::string(home) + "/" : std::string();
}

} // namespace

const std::vector<ExplorerPageButton>& ExplorerPageButtons()
{
    static const std::vector<ExplorerPageButton> buttons{
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_BRIGHTNESS_SUB_PAGE", 8932},
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_SHARPEN_SUB_PAGE", 8933},
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_COLOR_SUB_PAGE", 8949},
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_OPTIMIZE_SUB_PAGE", 7830},
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_ARTFILTERS_SUB_PAGE", 8665},
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_DISTORTION_SUB_PAGE", 8628},
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_PLAYSPEED_SUB_PAGE", 8690},
        {EXPLORER_TAB_EFFECTS, "IDC_BUTTON_SM_DECORATE_SUB_PAGE", 7826},
        {EXPLORER_TAB_LAST_SWITCHED, "IDC_BUTTON_SM_MOVE_SUB_PAGE", 7824},
        {EXPLORER_TAB_LAST_SWITCHED, "IDC_BUTTON_SM_SIZEPOS_SUB_PAGE", 8779},
        {EXPLORER_TAB_LAST_SWITCHED, "IDC_BUTTON_SM_ROT_SUB_PAGE", 8781},
        {EXPLORER_TAB_LAST_SWITCHED, "IDC_BUTTON_SM_3DDIST_SUB_PAGE", 8784},
    };
    return buttons;
}

std::string SubPageOfButton(const std::string& buttonName)
{
    const std::string prefix = kSubPageButtonPrefix;
    if (!StartsWith(buttonName, prefix) || !EndsWith(buttonName, kSubPageSuffix) ||
        buttonName.size() <= prefix.size() + std::string(kSubPageSuffix).size())
        return {};
    return "IDC_DIALOG_SM_" + buttonName.substr(prefix.size());
}

CExplorerPaneLayoutWnd::CExplorerPaneLayoutWnd() = default;

CExplorerPaneLayoutWnd::~CExplorerPaneLayoutWnd()
{
    // The containers borrow the list from the configuration: they go first.
    for (CWnd* window : GetSubWindows())
        if (auto* container = dynamic_cast<UberDialog*>(window); container && container->m_hWnd)
            container->DestroyWindow();
    // The list and its entries ask the configuration to the end: the list
    // goes now, not with the tabbed window's pages after the configuration.
    // Its window may be gone already without its entries: a container that
    // was destroyed with this window handed it back here too late to hear
    // of the destruction.
    if (m_fileList) {
        RemovePagesOwnedWith(m_fileList);
        m_fileList.reset();
    }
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
    CreatePageButtons();

    m_config.BindViewState(NextViewState());
    const ExplorerViewState& state = *m_config.GetViewState();
    m_fileList = std::make_shared<CZQExplorerZqtlcFileList>(&m_config);
    if (m_fileList->Create(GetPageArea(), this, IDC_EXPLORER_FILE_LIST)) {
        // The explorer's look, with the keys that move among the entries.
        const std::filesystem::path templates = GetSkinFilePath(ProgramFilePath(kSharedTemplates));
        (void)m_fileList->LoadViewTemplate(
            GetControlTemplate((templates.parent_path().string() + "/").c_str(), templates.filename().c_str()),
            kListTemplate);
        m_config.AddFileList("IDC_ZQTLC1", m_fileList.get());
        m_config.SetActiveFileList(m_fileList.get());
        m_config.InitExplorerContent();
        const bool knownView = state.defaultView >= ListMode && state.defaultView <= IconsMode;
        const std::string folder = state.lastActiveDirectory;
        m_fileList->SetViewMode(knownView ? state.defaultView : DetailsMode);
        // The list draws in its view's control, a sibling of its own window:
        // the control is what the tab shows and hides.
        AddTabWindow(EXPLORER_TAB_FIRST, std::shared_ptr<CWnd>(m_fileList, GetFileListWindow()));
        // A folder deleted or locked since opens the home folder instead.
        BrowseTo(ExplorerPathExists(folder.c_str()) ? folder : HomeFolder());
    }
    // The containers of the quick titles and the fades, each showing the
    // files tab's list beside its page.
    m_config.SetLendableFileList(m_fileList.get(), this);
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
    int left = kTabLeftSpace;
    for (int tab = EXPLORER_TAB_FIRST; tab <= EXPLORER_TAB_LAST_SWITCHED; ++tab) {
        auto button = std::make_unique<CButton>();
        const RECT place{left, kTabButtonTop, left + kTabButtonWidth, EXPLORER_TAB_BAR_HEIGHT - 2};
        const std::string caption = StringTableText(kTabCaptions[tab - EXPLORER_TAB_FIRST]);
        if (button->Create(caption.c_str(), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE, place, this,
                           UINT(tab)))
            m_tabButtons.push_back(std::move(button));
        left += kTabButtonWidth + kTabButtonSpace;
    }
    // Its caption is the status half of the text, the tip's names the key.
    const std::string up = StringTableText(IDC_EXPLORER_BROWSE_UP);
    m_upButton = std::make_unique<CButton>();
    const RECT place{left + kTabLeftSpace, kTabButtonTop, left + kTabLeftSpace + kUpButtonWidth,
                     EXPLORER_TAB_BAR_HEIGHT - 2};
    if (!m_upButton->Create(up.substr(0, up.find('\n')).c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, place, this,
                            IDC_EXPLORER_BROWSE_UP))
        m_upButton.reset();
}

void CExplorerPaneLayoutWnd::CreatePageButtons()
{
    for (int tab : kPageButtonTabs)
        SetPageRightStrip(tab, EXPLORER_PAGE_BUTTONS_WIDTH);
    UINT id = kFirstPageButtonId;
    for (const ExplorerPageButton& entry : ExplorerPageButtons()) {
        auto button = std::make_unique<CButton>();
        (void)button->Create(StringTableText(entry.caption).c_str(), WS_CHILD | BS_AUTORADIOBUTTON | BS_PUSHLIKE,
                             RECT{}, this, id++);
        m_pageButtons.push_back(std::move(button));
    }
    PlacePageButtons();
}

void CExplorerPaneLayoutWnd::PlacePageButtons()
{
    RECT client{};
    GetClientRect(&client);
    const int left = client.right - EXPLORER_PAGE_BUTTONS_WIDTH + kPageButtonMargin;
    std::map<int, int> rows;
    for (size_t i = 0; i < m_pageButtons.size(); ++i) {
        const int row = rows[ExplorerPageButtons()[i].tabId]++;
        const int top = EXPLORER_TAB_BAR_HEIGHT + kPageButtonMargin + row * (kPageButtonHeight + kPageButtonSpace);
        if (m_pageButtons[i]->m_hWnd)
            m_pageButtons[i]->MoveWindow(left, top, EXPLORER_PAGE_BUTTONS_WIDTH - 2 * kPageButtonMargin,
                                         kPageButtonHeight);
    }
}

void CExplorerPaneLayoutWnd::UpdatePageButtons()
{
    const int tab = GetCurrentTab();
    if (m_upButton)
        m_upButton->ShowWindow(tab == EXPLORER_TAB_FIRST ? SW_SHOW : SW_HIDE);
    for (size_t i = 0; i < m_pageButtons.size(); ++i) {
        const ExplorerPageButton& entry = ExplorerPageButtons()[i];
        CButton& button = *m_pageButtons[i];
        if (!button.m_hWnd)
            continue;
        button.ShowWindow(entry.tabId == tab ? SW_SHOW : SW_HIDE);
        const bool shown = GetShownSubPage(entry.tabId) == SubPageOfButton(entry.name);
        button.SetCheck(shown ? BST_CHECKED : BST_UNCHECKED);
    }
}

CButton* CExplorerPaneLayoutWnd::GetPageButton(const std::string& name) const
{
    for (size_t i = 0; i < m_pageButtons.size(); ++i)
        if (name == ExplorerPageButtons()[i].name)
            return m_pageButtons[i].get();
    return nullptr;
}

CButton* CExplorerPaneLayoutWnd::GetTabButton(int tabId)
{
    for (const auto& button : m_tabButtons)
        if (button->GetDlgCtrlID() == tabId)
            return button.get();
    return nullptr;
}

LRESULT CExplorerPaneLayoutWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && GetTabButton(id)) {
        OnTabCommand(id);
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && id == int(IDC_EXPLORER_BROWSE_UP)) {
        m_config.ExecuteCommand(kExplorerParentFolderCommand, GetCurrentTab() == EXPLORER_TAB_FIRST);
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && id >= int(kFirstPageButtonId) &&
        size_t(id - kFirstPageButtonId) < ExplorerPageButtons().size()) {
        const ExplorerPageButton& entry = ExplorerPageButtons()[size_t(id - kFirstPageButtonId)];
        (void)ShowSubPage(entry.tabId, SubPageOfButton(entry.name).c_str());
        UpdatePageButtons();
        return 0;
    }
    if (message == WM_SIZE) {
        const LRESULT result = CLayoutWndTmpl::WindowProc(message, wParam, lParam);
        PlacePageButtons();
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
    if (tabId < EXPLORER_TAB_FIRST || tabId > EXPLORER_TAB_LAST_SWITCHED)
        return previous;
    // The effects and motion tabs show their first page until a button
    // chose another.
    if (GetShownSubPage(tabId).empty())
        for (const ExplorerPageButton& entry : ExplorerPageButtons())
            if (entry.tabId == tabId) {
                (void)ShowSubPage(tabId, SubPageOfButton(entry.name).c_str());
                break;
            }
    // One list serves the tabs that show it: each gets back its own folder.
    if (m_fileList && tabId != previous) {
        if (ShowsTheList(previous))
            m_tabFolders[previous] = std::string(m_fileList->GetCurrentPath());
        const std::string folder = ShowsTheList(tabId) ? FolderOfTab(tabId) : std::string();
        if (!folder.empty() && folder != std::string(m_fileList->GetCurrentPath()))
            BrowseTo(folder);
    }
    ActivateTab(tabId);
    for (const auto& button : m_tabButtons)
        button->SetCheck(button->GetDlgCtrlID() == tabId ? BST_CHECKED : BST_UNCHECKED);
    UpdatePageButtons();
    m_config.UpdateUsedFileMarks();
    return previous;
}

bool CExplorerPaneLayoutWnd::PressToolbarButton(const char* buttonName)
{
    const std::string page = SubPageOfButton(buttonName ? buttonName : "");
    const bool shown = !page.empty() && ShowSubPage(EXPLORER_TAB_EFFECTS, page.c_str());
    UpdatePageButtons();
    return shown;
}

std::string CExplorerPaneLayoutWnd::FolderOfTab(int tabId) const
{
    if (auto it = m_tabFolders.find(tabId); it != m_tabFolders.end() && !it->second.empty())
        return it->second;
    // The transitions and the titles open on their "standard" folder, the
    // first of their groups, or on the content folder itself without it.
    const char* root = tabId == EXPLORER_TAB_FADES    ? SaveSampleBase.SlideDirectory
                       : tabId == EXPLORER_TAB_TITLES ? SaveSampleBase.TitleDirectory
                                                      : "";
    if (!root[0])
        return {};
    const std::filesystem::path standard = std::filesystem::path(root) / "standard";
    std::error_code error;
    return std::filesystem::is_directory(standard, error) ? (standard / "").string() : std::string(root);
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
