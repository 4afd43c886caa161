// The explorer window's drive and options boxes, the texts its fixed
// buttons get as they are made, and the keys the pane takes before its
// controls see them.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "gui/composite/TreeListView.h"
#include "gui/controls/ComboBox.h"
#include "transport/controls/OwnerDrawnMenu.h"

#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MusicServices.h"
#include "listeners/TransportServices.h"
#include "effectpages/EffectAreaHost.h"
#include "shell/SaveSampleBase.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/ToolTips.h"

#include <strings.h>

namespace {

constexpr const char* kDriveBox = "IDC_CBB_EXPDRIVE";
constexpr const char* kOptionsBox = "IDC_CBB_EXPOPTIONS";

constexpr UINT IDS_REMOVABLE_DRIVE = 2544;
constexpr UINT IDS_CDROM_DRIVE = 1758;
constexpr UINT IDS_OTHER_DRIVE = 2545;
constexpr UINT IDS_MY_FILES = 3986;
constexpr UINT IDR_LIST_OPTIONS = 882;
constexpr UINT ID_FOLDER_LINK = 33415;
constexpr UINT ID_BURN = 33391;
constexpr UINT ID_DELETE = 33621;
constexpr UINT ID_SELECT_ALL = 35192;

// The fixed buttons that carry a text of the program's.
struct FixedButtonText {
    const char* name;
    UINT text;
};
constexpr FixedButtonText kFixedButtonTexts[] = {
    {"IDC_BTN_EXPINTERNET", 6022}, {"IDC_BTN_EXPONLINE", 6023},        {"IDC_BTN_EXPADD", 6024},
    {"IDC_BTN_EXPTUTORIAL", 7768}, {"IDC_BTN_EMBEDDED_BROWSER", 7821}, {"IDC_BTN_EXPARRANGER", 8483},
    {"IDC_BTN_LORQUEN", 9090},
};

// The text of a menu's command up to its key, "&" left as it stands.
std::string ItemTextBeforeKey(const JX_Menu& menu, UINT command)
{
    char text[256] = {};
    (void)menu.GetItemText(command, text, sizeof text, MF_BYCOMMAND);
    const std::string whole = text;
    return whole.substr(0, whole.find('\t'));
}

bool IsEditWindow(HWND window)
{
    char name[16] = {};
    return window && ::GetClassName(window, name, sizeof name) > 0 && strcasecmp(name, "Edit") == 0;
}

} // namespace

void CExplorerConfigEasy::RegisterControlTips()
{
    // The controls' tips name what they do; the status line shows their
    // short form, up to the line break.
    static const struct {
        const char* name;
        UINT tip;
    } kTips[] = {
        {"IDC_BTN_EXPBROWSEPREV", 2683},
        {"IDC_BTN_EXPBROWSENEXT", 2684},
        {"IDC_BTN_EXPBROWSEUP", 1400},
        {"IDC_BTN_EXPDIRECTORIES", 5851},
        {"IDC_BTN_EXPINTERNET", 6018},
        {"IDC_BTN_EXPONLINE", 6019},
        {"IDC_BTN_EXPONECLICK", 6020},
        {"IDC_BTN_EXPADD", 6021},
        {"IDC_BTN_EXPARRANGER", 8481},
        {"IDC_BTN_EXPTHUMBNAIL_VIEW", 8856},
        {"IDC_BTN_EXPLIST_VIEW", 8857},
        {"IDC_BTN_EXPDETAIL_VIEW", 8858},
        {kDriveBox, 1399},
        {"IDC_CBB_EXPPATH", 1408},
        {kOptionsBox, 1446},
    };
    CZQExplorerMainWindow* window = GetMainWindow();
    if (!window)
        return;
    // The window's tips ask for the control that is its own child: a box's
    // is the box, not the field inside it.
    for (const auto& control : kTips)
        if (CWnd* found = window->GetControlWindow(control.name); found && found->GetSafeHwnd())
            m_controlTips[found->m_hWnd] = control.tip;
}

bool CExplorerConfigEasy::OnToolTipNeedText(UINT, NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
    if (!info || !(info->uFlags & TTF_IDISHWND))
        return false;
    const HWND control = reinterpret_cast<HWND>(info->hdr.idFrom);
    const UINT tip = m_controlTips[control];
    CExplorerLayoutWindow* pane = GetExplorerLayoutWindow();
    if (!tip || !pane)
        return false;
    const BOOL answer = pane->ShowCommandTip(tip, CWnd::FromHandle(control), info);
    if (result)
        *result = answer;
    return answer != FALSE;
}

void CExplorerConfigEasy::OnMainWindowMouseMove(UINT, int, int)
{
    if (CExplorerLayoutWindow* pane = GetExplorerLayoutWindow())
        (void)pane->HideCommandTip();
}

std::string DriveMenuLabel(char letter, UINT type, const std::string& volumeLabel)
{
    std::string kind;
    switch (type) {
    case DRIVE_REMOVABLE: kind = StringTableText(IDS_REMOVABLE_DRIVE); break;
    case DRIVE_CDROM: kind = StringTableText(IDS_CDROM_DRIVE); break;
    case DRIVE_FIXED: kind = volumeLabel; break;
    default: kind = StringTableText(IDS_OTHER_DRIVE); break;
    }
    return std::string("[-") + letter + "-]  " + kind + " ";
}

void CExplorerConfigEasy::OnBeforeButtonSetup(CZQ_Sender*, DesignerControlSetup* setup, int*, const std::string& name)
{
    if (!setup)
        return;
    for (const FixedButtonText& fixed : kFixedButtonTexts)
        if (name == fixed.name) {
            // A text the table lacks leaves the layout's own.
            if (const char* text = FindStringTableText(fixed.text))
                setup->text = text;
            return;
        }
    if (const auto button = m_buttons.find(name); button != m_buttons.end())
        setup->text = button->second.caption;
}

void CExplorerConfigEasy::BuildDriveMenu()
{
    m_menuEntries.clear();
    m_driveLabels.clear();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = GetDriveRoot(letter);
        if (root.empty())
            continue;
        const std::string drive = std::string(1, letter) + ":";
        m_menuEntries.push_back(WithTrailingSlash(root));
        m_driveLabels.push_back(DriveMenuLabel(letter, GetDriveType(drive.c_str()), GetVolumeLabel(drive.c_str())));
    }
    char documents[MAX_PATH] = {};
    GetSpecialWindowsFolder(documents, FOLDER_MY_DOCUMENTS);
    if (documents[0]) {
        m_menuEntries.insert(m_menuEntries.begin(), WithTrailingSlash(documents));
        m_driveLabels.insert(m_driveLabels.begin(), StringTableText(IDS_MY_FILES));
    }
}

void CExplorerConfigEasy::InitDriveAndOptionsCombos()
{
    CZQExplorerMainWindow* window = GetMainWindow();
    if (!window)
        return;
    // The drive box lists the drive menu, each item by its position in it.
    if (auto* drives = dynamic_cast<CZQ_ComboBox*>(window->GetControlWindow(kDriveBox));
        drives && drives->GetSafeHwnd()) {
        BuildDriveMenu();
        drives->ResetContent();
        for (size_t i = 0; i < m_driveLabels.size(); ++i)
            drives->SetItemData(drives->AddString(m_driveLabels[i].c_str()), ZQCB_DATA_ENABLE | DWORD_PTR(i));
    }
    auto* options = dynamic_cast<CZQ_ComboBox*>(window->GetControlWindow(kOptionsBox));
    if (!options || !options->GetSafeHwnd())
        return;
    // The options box offers the file commands the program has; a link
    // goes only onto a tool bar that shows the browse controls.
    JX_Menu menu;
    options->ResetContent();
    m_optionCommands.clear();
    if (menu.LoadFromResource(IDR_LIST_OPTIONS, nullptr, 0))
        for (int i = 0; i < int(menu.GetMenuItemCount()); ++i) {
            const UINT command = menu.GetMenuItemID(i);
            // Burning is the main menu's, as over the lists.
            if (command == 0 || command == UINT(-1) || command == ID_BURN ||
                !GetTransportServices().IsMenuCommandAvailable(command))
                continue;
            const bool enabled = command != ID_FOLDER_LINK || AreBrowseControlsShown();
            const int item = options->AddString(ItemTextBeforeKey(menu, command).c_str());
            options->SetItemData(item, (enabled ? ZQCB_DATA_ENABLE : 0) | DWORD_PTR(m_optionCommands.size()));
            m_optionCommands.push_back(command);
        }
    options->SetCurSel(-1);
    options->SetWindowText(StringTableText(2603).c_str());
}

void CExplorerConfigEasy::OnDriveMenuCommand(UINT id)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    if (!active || id < kFirstDriveMenuCommand || id - kFirstDriveMenuCommand >= m_menuEntries.size())
        return;
    std::string location = m_menuEntries[id - kFirstDriveMenuCommand];
    if (location.empty())
        return;
    if (PathKindOf(location.c_str()) == NoPathKind)
        location = PathKindPrefix(FileSystemPath) + location;
    active->Navigate(location.c_str());
}

void CExplorerConfigEasy::OnDriveSelected()
{
    CZQExplorerMainWindow* window = GetMainWindow();
    auto* drives = window ? dynamic_cast<CZQ_ComboBox*>(window->GetControlWindow(kDriveBox)) : nullptr;
    const int chosen = drives ? drives->GetCurSel() : CB_ERR;
    if (chosen != CB_ERR)
        OnDriveMenuCommand(kFirstDriveMenuCommand + UINT(drives->GetItemData(chosen) & 0xFFFF));
}

void CExplorerConfigEasy::OnOptionSelected()
{
    CZQExplorerMainWindow* window = GetMainWindow();
    auto* options = window ? dynamic_cast<CZQ_ComboBox*>(window->GetControlWindow(kOptionsBox)) : nullptr;
    const int chosen = options ? options->GetCurSel() : CB_ERR;
    if (chosen == CB_ERR)
        return;
    const DWORD_PTR data = options->GetItemData(chosen);
    // The box names no choice of its own: it shows its caption again.
    options->SetCurSel(-1);
    const size_t index = data & 0xFFFF;
    if ((data & ZQCB_DATA_ENABLE) && index < m_optionCommands.size())
        RunFileCommand(m_optionCommands[index]);
}

bool CExplorerConfigEasy::PreTranslateKey(MSG* message)
{
    // Typing keeps its keys: a name typed over an entry, the path box.
    if (!message || IsEditWindow(::GetFocus()))
        return false;
    if (CZQExplorerConfig::PreTranslateMessage(message))
        return true;
    if (message->message != WM_KEYDOWN)
        return false;
    switch (message->wParam) {
    case VK_BACK: GoUpOneLevel(); return true;
    case VK_DELETE:
        // A running smart preview ends first; only then does Delete delete.
        if (GetMusicServices().GetSmartPreviewRunState() != 0)
            GetMusicServices().EndSmartPreview();
        else
            RunFileCommand(ID_DELETE);
        return true;
    case 'A':
        if (GetKeyState(VK_CONTROL) >= 0)
            return false;
        RunFileCommand(ID_SELECT_ALL);
        return true;
    case VK_ADD:
    case VK_SUBTRACT: HandleListKeyDown(UINT(message->wParam), 1, 0); return true;
    // The arrows, and every other key, go on: a list moves through its
    // entries, the main frame takes the rest.
    default: return false;
    }
}

bool CExplorerConfigEasy::TakeKeyForPlayback(UINT key)
{
    if (GetMusicServices().HandleSmartPreviewKey(key, GetPlayingProject()))
        return true;
    if (key == VK_SPACE)
        OnSpaceKey();
    return false;
}

void CExplorerConfigEasy::HandleListKeyDown(UINT key, UINT, UINT)
{
    if (TakeKeyForPlayback(key))
        return;
    if (CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList())
        HandleListKey(list, key);
}

void CExplorerConfigEasy::OnSpaceKey()
{
    if (GetTransportServices().StopAllPlayback())
        return;
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    if (SaveSampleBase.BasicsettingFlags & kSpaceStopsAndLocates)
        StopPlaybackAndLocate(project, false);
    else
        GetAudioEngineServices().TogglePlayback(project, 0);
}

void CExplorerConfigEasy::HandleListKey(CZQExplorerZqtlcFileList* list, UINT key)
{
    auto* item = dynamic_cast<CZQExplorerZqtlcFileEntry*>(list->GetFocusItem());
    if (!item)
        return;
    const bool arrow = key >= VK_LEFT && key <= VK_DOWN;
    // An arrow that found no further entry leaves the preview alone.
    if (arrow && item == m_lastKeyEntry)
        return;
    m_lastKeyEntry = item;
    CZQExplorerFileEntry* entry = item->GetEntry();
    if (arrow && entry && entry->IsFile() && !(SaveSampleBase.BasicsettingFlags & kPreviewOnDoubleClick) &&
        IsNonProjectFile(entry->GetFullPath()))
        (void)PreviewFile(entry->GetFullPath().GetString(), true, item);
}
