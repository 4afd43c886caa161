#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/MainWindow.h"

#include "explorer/library/FileEntry.h"
#include "explorer/library/FileList.h"
#include "explorer/library/Scanner.h"
#include "explorer/pane/ExplorerLayoutWindow.h"
#include "explorer/pane/ExplorerToolBarSheet.h"
#include "explorer/pane/ExplorerToolBarWindow.h"

#include "core/IniFileReader.h"
#include "core/ProgramOptions.h"
#include "core/SpecialFolders.h"
#include "gui/composite/ToolBar.h"
#include "gui/core/LayoutManager.h"
#include "gui/core/SkinIni.h"
#include "gui/dialogs/SkinFiles.h"
#include "shell/UsageCounters.h"

#include <cstdlib>

namespace {

constexpr const char* kAlignmentPrefix = "IDC_BUTTON";
constexpr const char* kAlignmentMark = "_ALIGNMENT";
constexpr const char* kEmbeddedBrowserPrefix = "IDC_BTN_EMBEDDED_BROWSER";
constexpr const char* kPhotoManagerPrefix = "IDC_BTN_LORQUEN";
constexpr const char* kCdromButton = "IDC_BUTTON_CDROM";
constexpr const char* kDefaultTabButton = "IDC_BUTTON_MYOWN";
constexpr const char* kToolBarScrollBar = "IDC_SCROLLBAR_BACK_FORWARD";
constexpr int kFilesTab = 1391;
// The pane's tooltip: its window class styles and how long the mouse rests first.
constexpr UINT kPaneToolTipClassStyle = 0x1803;
constexpr UINT kPaneToolTipDelay = 300;
constexpr const char* kDatabaseButtonName = "IDC_BUTTON_DATABASE";
// The position a press of the user carries; the program's presses carry 0.
constexpr int kUserPress = 1;

bool StartsWithText(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// The location as buttons and lists compare it: with its kind's separator
// at the end, unless it is a custom layout.
std::string WithSeparator(std::string location)
{
    if (location.empty() || location.find(kCustomLayoutPrefix) != std::string::npos)
        return location;
    const char separator = PathKindSeparator(PathKindOf(location.c_str()));
    if (location.back() != separator && location.back() != '/')
        location += separator;
    return location;
}

std::string WithScheme(const std::string& location)
{
    return PathKindOf(location.c_str()) == NoPathKind ? PathKindPrefix(FileSystemPath) + location : location;
}

} // namespace

const std::vector<ExplorerTabToolBarFile>& ExplorerTabToolBarFiles()
{
    static const std::vector<ExplorerTabToolBarFile> files{
        {1391, "IDC_TOOLBAR_IMPORT", "ToolBarImport.ini"},
        {1391, "IDC_TOOLBAR_IMPORT_1ST_TAB", "ToolBarImport_1st.ini"},
        {1392, "IDC_TOOLBAR_PLUGINS", "ToolBarTransitions.ini"},
        {1393, "IDC_TOOLBAR_TITLES", "ToolBarTitles.ini"},
        {1394, "IDC_TOOLBAR_EFFECTS", "ToolBarEffects.ini"},
        {1395, "IDC_TOOLBAR_MOVE", "ToolBarMove.ini"},
    };
    return files;
}

int ParseAlignmentButton(const std::string& name)
{
    const size_t mark = name.find(kAlignmentMark);
    if (!StartsWithText(name, kAlignmentPrefix) || mark == std::string::npos)
        return -1;
    const char* digits = name.c_str() + mark + std::string(kAlignmentMark).size();
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    return end == digits ? -1 : int(number) - 1;
}

bool IsAlignmentButtonName(const std::string& name)
{
    return StartsWithText(name, kAlignmentPrefix) && name.find(kAlignmentMark) != std::string::npos;
}

bool CExplorerConfigEasyKRVT::CreateTabToolBar(const ExplorerTabToolBarFile& file, CWnd* parent)
{
    return parent && MakeTabToolBar(file) && CreateTabToolBarWindow(file, parent);
}

CZQ_ToolBar* CExplorerConfigEasyKRVT::MakeTabToolBar(const ExplorerTabToolBarFile& file)
{
    TabToolBar& record = m_tabToolBars[file.tab];
    if (record.toolBar)
        return nullptr;
    record.toolBar = std::make_unique<CZQ_ToolBar>();
    return record.toolBar.get();
}

bool CExplorerConfigEasyKRVT::CreateTabToolBarWindow(const ExplorerTabToolBarFile& file, CWnd* parent)
{
    TabToolBar& record = m_tabToolBars[file.tab];
    CZQ_ToolBar* bar = record.toolBar.get();
    if (!bar || bar->GetSafeHwnd() || !parent)
        return false;
    // From the explorer's skin folder; the skin may keep its own copy.
    const std::string mapped = GetSkinFilePath(std::string(GetLayoutFolder()) + file.layoutFile);
    const std::string folder = mapped.substr(0, mapped.find_last_of('/') + 1);
    if (!bar->Create(folder.c_str(), mapped.substr(folder.size()).c_str(), parent)) {
        record.toolBar.reset();
        return false;
    }
    // The files tab's order is its own again until it is loaded or changed.
    m_tabToolBars[kFilesTab].orderKnown = false;
    bar->SetStyleFlags(ZQTB_STYLE_SHEET);
    bar->SetFixedControls({kToolBarScrollBar});
    bar->CZQ_ToolBarListenerAccu::AddListener(static_cast<CZQ_ToolBarListener*>(this), 0);
    bar->ShowWindow(SW_HIDE);
    ApplyButtonCaptions(*bar);
    // A skin may keep the browse controls away from some tool bars.
    const std::string skin = std::string(GetLayoutFolder()) + std::string(GetLayoutFileName());
    CZQIniFileReader* layout = GetLayoutFileName().IsEmpty() ? nullptr : GetCachedIniFile(skin.c_str(), false);
    char templateFile[256] = {}, listed[256] = {};
    if (layout && layout->GetString("dialog", "controlTemplateFile", "", templateFile, sizeof templateFile) > 0)
        if (CZQIniFileReader* templates = GetCachedIniFile((std::string(GetLayoutFolder()) + templateFile).c_str(),
                                                           false)) {
            (void)templates->GetString("initialization", "toolBarsWithNoBrowseControls", "", listed, sizeof listed);
            record.showBrowseControls = !IsNameListed(listed, file.controlName);
        }
    return true;
}

void CExplorerConfigEasy::ApplyButtonCaptions(CZQ_ToolBar& toolBar)
{
    tagsZQBDDControlDesc desc;
    for (int i = 0; toolBar.GetControlDesc(i, &desc); ++i) {
        const auto entry = m_buttons.find(desc.name);
        auto* button = dynamic_cast<CZQ_UniButton*>(desc.object);
        if (button && entry != m_buttons.end() && !entry->second.caption.empty())
            button->SetCaption(entry->second.caption.c_str());
    }
}

CZQ_ToolBar* CExplorerConfigEasyKRVT::GetTabToolBar(int tab) const
{
    const auto it = m_tabToolBars.find(tab);
    return it == m_tabToolBars.end() ? nullptr : it->second.toolBar.get();
}

void CExplorerConfigEasyKRVT::ShowTabToolBar(int tab)
{
    if (tab != 0 && tab != -1)
        m_currentToolBar = GetTabToolBar(tab);
    // The folder tree stands in for the tool bars of its own window.
    CZQExplorerMainWindow* window = GetMainWindow();
    CWnd* treeControl = window ? window->GetControlWindow("IDC_ZQTLC1") : nullptr;
    const auto replaced = [&](const CZQ_ToolBar* bar) {
        return m_directoriesShown && treeControl && bar->GetParent() == treeControl->GetParent();
    };
    for (const auto& [id, record] : m_tabToolBars)
        if (CZQ_ToolBar* bar = record.toolBar.get(); bar && bar->GetSafeHwnd())
            bar->ShowWindow(bar == m_currentToolBar && !replaced(bar) ? SW_SHOW : SW_HIDE);
    if (treeControl && treeControl->GetSafeHwnd())
        treeControl->ShowWindow(m_directoriesShown ? SW_SHOW : SW_HIDE);
    // The tool bars stand in their column at the right: only the tree
    // moves the lists.
    UpdateAlignmentHelper(m_directoriesShown);
}

void CExplorerConfigEasyKRVT::UpdateAlignmentHelper(bool shifted)
{
    CZQExplorerMainWindow* window = GetMainWindow();
    CWnd* tree = window ? window->GetControlWindow("IDC_ZQTLC1") : nullptr;
    RECT treeRect{};
    if (tree)
        tree->GetWindowRect(&treeRect);
    if (!ShiftAlignmentHelper(window, shifted ? int(treeRect.right - treeRect.left) + m_browseControlsDistance : 0))
        return;
    m_treeShown = m_directoriesShown;
    // A container that holds the list places it again.
    PlaceFileList();
}

bool CExplorerConfigEasyKRVT::AreBrowseControlsShown() const
{
    for (const auto& [id, record] : m_tabToolBars)
        if (m_currentToolBar && record.toolBar.get() == m_currentToolBar && !record.showBrowseControls)
            return false;
    return true;
}

bool CExplorerConfigEasyKRVT::FindToolBarButton(const std::string& name, int* tab, CZQ_ToolBar** toolBar) const
{
    for (const auto& [id, record] : m_tabToolBars)
        if (record.toolBar && record.toolBar->FindControlByName(name.c_str())) {
            if (tab)
                *tab = id;
            if (toolBar)
                *toolBar = record.toolBar.get();
            return true;
        }
    return false;
}

void CExplorerConfigEasyKRVT::zqtbButtonPressed(const CZQ_Sender& sender, const std::string& name, UINT, POINT)
{
    OnToolbarButtonPressed(name, kUserPress, int(sender.m_nID));
}

bool CExplorerConfigEasyKRVT::PressToolbarButton(const char* name)
{
    if (!name || !FindToolBarButton(name, nullptr, nullptr))
        return false;
    OnToolbarButtonPressed(name, 0, kSyntheticPressId);
    return true;
}

void CExplorerConfigEasyKRVT::OnToolbarButtonPressed(const std::string& name, int position, int id)
{
    if (StartsWithText(name, kEmbeddedBrowserPrefix)) {
        OnEmbeddedBrowserButton();
        return;
    }
    if (StartsWithText(name, kPhotoManagerPrefix)) {
        OnPhotoManagerButton();
        return;
    }
    CZQ_ToolBar* toolBar = nullptr;
    if (!FindToolBarButton(name, nullptr, &toolBar))
        return;
    if (!PassAlbumLogin(name))
        return;
    if (ParseAlignmentButton(name) >= 0) {
        (void)SelectAlignment(name);
        m_alignmentButton = name;
        return;
    }
    // Pressed again by the user, the active button keeps what it shows.
    if (name == m_activeButton && id != kSyntheticPressId)
        return;
    const std::string location = m_buttons[name].location;
    m_activeButton = name;
    CheckOnlyButton(dynamic_cast<CZQ_UniButton*>(toolBar->FindControlByName(name.c_str())));
    if (name == kDrivesButton) {
        BrowseActiveList(PathKindPrefix(FileSystemPath));
    } else if (!location.empty()) {
        std::string path = location;
        // A disc's video layout opens as a video disc when the user asks,
        // unless the disc-file view shows its files.
        if (name == kCdromButton && position != 0 && IsDiscFolder(path, true))
            path = std::string(PathKindPrefix(VideoDiscPath)) + "\n" + path;
        BrowseActiveList(path);
        if (name == kDatabaseButtonName)
            (void)CCRMSession::CountUse("DB_Explorer", "DATABASE", 0, 1, 1);
    }
    (void)SelectAlignment(name);
}

void CExplorerConfigEasyKRVT::CheckOnlyButton(CZQ_UniButton* button)
{
    for (const auto& [id, record] : m_tabToolBars)
        if (record.toolBar && record.toolBar->GetSafeHwnd())
            (void)record.toolBar->SelectButton(button);
}

bool CExplorerConfigEasyKRVT::IsOtherColumn(const std::string& name, const std::string& other) const
{
    CZQ_ToolBar *bar = nullptr, *otherBar = nullptr;
    if (!FindToolBarButton(name, nullptr, &bar) || !FindToolBarButton(other, nullptr, &otherBar))
        return false;
    CWnd* first = bar->FindControlByName(name.c_str());
    CWnd* second = otherBar->FindControlByName(other.c_str());
    if (!first || !second || !first->GetSafeHwnd() || !second->GetSafeHwnd())
        return false;
    RECT a{}, b{};
    first->GetWindowRect(&a);
    second->GetWindowRect(&b);
    return a.left != b.left;
}

bool CExplorerConfigEasyKRVT::SelectAlignment(const std::string& name)
{
    CZQ_ToolBar* toolBar = m_currentToolBar;
    CZQLayoutManager* layout = toolBar ? toolBar->GetLayoutManager() : nullptr;
    if (!layout)
        return false;
    const int alignment = ParseAlignmentButton(name);
    if (alignment < 0) {
        if (IsOtherColumn(name, m_alignmentButton))
            return false;
        m_alignmentButton.clear();
    }
    const int chosen = alignment < 0 ? 0 : alignment;
    if (chosen >= layout->GetRuleSetCount() || (chosen == m_alignment && alignment < 0))
        return false;
    (void)layout->SelectRuleSet(chosen);
    RECT client{};
    toolBar->GetClientRect(&client);
    (void)toolBar->ApplyLayout(client.right, client.bottom);
    (void)toolBar->LayoutSheet();
    toolBar->Invalidate();
    m_alignment = chosen;
    return true;
}

std::string CExplorerConfigEasyKRVT::FindButtonForLocation(const std::string& location) const
{
    std::string linked, exact;
    for (const auto& [name, entry] : m_buttons) {
        if (entry.location.empty())
            continue;
        const std::string path = WithSeparator(entry.location);
        const size_t open = path.find('(');
        if (StartsWithText(path, kCustomLayoutPrefix) && open != std::string::npos &&
            path.compare(open + 1, location.size(), location) == 0 && path.size() > open + 1 + location.size() &&
            path[open + 1 + location.size()] == ')')
            linked = name;
        if (path == location)
            exact = name;
    }
    return linked.empty() ? exact : linked;
}

std::string CExplorerConfigEasyKRVT::FindButtonForPath(const std::string& path) const
{
    std::string best;
    size_t bestLength = 0;
    for (const auto& [name, entry] : m_buttons)
        if (!entry.location.empty() && entry.location.size() > bestLength &&
            StartsWithText(path, entry.location.c_str())) {
            best = name;
            bestLength = entry.location.size();
        }
    return best;
}

void CExplorerConfigEasyKRVT::OnPathChanged(const std::string& changed)
{
    const std::string location = WithSeparator(changed);
    // Buttons may share a location (the drives and the computer do): the
    // pressed one stays the active one on it.
    const auto active = m_buttons.find(m_activeButton);
    const bool onActive = active != m_buttons.end() && WithSeparator(active->second.location) == location;
    const std::string name = onActive ? m_activeButton : FindButtonForLocation(location);
    CZQ_ToolBar* toolBar = nullptr;
    if (!name.empty() && FindToolBarButton(name, nullptr, &toolBar)) {
        if (auto* button = dynamic_cast<CZQ_UniButton*>(toolBar->FindControlByName(name.c_str())))
            SelectToolBarButton(button, name);
        return;
    }
    CheckOnlyButton(nullptr);
    // Inside a button's folder the buttons stay unchecked, the active one kept.
    if (!name.empty() || !FindButtonForPath(location).empty())
        return;
    m_activeButton.clear();
    (void)SelectAlignment("");
}

bool CExplorerConfigEasyKRVT::AssignButtonFolder(const std::string& folder, const std::string& name)
{
    if (!FindToolBarButton(name, nullptr, nullptr))
        return false;
    std::string location = folder;
    if (!location.empty() && location.back() == '\\')
        location.pop_back();
    if (!location.empty())
        location = WithScheme(location);
    m_buttons[name].location = location;
    OnToolbarButtonPressed(name, 0, kSyntheticPressId);
    return true;
}

void CExplorerConfigEasyKRVT::RestoreLastTab()
{
    if (m_viewState) {
        // The folder tree shows again as it was left.
        m_treeShown = m_directoriesShown = m_viewState->lastViewTree;
        CZQExplorerMainWindow* window = GetMainWindow();
        if (auto* button = window ? dynamic_cast<CZQ_UniButton*>(window->GetControlWindow("IDC_BTN_EXPDIRECTORIES"))
                                  : nullptr)
            button->SetCheck(m_directoriesShown ? 1 : 0, true);
        if (IsViewStateStoreOn()) {
            m_activeButton = m_viewState->lastActiveTab;
            m_currentFolder = m_viewState->lastActiveDirectory;
        }
    }
    if (m_currentFolder.empty() || !ExplorerPathExists(m_currentFolder.c_str()))
        m_activeButton = kDefaultTabButton;
    int tab = 0;
    if (FindToolBarButton(m_activeButton, &tab, nullptr)) {
        ShowTabToolBar(tab);
        OnToolbarButtonPressed(m_activeButton, 0, kSyntheticPressId);
    } else {
        ShowTabToolBar(kFilesTab);
        BrowseActiveList(m_currentFolder);
    }
    if (m_viewState && IsViewStateStoreOn()) {
        (void)ApplyToolBarRules(GetTabToolBar(kFilesTab), m_viewState->align, m_viewState->lastScrollPos);
        (void)ApplyToolBarRules(GetTabToolBar(EXPLORER_TAB_EFFECTS), m_viewState->secondalign,
                                m_viewState->lastScrollPos);
    }
}

bool CExplorerConfigEasyKRVT::ApplyToolBarRules(CZQ_ToolBar* toolBar, const std::map<std::string, std::string>& rules,
                                                int scrollPos)
{
    RestoreToolBarRules(toolBar, rules, scrollPos, toolBar == m_currentToolBar ? &m_toolBarScrollPos : nullptr);
    return true;
}

void CExplorerConfigEasyKRVT::SelectToolBarButton(CZQ_UniButton* button, const std::string& name)
{
    // The strip shows the tab of the button's tool bar; a tab behind the
    // one in front (as the files tab while the pane is being made) keeps to
    // itself, and a tab whose window lacks that tool bar changes nothing.
    auto* pane = dynamic_cast<CExplorerLayoutWindowKRVT*>(GetExplorerLayoutWindow());
    if (pane && pane->GetExplorerConfig() == this) {
        const auto entry = m_buttons.find(name);
        (void)pane->SelectToolBar(entry == m_buttons.end() ? "" : entry->second.toolbar.c_str());
    }
    m_activeButton = name;
    CheckOnlyButton(button);
}

CZQ_ToolBar* CExplorerConfigEasyKRVT::TabToolBarOf(const CZQ_Sender& sender) const
{
    for (const auto& [id, record] : m_tabToolBars)
        if (record.toolBar && sender.m_pSender == static_cast<void*>(record.toolBar.get()))
            return record.toolBar.get();
    return nullptr;
}

bool CExplorerConfigEasyKRVT::UpdateToolBarScrollBar(CZQ_ToolBar* toolBar, bool toTop)
{
    return UpdateToolBarScrollRange(toolBar, toTop, m_toolBarScrollPos);
}

bool CExplorerConfigEasyKRVT::zqtbCalcButtonArea(const CZQ_Sender& sender, RECT* area)
{
    CZQ_ToolBar* toolBar = TabToolBarOf(sender);
    if (!toolBar || !area)
        return false;
    const RECT sheet = toolBar->GetSheetRect();
    const int sheetHeight = sheet.bottom - sheet.top, height = area->bottom - area->top;
    int barWidth = 3;
    if (CZQ_ScrollBar* bar = toolBar->GetScrollBar(); bar && bar->GetSafeHwnd()) {
        RECT place{};
        bar->GetWindowRect(&place);
        toolBar->ScreenToClient(&place);
        barWidth = place.right - place.left;
        if (height < sheetHeight) {
            bar->MoveWindow(place.left, place.top, barWidth, height);
            // The bar's own call: a skinned bar shows its arrows and fader, not its hidden window.
            (void)bar->ShowScrollBar(SW_SHOW);
        } else {
            if (m_autoHideToolbarScrollbar)
                (void)bar->ShowScrollBar(SW_HIDE);
            toolBar->ScrollSheet(0, -toolBar->GetScrollOffset(false));
        }
    }
    area->left += m_toolbarMargins.left;
    area->top += m_toolbarMargins.top;
    area->right -= m_toolbarMargins.right + barWidth;
    area->bottom -= m_toolbarMargins.bottom;
    (void)UpdateToolBarScrollBar(toolBar, false);
    return true;
}

void CExplorerConfigEasyKRVT::zqtbScrollInfoChanged(const CZQ_Sender& sender, const SCROLLINFO* info)
{
    FollowToolBarScrollBar(TabToolBarOf(sender), info, m_toolBarScrollPos);
}

void CExplorerConfigEasyKRVT::zqtbScrollBarButtonPressed(const CZQ_Sender& sender, bool towardStart)
{
    ScrollToolBarByButton(TabToolBarOf(sender), towardStart, 2, m_toolBarScrollPos);
}

void CExplorerConfigEasyKRVT::RefreshToolbars()
{
    for (const auto& [id, record] : m_tabToolBars)
        if (record.toolBar && record.toolBar->GetSafeHwnd()) {
            (void)UpdateToolBarScrollBar(record.toolBar.get(), false);
            record.toolBar->EnableSheetToolTips(ProgramToolTipsOn());
        }
}

std::string CExplorerConfigEasyKRVT::ButtonHintText(const std::string& name) const
{
    const auto entry = m_buttons.find(name);
    if (entry == m_buttons.end())
        return {};
    const std::string location = WithScheme(entry->second.location);
    const std::string inner = ParseLayoutNames(location).empty() ? std::string() : GetLayoutExtraText(location);
    // A layout of pages alone says what it is by its caption.
    if (inner.empty() && StartsWithText(entry->second.location, kCustomLayoutPrefix))
        return entry->second.caption;
    const std::string path = inner.empty() ? location : inner;
    return path.size() > 3 ? path.substr(4) : path;
}

void CExplorerConfigEasyKRVT::zqtbToolTipNeeded(const CZQ_Sender&, int, const std::string& name)
{
    const std::string hint = ButtonHintText(name);
    if (hint.empty())
        return;
    ShowFolderHelpTip(hint, std::string());
    ShowFolderStatusText(hint, -1);
    // The tip under the button says it too.
    CZQ_ToolBar* toolBar = nullptr;
    CWnd* button = FindToolBarButton(name, nullptr, &toolBar) ? toolBar->FindControlByName(name.c_str()) : nullptr;
    CZQ_ToolTip* tip = button && button->GetSafeHwnd() ? GetToolTip(toolBar) : nullptr;
    if (tip && tip->GetSafeHwnd()) {
        // The button's place is the tip's: it goes once the pointer leaves.
        RECT place{};
        button->GetWindowRect(&place);
        (void)tip->SetToolText(hint.c_str(), 0, &place);
        const POINT below{place.left, place.bottom};
        (void)tip->ShowTip(0, &below, TTF_DELAY);
    }
}

CZQ_ToolTip* CExplorerConfigEasyKRVT::GetToolTip(const void* object)
{
    if (!object)
        return nullptr;
    if (!m_toolTip) {
        m_toolTip = std::make_unique<CZQ_ToolTip>();
        (void)m_toolTip->Create(nullptr, kPaneToolTipClassStyle, "TT_DEFAULT_STYLE");
        m_toolTip->SetDelayTime(kPaneToolTipDelay);
    }
    return m_toolTip.get();
}

void CExplorerConfigEasyKRVT::UpdateButtonToolbarNames(const std::function<std::string(const std::string&)>& toolBarOf)
{
    // A user button, which no tab lists, keeps the tool bar it was made on.
    for (auto& [name, entry] : m_buttons)
        if (std::string toolBar = toolBarOf(name); !toolBar.empty() || !StartsWithText(name, kUserButtonPrefix))
            entry.toolbar = std::move(toolBar);
}
