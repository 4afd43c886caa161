/*
 * Runs the strip of tab buttons above the explorer's tool bars and answers which tool bar and
 * which folder buttons belong to which tab. Tabs are identified throughout by the command id of
 * their button, 1391 to 1395. Create makes the window, registers the button names, loads the
 * layout and then sets up the buttons; until that has happened button lookups give null. A click
 * is turned into a command for the owner, which decides what to do, and SetTabButton shows the
 * resulting tab as checked. Tool tips are also left to the owner.
 */
#include "explorer/pane/ExplorerToolBarWindow.h"

#include "explorer/pane/ExplorerLayoutWindow.h"

#include "core/IniFileReader.h"
#include "core/MainFrameServices.h"
#include "core/StringTable.h"
#include "gui/composite/ToolBar.h"
#include "gui/controls/UniButtonGUIBase.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/ToolTips.h"

#include <algorithm>

namespace {

// The tab tool bars by tab; the files tab has a second one for the first start.
struct TabToolBarName {
    // The command id of the tab's button, not an index.
    int tab;
    const char* name;
};
// Order matters: a lookup by tab takes the first match, so 1391 gives IDC_TOOLBAR_IMPORT, while
// both import names lead back to 1391. The commands 1396 and 1397 have no tool bar here.
constexpr TabToolBarName kTabToolBarNames[] = {
    {1391, "IDC_TOOLBAR_IMPORT"}, {1391, "IDC_TOOLBAR_IMPORT_1ST_TAB"}, {1392, "IDC_TOOLBAR_PLUGINS"},
    {1393, "IDC_TOOLBAR_TITLES"}, {1394, "IDC_TOOLBAR_EFFECTS"},        {1395, "IDC_TOOLBAR_MOVE"},
};

constexpr const char* kGeometrySection = "initialization";

} // namespace

// Each entry holds the control name, the command, the string id of the caption (0 for none) and
// whether the button is a tab. The last two entries are plain commands and stay out of the radio
// group. The list is built on the first call and shared by reference afterwards.
const std::vector<ExplorerTabButton>& ExplorerTabButtons()
{
    static const std::vector<ExplorerTabButton> buttons{
        {"IDC_BUTTON_IMPORT", 1391, 2538, true},    {"IDC_BUTTON_PLUGINS", 1392, 5816, true},
        {"IDC_BUTTON_TITLES", 1393, 5815, true},    {"IDC_BUTTON_EFFECTS", 1394, 2540, true},
        {"IDC_BUTTON_MOVE", 1395, 7822, true},      {"IDC_BTN_EXPONLINE", 1396, 0, false},
        {"IDC_BTN_EXPINTERNET", 1397, 6022, false},
    };
    return buttons;
}

// Fills the table of folder buttons per tab. The first name of each list matters, because
// GetFirstButtonOfTab hands it out; the order of the rest has no effect in the lookups here. Tab
// 1395 gets no list, so it has no first button and no checked folder button. The owner may be
// null: clicks and tips then lead nowhere.
CExplorerToolBarWindowKRVT::CExplorerToolBarWindowKRVT(CExplorerLayoutWindowKRVT* owner) : m_owner(owner)
{
    m_tabButtons[1391] = {"IDC_BUTTON_MYOWN",
                          "IDC_RECORDS",
                          "IDC_BUTTON_TAKES",
                          "IDC_BUTTON_OWN_VIDEOS",
                          "IDC_BUTTON_OWN_PICTURES",
                          "IDC_BUTTON_OWN_MUSIC",
                          "IDC_BUTTON_OWN_FILES",
                          "IDC_BUTTON_FRAMES",
                          "IDC_BUTTON_ONLINE_MEDIA",
                          "IDC_BUTTON_DATABASE",
                          "IDC_BUTTON_DOWNLOADS",
                          "IDC_BUTTON_ONLINE_ALBUM",
                          "IDC_BUTTON_DECORATION",
                          "IDC_BUTTON_EPISODES",
                          "IDC_BUTTON_DRIVES",
                          "IDC_BUTTON_CDROM",
                          "IDC_BUTTON_HISTORIC_MUSIC_TITLES",
                          "IDC_BUTTON_HISTORIC_AUDIO_COMMENT",
                          "IDC_BUTTON1_ALIGNMENT2",
                          "IDC_BUTTON1_ALIGNMENT3",
                          "IDC_BUTTON1_ALIGNMENT4",
                          "IDC_EXPLORER_BUTTON_TOOLS",
                          "IDC_EXPLORER_BUTTON_COMPUTER",
                          "IDC_EXPLORER_BUTTON_MYFOLDER",
                          "IDC_BTN_LORQUEN"};
    m_tabButtons[1392] = {"IDC_BUTTON_PLUGINS_STANDARD",
                          "IDC_BUTTON2_ALIGNMENT2",
                          "IDC_BUTTON_3D_SERIES",
                          "IDC_BUTTON_3D_MORPH",
                          "IDC_BUTTON_3D_TILES",
                          "IDC_BUTTON_3D_STANDARD",
                          "IDC_BUTTON_SYMMETRY",
                          "IDC_BUTTON_WIPES",
                          "IDC_BUTTON_SLIDES",
                          "IDC_BUTTON_OBJECTS",
                          "IDC_BUTTON_OBJECTS1",
                          "IDC_BUTTON_OBJECTS2",
                          "IDC_BUTTON_IRIS",
                          "IDC_BUTTON_RANDOM",
                          "IDC_BUTTON_WIDESCREEN",
                          "IDC_BUTTON_PIP",
                          "IDC_BUTTON_TRANSITION",
                          "IDC_BUTTON2_ALIGNMENT3"};
    m_tabButtons[1393] = {"IDC_BUTTON_TITLES_STANDARD",
                          "IDC_BUTTON_MOVING",
                          "IDC_BUTTON_ROTATION",
                          "IDC_BUTTON_FONTS",
                          "IDC_BUTTON_COMBINATIONS",
                          "IDC_BUTTON_SUBTITLES",
                          "IDC_TITLE",
                          "IDC_BUTTON_VORN3D",
                          "IDC_BUTTON_VORN3D_2DSHAPES",
                          "IDC_BUTTON_VORN3D_ANIMATED",
                          "IDC_BUTTON_VORN3D_GOLD",
                          "IDC_BUTTON_VORN3D_LIGHTING",
                          "IDC_BUTTON_VORN3D_PLAIN",
                          "IDC_BUTTON_VORN3D_WOODEN"};
    m_tabButtons[1394] = {"IDC_BUTTON_SM_BRIGHTNESS_SUB_PAGE",
                          "IDC_BUTTON_EFFECTS_STANDARD",
                          "IDC_VIDEOFX",
                          "IDC_AUDIOFX",
                          "IDC_VIDEOMIXFX",
                          "IDC_STYLEFX",
                          "IDC_AUDIOFX_3D",
                          "IDC_BUTTON_SM_OPTIMIZE_SUB_PAGE",
                          "IDC_BUTTON_SM_DECORATE_SUB_PAGE",
                          "IDC_BUTTON_SM_ONECLICK_SUB_PAGE",
                          "IDC_BUTTON_ALIGNMENT2",
                          "IDC_BUTTON4_ALIGNMENT2",
                          "IDC_BUTTON4_ALIGNMENT3",
                          "IDC_BUTTON4_ALIGNMENT4",
                          "IDC_BUTTON_EFFECTS_1CLICK_ANIMATION",
                          "IDC_BUTTON_EFFECTS_1CLICK_OPTIMIZATION",
                          "IDC_BUTTON_MULTIPIP",
                          "IDC_BUTTON_PORTRAIT_FX",
                          "IDC_BUTTON_COLLAGEN_FX",
                          "IDC_VISUALS",
                          "IDC_BUTTON_INTROS_OUTROS",
                          "IDC_BUTTON_BACKGROUNDS",
                          "IDC_BUTTON_GRAPHIC_ELEMENTS",
                          "IDC_BUTTON_EFFECTS_MOVE",
                          "IDC_BUTTON_USER_PRESETS",
                          "IDC_BUTTON_DISTORTION",
                          "IDC_BUTTON_FUN",
                          "IDC_BUTTON_DEKO",
                          "IDC_BUTTON_COMIC",
                          "IDC_BUTTON_POINTER",
                          "IDC_BUTTON_TEXT",
                          "IDC_BUTTON_BORDER",
                          "IDC_BUTTON_FULL",
                          "IDC_BUTTON_MIX",
                          "IDC_BUTTON_SM_DISTORTION_SUB_PAGE",
                          "IDC_BUTTON_SM_CREATIVE",
                          "IDC_BUTTON_SM_ARTFILTERS_SUB_PAGE",
                          "IDC_BUTTON_SM_PLAYSPEED_SUB_PAGE",
                          "IDC_BUTTON_SM_CHROMAKEY_SUB_PAGE",
                          "IDC_BUTTON_SM_MOVE_SUB_PAGE",
                          "IDC_BUTTON_SM_ROT_SUB_PAGE",
                          "IDC_BUTTON_SM_SIZEPOS_SUB_PAGE",
                          "IDC_BUTTON_SM_MOVEHL_SUB_PAGE",
                          "IDC_BUTTON_SM_3DDIST_SUB_PAGE",
                          "IDC_BUTTON_SM_COLOR_CORRECTION",
                          "IDC_BUTTON_SM_SHARPEN_SUB_PAGE",
                          "IDC_BUTTON_SM_COLOR_SUB_PAGE",
                          "IDC_BUTTON_DECORATE_PRO",
                          "IDC_BUTTON_SM_VPM",
                          "IDC_AUDIOFX_MAIN",
                          "IDC_BUTTON_SYNTHESIZER"};
}

// The window is destroyed here, while the object is still complete; once a base destructor runs,
// virtual calls no longer reach this class's overrides.
CExplorerToolBarWindowKRVT::~CExplorerToolBarWindowKRVT()
{
    if (m_hWnd)
        DestroyWindow();
}

// Gives true only with a window whose layout is loaded and whose buttons are set up. When the
// layout fails to load, the window is destroyed again, so no half-built strip is left behind.
bool CExplorerToolBarWindowKRVT::Create(CWnd* parent, UINT id)
{
    DialogTemplate description;
    description.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    description.cx = 5;
    description.cy = 5;
    description.title = "ToolBarWindow";
    if (!parent || !CreateIndirect(description, parent) || !GetSafeHwnd())
        return false;
    // A dialog template has no field for the dialog's own control id, so the id is set once the
    // window exists.
    SetDlgCtrlID(int(id));
    // The designer knows the buttons' ids before it reads the layout.
    for (const ExplorerTabButton& button : ExplorerTabButtons())
        RegisterControlName(button.name, button.command, nullptr, nullptr);
    if (!LoadDialogLayout(kTabToolBarLayout, false, kExplorerSkinFolder, true)) {
        DestroyWindow();
        return false;
    }
    // Has to come after the layout, which brings in the buttons that are looked up here.
    SetUpButtons();
    return true;
}

// Gives each button its caption, flags and listener. A button the loaded layout does not contain
// is skipped, so a skin can leave some out.
void CExplorerToolBarWindowKRVT::SetUpButtons()
{
    for (const ExplorerTabButton& entry : ExplorerTabButtons()) {
        CZQ_UniButton* button = GetButton(entry.command);
        if (!button)
            continue;
        // The five tabs keep their checked state and act as radio buttons.
        unsigned flags = button->GetButtonFlags(false) & ~(ZQB_STATUS | ZQB_RADIO);
        // Both bits were cleared above for every button, so the entries that are not tabs end up
        // as plain push buttons whatever the layout gave them.
        if (entry.tab)
            flags |= ZQB_STATUS | ZQB_RADIO;
        button->InitTextAndFlags(entry.command, TabCaption(entry.caption).c_str(), flags, button->GetButtonFlags(true));
        if (!entry.caption)
            button->SetCaption("");
        // Makes this window the button's listener, which brings its clicks to OnClicked.
        button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
    }
}

// The base class gets the call first, even with a null reader; after that the strip's own
// measurements are taken from the template.
void CExplorerToolBarWindowKRVT::DispatchTemplateFileLoaded(CZQIniFileReader* reader,
                                                            CZQControlTemplateCacheEntry* shared,
                                                            CZQControlTemplateCacheEntry* own)
{
    CZQPako_BeautyDialog::DispatchTemplateFileLoaded(reader, shared, own);
    if (!reader)
        return;
    ExplorerTabGeometry& g = m_geometry;
    // The present value is passed as the default, so a template without the key leaves that
    // measurement unchanged.
    g.buttonWidth = reader->GetInt(kGeometrySection, "tabButtonWidth", g.buttonWidth);
    g.buttonSpace = reader->GetInt(kGeometrySection, "tabButtonSpace", g.buttonSpace);
    g.leftSpace = reader->GetInt(kGeometrySection, "tabLeftSpace", g.leftSpace);
    g.rightSpace = reader->GetInt(kGeometrySection, "tabRightSpace", g.rightSpace);
}

// Doubles each ampersand, because Windows captions take a single one as the mark of a shortcut
// letter: "Cut & Paste" becomes "Cut && Paste" and shows one ampersand. An id of 0 gives an empty
// caption.
std::string CExplorerToolBarWindowKRVT::TabCaption(UINT stringId)
{
    std::string caption;
    for (char c : stringId ? StringTableText(stringId) : std::string()) {
        caption += c;
        if (c == '&')
            caption += '&';
    }
    return caption;
}

// Gives the first tool bar listed for the tab, or an empty string when the command has none, as
// with 1396.
std::string CExplorerToolBarWindowKRVT::GetToolBarName(int tabCommand)
{
    for (const TabToolBarName& entry : kTabToolBarNames)
        if (entry.tab == tabCommand)
            return entry.name;
    return {};
}

// The reverse lookup compares the whole name, case included; null or an unknown name gives -1.
int CExplorerToolBarWindowKRVT::GetTabOfToolBar(const char* toolBarName)
{
    for (const TabToolBarName& entry : kTabToolBarNames)
        if (toolBarName && std::string(toolBarName) == entry.name)
            return entry.tab;
    return -1;
}

int CExplorerToolBarWindowKRVT::GetTabOfButton(const char* buttonName) const
{
    // Searches the lists in ascending order of tab command. The names are std::string, so the
    // comparison is by text and not by pointer.
    for (const auto& [tab, names] : m_tabButtons)
        if (buttonName && std::find(names.begin(), names.end(), buttonName) != names.end())
            return tab;
    return -1;
}

// The pointer refers to the string inside m_tabButtons, so it is good only as long as this object
// and that list stay unchanged. An unknown tab or an empty list gives null.
const char* CExplorerToolBarWindowKRVT::GetFirstButtonOfTab(int tabCommand) const
{
    const auto it = m_tabButtons.find(tabCommand);
    return it == m_tabButtons.end() || it->second.empty() ? nullptr : it->second.front().c_str();
}

// Finds the pressed folder button by asking the controls of the tab's tool bar, not the name
// lists; those merely decide whether the tab has folder buttons at all. An empty result covers a
// missing owner, configuration or tool bar as well as no match.
std::string CExplorerToolBarWindowKRVT::GetCheckedFolderButton(int tabCommand)
{
    if (!m_tabButtons.count(tabCommand) || !m_owner)
        return {};
    CExplorerConfigEasyKRVT* tab = m_owner->GetTabConfig(tabCommand);
    if (!tab)
        return {};
    CExplorerConfigEasyKRVT& config = *tab;
    CZQ_ToolBar* toolBar = config.GetTabToolBar(tabCommand);
    if (!toolBar)
        return {};
    tagsZQBDDControlDesc desc;
    // The index runs until GetControlDesc reports no further control, so the first match in the
    // tool bar's own order wins.
    for (int i = 0; toolBar->GetControlDesc(i, &desc); ++i) {
        auto* button = dynamic_cast<CZQ_UniButton*>(desc.object);
        // The type name and the cast must both fit, the button must have a window and be checked,
        // and alignment buttons are passed over.
        if (desc.type != "CZQ_UniButton" || !button || !button->GetSafeHwnd() || !button->GetCheck() ||
            IsAlignmentButtonName(desc.name))
            continue;
        // A checked button without a folder does not end the search; a later one may still have
        // one.
        if (!config.GetButtonFolder(desc.name).empty())
            return desc.name;
    }
    return {};
}

// Looking in MFC's permanent map yields the real C++ object behind the handle. A temporary wrapper
// would be a bare CWnd and fail the cast. No window, an unknown id or a control of another class
// gives null.
CZQ_UniButton* CExplorerToolBarWindowKRVT::GetButton(int command)
{
    return GetSafeHwnd() ? dynamic_cast<CZQ_UniButton*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, command)))
                         : nullptr;
}

// Shows a tab as the checked one without telling the owner. The result is -1 for the command -1, 0
// when the button does not exist and 1 otherwise. A command that is not a tab, such as 1396,
// matches none of the five, so all of them lose their check and the result is still 1.
int CExplorerToolBarWindowKRVT::SetTabButton(int tabCommand)
{
    if (tabCommand == -1)
        return -1;
    CZQ_UniButton* button = GetButton(tabCommand);
    if (!button)
        return 0;
    // The tabs are radio buttons: the others lose their check.
    for (const ExplorerTabButton& entry : ExplorerTabButtons())
        if (CZQ_UniButton* other = entry.tab ? GetButton(entry.command) : nullptr)
            other->SetCheck(other == button ? 1 : 0, true);
    return 1;
}

// Goes from control id to name and from name to table entry, relying on the names registered in
// Create. The check marks are not touched here; the owner receives the command and the loop ends
// at the first match. An unnamed control is ignored.
void CExplorerToolBarWindowKRVT::OnClicked(const CZQ_Sender& sender, UINT, POINT*)
{
    const char* name = GetControlName(int(sender.m_nID));
    for (const ExplorerTabButton& entry : ExplorerTabButtons())
        if (name && m_owner && std::string(name) == entry.name) {
            (void)m_owner->OnTabCommand(entry.command);
            return;
        }
}

// Takes over requests for tip text and leaves other notifications to the base class. Such a
// request counts as handled even when no tip was found, with 0 as the answer.
BOOL CExplorerToolBarWindowKRVT::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Until the code is checked only the header may be read, as other notifications carry
    // different structures behind the same NMHDR start.
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    if (!info || info->hdr.code != TTN_NEEDTEXT)
        return CZQPako_BeautyDialog::OnNotify(wParam, lParam, result);
    // A tab button's tip is the one of its tab command.
    const HWND tool = info->uFlags & TTF_IDISHWND ? reinterpret_cast<HWND>(info->hdr.idFrom) : nullptr;
    // idFrom is a window handle only with TTF_IDISHWND set; without it the id stays 0 and the
    // owner is not asked.
    const UINT id = tool ? UINT(::GetDlgCtrlID(tool)) : 0;
    const LRESULT answer = id && m_owner ? m_owner->ShowCommandTip(id, CWnd::FromHandle(tool), info) : 0;
    if (result)
        *result = answer;
    return TRUE;
}

// The base class handles the message first and its result is returned unchanged. A mouse move that
// arrives at the strip itself, and not at a button, which is a window of its own, then takes down
// the owner's command tip.
LRESULT CExplorerToolBarWindowKRVT::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    if (message == WM_MOUSEMOVE && m_owner)
        (void)m_owner->HideCommandTip();
    return result;
}
