// The controls of a tab's explorer window that the tabbed configuration
// answers for: the tab tool bars its layout names, the folder tree and the
// file list, the look buttons with their menu and the folder tree's switch.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "gui/composite/ScrollView.h"
#include "gui/composite/ToolBar.h"
#include "gui/composite/TreeListView.h"
#include "gui/composite/WndEnclosingCWnd.h"
#include "gui/controls/UniButton.h"
#include "gui/core/GuiLibrary.h"
#include "gui/dialogs/SkinFiles.h"
#include "transport/controls/OwnerDrawnMenu.h"

#include "core/IniFileReader.h"
#include "core/StringTable.h"
#include "platform/user/Input.h"

#include <algorithm>
#include <sstream>
#include <strings.h>

namespace {

constexpr const char* kTabToolBarPrefix = "IDC_TOOLBAR_";
constexpr const char* kSubWindowPrefix = "IDC_DIALOG_";
constexpr const char* kFolderTree = "IDC_ZQTLC1";
constexpr const char* kFileList = "IDC_ZQTLC2";
// The layout of the scroll view round an effect page, in the tab's skin folder.
constexpr const char* kScrollViewLayout = "ZQ_ScrollView.ini";
constexpr const char* kDirectoriesButton = "IDC_BTN_EXPDIRECTORIES";
constexpr const char* kUpButton = "IDC_BTN_EXPBROWSEUP";
// The look buttons share one place; the one of the list's look shows.
constexpr const char* kIconsButton = "IDC_BTN_EXPTHUMBNAIL_VIEW";
constexpr const char* kDetailsButton = "IDC_BTN_EXPDETAIL_VIEW";
constexpr const char* kListButton = "IDC_BTN_EXPLIST_VIEW";
constexpr UINT IDS_BROWSE_UP = 1400;
// The menu of the looks, and its items.
constexpr UINT IDR_EXPLORER_OPTIONS = 8855;
constexpr UINT ID_LOOK_MENU_LIST = 33288, ID_LOOK_MENU_DETAILS = 33286, ID_LOOK_MENU_ICONS = 33285;
constexpr UINT ID_LOOK_MENU_DISC_FILES = 36843;
// A folder registered with no look takes the default one.
constexpr int kDefaultLook = 0;
// The menu opens this far right of the mouse.
constexpr int kMenuOffsetX = 10;

// The section of the control template with the window's settings.
constexpr const char* kSettings = "initialization";

// Four numbers apart by commas or blanks, missing ones 0; the value
// unchanged without the key.
RECT ReadSettingsRect(CZQIniFileReader& settings, const char* key, const RECT& value)
{
    char text[128] = {};
    if (settings.GetString(kSettings, key, "", text, sizeof text) <= 0)
        return value;
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    int numbers[4] = {};
    std::istringstream in(spaced);
    for (int& number : numbers)
        if (!(in >> number))
            break;
    return RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
}

// The tool-bar file of the layout control name; null for any other name.
const ExplorerTabToolBarFile* TabToolBarFileOf(const std::string& name)
{
    for (const ExplorerTabToolBarFile& file : ExplorerTabToolBarFiles())
        if (name == file.controlName)
            return &file;
    return nullptr;
}

bool IsTabToolBarName(const std::string& name) { return name.rfind(kTabToolBarPrefix, 0) == 0; }
bool IsSubWindowName(const std::string& name) { return name.rfind(kSubWindowPrefix, 0) == 0; }

const char* LookButtonOf(int mode)
{
    switch (mode) {
    case ListMode: return kListButton;
    case DetailsMode: return kDetailsButton;
    case IconsMode: return kIconsButton;
    default: return nullptr;
    }
}

} // namespace

void CExplorerConfigEasyKRVT::OnCreateUnknownControl(CZQ_Sender* sender, const std::string& name, const RECT& rect,
                                                     bool visible, CWnd** object)
{
    if (IsSubWindowName(name)) {
        // A second control of the name replaces the first's record.
        if (!object)
            return;
        SubWindowRecord& record = m_subWindows[name] = CreateSubWindowRecord(name);
        // Its window comes with the control's window, placed by the layout.
        if (record.page) {
            record.enclosing = std::make_shared<CWndEnclosingCWnd>();
            *object = record.enclosing.get();
        }
        return;
    }
    if (!IsTabToolBarName(name)) {
        CExplorerConfigEasy::OnCreateUnknownControl(sender, name, rect, visible, object);
        return;
    }
    const ExplorerTabToolBarFile* file = TabToolBarFileOf(name);
    if (CZQ_ToolBar* bar = file && object ? MakeTabToolBar(*file) : nullptr)
        *object = bar;
}

void CExplorerConfigEasyKRVT::OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name,
                                                    const std::string& templateName, const RECT& rect, bool visible,
                                                    HWND* window, int* id, CZQControlTemplateCacheEntry* entry)
{
    if (IsSubWindowName(name)) {
        CreateSubWindowControl(name, rect, window, id);
        return;
    }
    if (!IsTabToolBarName(name)) {
        CExplorerConfigEasy::OnSetupUnknownControl(sender, name, templateName, rect, visible, window, id, entry);
        // A list draws in its view's control, a sibling of its own window:
        // the control is what the layouts place and show.
        CZQExplorerZqtlcFileList* list = window && *window ? GetFileList(name) : nullptr;
        CZQ_ZQTLCView* view = list && *window == list->GetSafeHwnd() ? list->GetView() : nullptr;
        CWnd* control = view ? view->GetControl() : nullptr;
        if (!control || !control->GetSafeHwnd() || !id)
            return;
        // The layout finds it by its own id.
        if (control->GetDlgCtrlID() <= 0)
            (void)control->SetDlgCtrlID(GetFreeControlId(GetMainWindow()->GetSafeHwnd()));
        *window = control->GetSafeHwnd();
        *id = control->GetDlgCtrlID();
        return;
    }
    const ExplorerTabToolBarFile* file = TabToolBarFileOf(name);
    if (!file || !window || !id || !CreateTabToolBarWindow(*file, GetMainWindow()))
        return;
    CZQ_ToolBar* bar = GetTabToolBar(file->tab);
    bar->MoveWindow(&rect);
    *window = bar->GetSafeHwnd();
    *id = kSyntheticPressId;
}

void CExplorerConfigEasyKRVT::CreateSubWindowControl(const std::string& name, const RECT& rect, HWND* window, int* id)
{
    const auto it = m_subWindows.find(name);
    CZQExplorerMainWindow* main = GetMainWindow();
    // A name without a page gets no window: the designer's own handling applies.
    if (it == m_subWindows.end() || !it->second.enclosing || !main || !main->GetSafeHwnd() || !window || !id)
        return;
    CWndEnclosingCWnd& enclosing = *it->second.enclosing;
    if (!enclosing.Create(it->second.page.get(), main, UINT(GetFreeControlId(main->GetSafeHwnd()))))
        return;
    enclosing.MoveWindow(&rect);
    enclosing.ShowWindow(SW_HIDE);
    if (IsEffectSubPage(name)) {
        auto view = std::make_shared<CZQ_ScrollView>(&enclosing);
        if (view->GetSafeHwnd() &&
            view->LoadLayout({GetSkinFilePath(std::string(GetLayoutFolder()) + kScrollViewLayout), nullptr}))
            it->second.scrollView = std::move(view);
    }
    *window = enclosing.GetSafeHwnd();
    *id = kSyntheticPressId;
}

void CExplorerConfigEasy::LinkTreeAndFileList(const std::string* name, CZQExplorerZqtlcFileList* list)
{
    const bool tree = name && *name == kFolderTree;
    if (!list || !name || (!tree && *name != kFileList))
        return;
    std::vector<FileListLinkGroup>& groups = LinkGroups();
    if (groups.empty())
        groups.resize(1);
    groups.front().lists.push_back(list);
    list->SetViewMode(tree ? TreeMode : DetailsMode);
}

void CExplorerConfigEasyKRVT::OnFileListCreated(const std::string* name, CZQExplorerZqtlcFileList* list)
{
    LinkTreeAndFileList(name, list);
}

bool CExplorerConfigEasyKRVT::OnMainWindowCreated()
{
    // Called once the window stands.
    if (!CExplorerConfigEasy::OnMainWindowCreated())
        return false;
    CZQExplorerMainWindow* window = GetMainWindow();
    // The button's caption is the status half of its text.
    if (auto* up = dynamic_cast<CZQ_UniButton*>(window->GetControlWindow(kUpButton))) {
        const std::string text = StringTableText(IDS_BROWSE_UP);
        up->SetCaption(text.substr(0, text.find('\n')).c_str());
    }
    for (const char* name : {kIconsButton, kDetailsButton, kListButton, kDirectoriesButton})
        if (auto* button = dynamic_cast<CZQ_UniButton*>(window->GetControlWindow(name)))
            button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
    if (CWnd* tree = window->GetControlWindow(kFolderTree))
        tree->ShowWindow(SW_HIDE);
    return true;
}

void CExplorerConfigEasyKRVT::OnClicked(const CZQ_Sender& sender, UINT keys, POINT* point)
{
    // The database button did its part as it went down.
    if (m_databaseButton && sender.m_pSender == static_cast<void*>(m_databaseButton))
        return;
    const std::string name = ControlName(sender);
    if (name == kDirectoriesButton)
        OnDirectoriesButton();
    else if (name == kIconsButton || name == kDetailsButton || name == kListButton)
        ShowViewModeMenu();
    else
        CExplorerConfigEasy::OnClicked(sender, keys, point);
}

void CExplorerConfigEasyKRVT::OnDirectoriesButton()
{
    CZQExplorerMainWindow* window = GetMainWindow();
    auto* button = window ? dynamic_cast<CZQ_UniButton*>(window->GetControlWindow(kDirectoriesButton)) : nullptr;
    if (!button)
        return;
    m_directoriesShown = button->GetCheck() != 0;
    ShowTabToolBar(0);
}

void CExplorerConfigEasyKRVT::OnTemplateFileLoaded(CZQ_Sender*, CZQIniFileReader*, CZQControlTemplateCacheEntry* shared,
                                                   CZQControlTemplateCacheEntry*)
{
    CZQIniFileReader* settings = shared ? shared->GetIniReader() : nullptr;
    if (!settings)
        return;
    m_browseControlsDistance = settings->GetInt(kSettings, "browseControlsDistance", m_browseControlsDistance);
    m_autoHideToolbarScrollbar = settings->GetInt(kSettings, "autoHideToolbarScrollbar",
                                                  m_autoHideToolbarScrollbar ? 1 : 0) != 0;
    m_toolbarMargins = ReadSettingsRect(*settings, "toolbarMargins", m_toolbarMargins);
    const RECT expansion = ReadSettingsRect(*settings, "iconExpansion",
                                            RECT{m_iconExpansion.cx, m_iconExpansion.cy, 0, 0});
    m_iconExpansion = SIZE{expansion.left, expansion.top};
}

void CExplorerConfigEasyKRVT::OnListViewModeChanging(CZQExplorerZqtlcFileList* list, int mode)
{
    CExplorerConfigEasy::OnListViewModeChanging(list, mode);
    SIZE large{};
    if (CZQ_ZQTLCView* view = list ? list->GetView() : nullptr;
        view && mode == IconsMode && GetListItemSize(&large, true))
        view->SetItemExtent(large.cx + m_iconExpansion.cx, large.cy + m_iconExpansion.cy);
    if (list && list == GetActiveExplorerFileList())
        UpdateViewModeButtons(mode);
}

void CExplorerConfigEasyKRVT::UpdateViewModeButtons(int mode)
{
    CZQExplorerMainWindow* window = GetMainWindow();
    if (!window)
        return;
    if (mode == -1)
        mode = ShownLook();
    const char* shown = LookButtonOf(mode);
    if (!shown)
        if (CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList()) {
            // The list look's button shows once the list takes the look.
            shown = kListButton;
            list->SetViewMode(ListMode);
        }
    for (const char* name : {kIconsButton, kDetailsButton, kListButton})
        if (CWnd* button = window->GetControlWindow(name))
            button->ShowWindow(shown && strcasecmp(shown, name) == 0 ? SW_SHOW : SW_HIDE);
}

int CExplorerConfigEasyKRVT::ShownLook()
{
    // A folder without a look of its own shows the list's default look.
    const int registered = GetCurrentFolderViewMode();
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    return registered == kDefaultLook && list ? list->GetViewMode() : registered;
}

bool CExplorerConfigEasyKRVT::BuildViewModeMenu(JX_Menu& menu)
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    const std::string folder = list ? std::string(list->GetCurrentPath().GetString()) : std::string();
    if (folder.empty() || !menu.LoadFromResource(IDR_EXPLORER_OPTIONS, nullptr, 0))
        return false;
    menu.LoadSkinColors();
    menu.SetFontSize(11, 11);
    const int mode = ShownLook();
    for (UINT item : {ID_LOOK_MENU_LIST, ID_LOOK_MENU_DETAILS, ID_LOOK_MENU_ICONS}) {
        const bool current = (item == ID_LOOK_MENU_LIST && mode == ListMode) ||
                             (item == ID_LOOK_MENU_DETAILS && mode == DetailsMode) ||
                             (item == ID_LOOK_MENU_ICONS && mode == IconsMode);
        menu.CheckMenuItem(item, MF_BYCOMMAND | (current ? MF_CHECKED : MF_UNCHECKED));
    }
    // The disc-file view is offered on a disc's folder alone.
    if (IsDiscFolder(folder.substr(std::min<size_t>(4, folder.size())), false))
        menu.CheckMenuItem(ID_LOOK_MENU_DISC_FILES, MF_BYCOMMAND | (IsDiscFileViewOn() ? MF_UNCHECKED : MF_CHECKED));
    else
        while (DeleteMenuItemById(ID_LOOK_MENU_DISC_FILES, &menu)) {}
    return true;
}

void CExplorerConfigEasyKRVT::ShowViewModeMenu()
{
    POINT cursor{};
    (void)GetCursorPos(&cursor);
    JX_Menu menu;
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!list || !BuildViewModeMenu(menu))
        return;
    const auto command = static_cast<UINT>(CZQMenu_TrackPopup(
        &menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, cursor.x + kMenuOffsetX, cursor.y, GetMainWindow(), nullptr));
    // The menu holds the looks alone.
    RunMenuCommand(list, command);
}
