// The menu a right click opens over a button of the explorer's tool bars:
// the link commands, the folder of an own-media button and the properties
// of a button's folder.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"
#include "explorer/pane/ExplorerFileOperations.h"
#include "gui/composite/LabelDlg.h"
#include "gui/composite/ToolBar.h"
#include "gui/controls/UniButton.h"
#include "transport/controls/OwnerDrawnMenu.h"

#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "shell/DirDialog.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"

#include <unistd.h>

namespace {

constexpr UINT IDR_BUTTON_MENU = 949;
constexpr UINT IDR_DATABASE_BUTTON_MENU = 6371;
constexpr UINT ID_SEARCH_DATABASE = 6372, ID_PICTURE_SCANNER = 6373, ID_MUSIC_SCANNER = 6374;
constexpr UINT IDS_NO_PICTURE_SCANNER = 6418, IDS_NO_MUSIC_SCANNER = 6419;
constexpr UINT ID_RENAME_LINK = 33413, ID_DELETE_LINK = 33414, ID_CREATE_LINK = 33418;
constexpr UINT ID_LINK_UP = 34232, ID_LINK_DOWN = 34233;
constexpr UINT ID_ASSIGN_FOLDER = 33587, ID_CHOOSE_FOLDER = 33588;
constexpr UINT ID_PROPERTIES = 33623, ID_PROPERTIES_TOO = 34375;
// The command of a tool bar's extra button, which the explorer's tool bars lack.
constexpr UINT ID_EXTRA_BUTTON = 35111;

constexpr const char* kDatabaseButton = "IDC_BUTTON_DATABASE";
constexpr const char* kAlbumButton = "IDC_BUTTON_ONLINE_ALBUM";
constexpr const char* kRecordsButton = "IDC_RECORDS";
// The folder chooser's options for an own-media button's folder.
constexpr DWORD kFolderDialogOptions = 5;
// Tested at the very start of the name: "BUTTON_NO_X" gets no menu, "IDC_BUTTON_NO_X" does.
constexpr const char* kNoMenuPrefix = "BUTTON_NO_";

// The setting an own-media button's folder is kept in: the program's
// settings, which are saved, and the copy the core's helpers hand out.
void StoreOwnMediaFolder(const std::string& name, const std::string& folder, bool assigned)
{
    const char* path = folder.c_str();
    // Ties a button to its saved setting and to the function that updates the handed-out copy.
    // Both must change together, or the two would name different folders.
    const struct {
        const char* button;
        char* setting;
        void (*handOut)(const char*);
    } kept[] = {
        {"IDC_BUTTON_OWN_PICTURES", SaveSampleBase.PicturePath, SetMyPictureDirectory},
        {"IDC_BUTTON_OWN_MUSIC", SaveSampleBase.AudioPath, SetMyAudioDirectory},
        {"IDC_BUTTON_OWN_VIDEOS", SaveSampleBase.VideoPath, SetMyVideoDirectory},
        {"IDC_BUTTON_FRAMES", SaveSampleBase.BorderDirectory, SetBorderDirectory},
        {"IDC_VIDEOFX", SaveSampleBase.IFXDirectory, SetImageFXDirectory},
        {"IDC_VISUALS", SaveSampleBase.VisualsDirectory, SetVisualsDirectory},
    };
    for (const auto& each : kept)
        if (name == each.button) {
            // Every setting in the table must have room for MAX_PATH characters, as that is the
            // limit given to the copy.
            StrCopySafe(each.setting, path, MAX_PATH);
            each.handOut(path);
            return;
        }
    // These two are work folders, kept through SetPathSetting instead of the table. A name that
    // matches nothing here stores nothing, and then just the button's entry has the new folder.
    if (name == "IDC_BUTTON_MYOWN")
        (void)SetPathSetting(kWorkFolderExport, nullptr, path, 0);
    // The capture folder follows only a folder the list shows.
    else if (name == kRecordsButton && assigned)
        (void)SetPathSetting(kWorkFolderCapture, nullptr, path, 0);
}

void EnableItem(JX_Menu& menu, UINT command, bool enabled)
{
    menu.EnableMenuItem(command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

} // namespace

// A click that hit no named button does nothing.
void CExplorerConfigEasy::zqtbRightButtonDown(const CZQ_Sender&, const std::string& name, UINT, POINT)
{
    if (!name.empty())
        OnToolbarButtonMenu(name);
}

// Loads the menu and greys what does not apply to this button. False means there is nothing to
// show: the name is excluded, the resource did not load or the menu is empty.
bool CExplorerConfigEasy::BuildButtonMenu(JX_Menu& menu, const std::string& name)
{
    if (name.rfind(kNoMenuPrefix, 0) == 0)
        return false;
    const bool database = name == kDatabaseButton;
    if (!menu.LoadFromResource(database ? IDR_DATABASE_BUTTON_MENU : IDR_BUTTON_MENU, nullptr, 0))
        return false;
    menu.LoadSkinColors();
    menu.SetFontSize(11, 11);
    const bool links = AreBrowseControlsShown();
    // User buttons are told apart by the prefix of their name alone. With the browse controls
    // hidden, a user button can still be renamed and deleted, while moving it and creating a link
    // are greyed; a fixed button with the controls shown offers just the creating.
    const bool user = name.rfind(kUserButtonPrefix, 0) == 0;
    EnableItem(menu, ID_DELETE_LINK, user);
    EnableItem(menu, ID_RENAME_LINK, user);
    EnableItem(menu, ID_LINK_UP, user && links);
    EnableItem(menu, ID_LINK_DOWN, user && links);
    EnableItem(menu, ID_CREATE_LINK, links);
    // A search needs the database opened.
    if (database)
        EnableItem(menu, ID_SEARCH_DATABASE, IsDatabaseOpen());
    return menu.GetMenuItemCount() > 0;
}

// Opening the database and the album steps happen on every right click, before it is known whether
// a menu will appear at all.
void CExplorerConfigEasy::OnToolbarButtonMenu(const std::string& name)
{
    // Must come before BuildButtonMenu, which enables the search according to whether the database
    // is open.
    if (name == kDatabaseButton)
        (void)OpenDatabase();
    // The album logs in for its own button and out for any other.
    if (name == kAlbumButton)
        delete GetAlbumScanner();
    else
        (void)CloseOnlineAlbum();
    JX_Menu menu;
    if (!AreButtonMenusOn() || !BuildButtonMenu(menu, name))
        return;
    POINT cursor{};
    (void)GetCursorPos(&cursor);
    // TPM_RETURNCMD makes the popup return the chosen command instead of sending it to the window.
    // A menu closed without a choice gives 0, which ExecuteButtonMenuCommand takes as nothing to
    // do.
    const auto command = static_cast<UINT>(
        CZQMenu_TrackPopup(&menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, cursor.x, cursor.y, GetMainWindow(), nullptr));
    (void)ExecuteButtonMenuCommand(command, name);
}

// Returns 1 for a command it knows, even if that command had no effect, and 0 for an unknown one.
int CExplorerConfigEasy::ExecuteButtonMenuCommand(UINT command, const std::string& name)
{
    const bool user = name.rfind(kUserButtonPrefix, 0) == 0;
    switch (command) {
    case 0:
    case ID_EXTRA_BUTTON: break;
    case ID_DELETE_LINK:
        // Tested here as well as in the menu, so a fixed button stays even if the command arrives
        // without the greyed item.
        if (user)
            RemoveUserButton(name);
        break;
    case ID_LINK_UP:
    // Both directions share one call; the flag is true for up.
    case ID_LINK_DOWN: (void)MoveUserButton(name, command == ID_LINK_UP); break;
    case ID_RENAME_LINK: (void)RenameLinkButton(name); break;
    case ID_CREATE_LINK: CreateLinkButton(); break;
    case ID_ASSIGN_FOLDER: AssignCurrentFolderToButton(name); break;
    case ID_CHOOSE_FOLDER: ChooseFolderForButton(name); break;
    case ID_SEARCH_DATABASE: (void)SearchDatabase(); break;
    case ID_PICTURE_SCANNER:
    case ID_MUSIC_SCANNER:
        // The message appears when the scanner did not start, with the text for the scanner that
        // was asked for.
        if (!StartMediaScanner(command == ID_MUSIC_SCANNER))
            (void)ShowMessageId(command == ID_MUSIC_SCANNER ? IDS_NO_MUSIC_SCANNER : IDS_NO_PICTURE_SCANNER, 0);
        break;
    case ID_PROPERTIES:
    case ID_PROPERTIES_TOO: {
        const std::string location = GetButtonFolder(name);
        // Other kinds, such as the database or a custom layout, have no folder to show. The first
        // four characters are the file system's prefix; for a button that lists the drives nothing
        // is left after them, and ShowFolderProperties returns false.
        if (PathKindOf(location.c_str()) == FileSystemPath)
            (void)ShowFolderProperties(location.substr(4));
        break;
    }
    default: return 0;
    }
    return 1;
}

bool CExplorerConfigEasy::ShowFolderProperties(const std::string& folder)
{
    // The process's current folder stays: the audio and database threads
    // resolve relative paths against it. A folder that cannot be read
    // shows nothing.
    std::string path = folder;
    // "/media/disc//" becomes "/media/disc", while "/" alone keeps its slash.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // A folder needs both rights: reading to list it and executing to enter it.
    if (path.empty() || access(path.c_str(), R_OK | X_OK) != 0)
        return false;
    ShowItemProperties(path);
    return true;
}

void CExplorerConfigEasy::CreateLinkButton()
{
    CDirDialog dialog(ExplorerWorkFolder(kWorkFolderProjects).c_str(), nullptr,
                      DirOption::PathEdit | DirOption::ExtraRow, GetMainWindow());
    dialog.title = StringTableText(2755);
    dialog.pathLabel = StringTableText(200);
    dialog.extraLabel = StringTableText(2537);
    // The extra row is the link's caption: it starts with this text and is read again after OK.
    dialog.extraText = StringTableText(2756);
    dialog.buttonText = StringTableText(325);
    if (dialog.DoModal() == IDOK)
        (void)AddLinkButton(dialog.GetSelectedPath(), dialog.extraText);
}

// Takes the folder the active list shows. Without an active list, or for a name the table lacks,
// nothing changes.
void CExplorerConfigEasy::AssignCurrentFolderToButton(const std::string& name)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    const auto button = m_buttons.find(name);
    if (!active || button == m_buttons.end())
        return;
    // The entry keeps the location with its prefix, whatever its kind. The settings hold plain
    // paths, so a file-system location is stored without the prefix and a location of another kind
    // is not stored at all.
    button->second.location = active->GetCurrentPath().GetString();
    if (PathKindOf(button->second.location.c_str()) == FileSystemPath)
        StoreOwnMediaFolder(name, button->second.location.substr(4), true);
}

// Unlike AssignCurrentFolderToButton this asks for the folder and then shows it. The dialog opens
// at the active list's folder, not at the one the button has now.
void CExplorerConfigEasy::ChooseFolderForButton(const std::string& name)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    const auto button = m_buttons.find(name);
    if (!active || button == m_buttons.end())
        return;
    std::string start = active->GetCurrentPath().GetString();
    // The dialog works with plain paths, so the prefix comes off here and is put back on the
    // chosen folder below.
    if (PathKindOf(start.c_str()) == FileSystemPath)
        start = start.substr(4);
    CDirDialog dialog(start.c_str(), nullptr, kFolderDialogOptions, GetMainWindow());
    dialog.title = StringTableText(3508);
    dialog.pathLabel = StringTableText(200);
    dialog.extraLabel = StringTableText(2537);
    dialog.buttonText = StringTableText(325);
    if (dialog.DoModal() != IDOK)
        return;
    const std::string chosen = dialog.GetSelectedPath();
    button->second.location = PathKindPrefix(FileSystemPath) + chosen;
    // With assigned false, choosing a folder for the records button changes its entry but leaves
    // the capture folder setting alone.
    StoreOwnMediaFolder(name, chosen, false);
    active->Navigate(button->second.location.c_str());
}

// Starts the edit on the tool bar that holds the button; the new caption is taken over in
// zqtbLabelEditClosed. False when no tool bar has the button.
bool CExplorerConfigEasy::RenameLinkButton(const std::string& name)
{
    CZQ_ToolBar* toolBar = GetButtonToolBar(name);
    return toolBar && toolBar->EditButtonLabel(name.c_str());
}

void CExplorerConfigEasy::zqtbLabelEditClosed(const CZQ_Sender& sender, CZQ_LabelDlg* label, CZQ_UniButton* button)
{
    // The cast is unchecked: the sender must be a tool bar.
    auto* toolBar = static_cast<CZQ_ToolBar*>(sender.m_pSender);
    // An edit given up keeps the caption.
    if (!toolBar || !label || !button || (label->GetState() & ZQLD_STATE_CANCELLED))
        return;
    // The edit reports the button object, while the table is keyed by control name, so the tool
    // bar translates between them.
    const auto entry = m_buttons.find(toolBar->GetControlNameOfObject(button));
    if (entry == m_buttons.end())
        return;
    // Kept in the table as well as on the button, because OnBeforeButtonSetup takes the caption
    // from there when the button is made again.
    entry->second.caption = label->GetText().GetString();
    button->SetWindowText(entry->second.caption.c_str());
}
