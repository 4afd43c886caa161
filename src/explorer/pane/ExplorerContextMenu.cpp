#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileList.h"
#include "transport/controls/OwnerDrawnMenu.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "mediadb/Filesys.h"

#include <cerrno>
#include <cstdio>
#include <strings.h>
#include <sys/stat.h>

namespace {

constexpr UINT IDR_ENTRY_MENU = 882;
constexpr UINT IDR_FREE_SPACE_MENU = 883;
constexpr UINT IDR_DATABASE_MENU = 6370;

constexpr UINT ID_LIST_LOOK = 33288;
constexpr UINT ID_DETAILS_LOOK = 33286;
constexpr UINT ID_ICONS_LOOK = 33285;
constexpr UINT ID_SELECT_ALL = 35192;
constexpr UINT ID_NEW_FOLDER = 33421;
constexpr UINT ID_RENAME = 33622;

constexpr UINT IDS_NEW_FOLDER = 3514;
constexpr UINT IDS_NO_MORE_FOLDERS = 7420;
constexpr UINT IDS_NAME_TAKEN = 1779;
constexpr const char* kIllegalNameText = "Illegal character(s) used.\n(Characters /\\:=?<>| are not allowed)";

// Every command of the menus above that the pane has no body for.
constexpr UINT kCommandsNotCarriedOut[] = {33293, 33408, 33621, 33415, 33391, 36798, 33623};

// The folder of a file-system location ("fs::" or none), without its
// prefix; empty for the other locations.
std::string FileSystemFolder(const std::string& location)
{
    if (location.rfind("fs::", 0) == 0)
        return location.substr(4);
    return location.find("::") == 2 ? std::string() : location;
}

// Whether an entry of the list bears the name, whatever its case.
bool ListHasName(CZQExplorerZqtlcFileList& list, const std::string& name)
{
    for (CZQ_ZQTLCViewItem* item = list.GetItemAt(0); item; item = list.GetNextItem(item))
        if (CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item))
            if (strcasecmp(entry->GetFileName().GetString(), name.c_str()) == 0)
                return true;
    return false;
}

} // namespace

bool IsValidFileName(const std::string& name) { return name.find_first_of("/:<=>?\\|") == std::string::npos; }

std::string CreateNewFolder(const std::string& parent)
{
    const char* base = FindStringTableText(IDS_NEW_FOLDER);
    const std::string name = base ? base : "New Folder";
    const std::string folder = WithTrailingSlash(parent);
    for (int number = 0; number < 100; ++number) {
        char suffix[8] = "";
        if (number > 0)
            snprintf(suffix, sizeof suffix, "%02d", number);
        // Only a name already taken moves on to the next number.
        if (mkdir((folder + name + suffix).c_str(), 0777) == 0 || errno != EEXIST)
            return name + suffix;
    }
    ShowMessageId(IDS_NO_MORE_FOLDERS, MB_ICONERROR);
    return name + "100";
}

void CExplorerConfigEasyKRVT::OnListContextMenu(CZQExplorerZqtlcFileList* list, POINT* screenPoint)
{
    JX_Menu menu;
    if (!AreButtonMenusOn() || !list || !screenPoint || !BuildContextMenu(menu, list))
        return;
    const auto command = static_cast<UINT>(
        CZQMenu_TrackPopup(&menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPoint->x, screenPoint->y, list, nullptr));
    RunMenuCommand(list, command);
}

bool CExplorerConfigEasyKRVT::BuildContextMenu(JX_Menu& menu, CZQExplorerZqtlcFileList* list)
{
    const std::string location = list->GetCurrentPath().GetString();
    const UINT resource = location.rfind("db::", 0) == 0 ? IDR_DATABASE_MENU
                          : list->GetFocusItem()         ? IDR_ENTRY_MENU
                                                         : IDR_FREE_SPACE_MENU;
    menu.LoadFromResource(resource, nullptr, 0);
    menu.LoadSkinColors();
    menu.SetFontSize(11, 11);
    for (UINT command : kCommandsNotCarriedOut)
        while (DeleteMenuItemById(command, &menu)) {}
    const bool tree = list->GetViewMode() == TreeMode;
    for (UINT look : {ID_LIST_LOOK, ID_DETAILS_LOOK, ID_ICONS_LOOK})
        menu.EnableMenuItem(look, MF_BYCOMMAND | (tree ? MF_GRAYED : MF_ENABLED));
    if (FileSystemFolder(location).empty())
        menu.EnableMenuItem(ID_NEW_FOLDER, MF_BYCOMMAND | MF_GRAYED);
    const CZQExplorerFileEntry* focused = CZQExplorerZqtlcFileList::GetItemFileEntry(list->GetFocusItem());
    const bool renamable = focused && (focused->IsFile() || focused->IsDirectory());
    menu.EnableMenuItem(ID_RENAME, MF_BYCOMMAND | (renamable ? MF_ENABLED : MF_GRAYED));
    // A separator left first, last or doubled goes.
    for (int i = static_cast<int>(menu.GetMenuItemCount()) - 1; i >= 0; --i) {
        const bool separator = menu.GetMenuItemID(i) == 0;
        const int count = static_cast<int>(menu.GetMenuItemCount());
        if (separator && (i == 0 || i == count - 1 || menu.GetMenuItemID(i - 1) == 0))
            menu.DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
    }
    return menu.GetSafeHmenu() && menu.GetMenuItemCount() > 0;
}

void CExplorerConfigEasyKRVT::RunMenuCommand(CZQExplorerZqtlcFileList* list, UINT command)
{
    switch (command) {
    case ID_LIST_LOOK: SetListViewMode(list, ListMode); break;
    case ID_DETAILS_LOOK: SetListViewMode(list, DetailsMode); break;
    case ID_ICONS_LOOK: SetListViewMode(list, IconsMode); break;
    case ID_SELECT_ALL: list->SelectAll(true); break;
    case ID_RENAME: {
        CZQ_ZQTLCViewItem* item = list->GetFocusItem();
        const CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item);
        if (entry && (entry->IsFile() || entry->IsDirectory()))
            (void)list->EditLabel(item, 1);
        break;
    }
    case ID_NEW_FOLDER: {
        const std::string current = list->GetCurrentPath().GetString();
        const std::string folder = FileSystemFolder(current);
        if (folder.empty())
            break;
        (void)CreateNewFolder(folder);
        // Every list showing the folder shows the new one.
        for (int i = 0; CZQExplorerZqtlcFileList* each = GetFileListAt(i); ++i)
            if (each->GetCurrentPath().GetString() == current)
                each->Refresh();
        break;
    }
    default: break;
    }
}

void CExplorerConfigEasyKRVT::OnListLabelEdit(CZQ_ZQTLCViewItem* item, const char* text)
{
    auto* shown = dynamic_cast<CZQExplorerZqtlcFileEntry*>(item);
    auto* list = shown ? dynamic_cast<CZQExplorerZqtlcFileList*>(shown->GetList()) : nullptr;
    CZQExplorerFileEntry* entry = shown ? shown->GetEntry() : nullptr;
    const std::string folder = list ? FileSystemFolder(list->GetCurrentPath().GetString()) : std::string();
    if (!entry || !text || folder.empty())
        return;
    // The details look shows files without their extension, which stays.
    const std::string kept = list->GetViewMode() == DetailsMode && entry->IsFile() ? entry->GetExtension().GetString()
                                                                                   : std::string();
    const std::string name = text + kept;
    const std::string oldPath = entry->GetFullPath().GetString();
    const std::string newPath = WithTrailingSlash(folder) + name;
    if (newPath == oldPath)
        return;
    if (!IsValidFileName(name)) {
        ShowMessageText(kIllegalNameText, MB_ICONERROR);
        return;
    }
    if (ListHasName(*list, name)) {
        ShowMessageId(IDS_NAME_TAKEN, MB_ICONERROR);
        return;
    }
    if (RenameFile(oldPath.c_str(), newPath.c_str(), true) == 0)
        return;
    // The media database keeps the file's entry, under its new name.
    (void)zqdba::RenameOrMoveFileEntry(oldPath.c_str(), newPath.c_str(), zqdba::kFileEntryMoved);
    list->Refresh();
}
