#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileList.h"
#include "transport/controls/OwnerDrawnMenu.h"

#include "explorer/pane/ExplorerLocationBar.h"

#include "core/PathNames.h"

namespace {

constexpr UINT IDR_ENTRY_MENU = 882;
constexpr UINT IDR_FREE_SPACE_MENU = 883;
constexpr UINT IDR_DATABASE_MENU = 6370;

// Burning is offered by the main menu and its key, not over the lists.
constexpr UINT ID_BURN_SELECTION = 33391;
constexpr UINT kStatedCommands[] = {33285, 33286, 33288, 33293, 33408, 33621, 33622, 33623,
                                    33421, 33415, 34283, 36819, 34996, 34280, 36798};

constexpr int kRecentLocationWidth = 40;

void ApplyMenuItemState(JX_Menu& menu, UINT command, int state)
{
    if (state & 1)
        menu.EnableMenuItem(command, MF_BYCOMMAND | (state & 2 ? MF_ENABLED : MF_GRAYED));
    if (state & 4)
        menu.CheckMenuItem(command, MF_BYCOMMAND | (state & 8 ? MF_CHECKED : MF_UNCHECKED));
}

} // namespace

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
    const ExplorerPathKind kind = PathKindOf(location.c_str());
    const UINT resource = kind == NoPathKind || kind == DatabasePath ? IDR_DATABASE_MENU
                          : list->GetFocusItem()                     ? IDR_ENTRY_MENU
                                                                     : IDR_FREE_SPACE_MENU;
    menu.LoadFromResource(resource, nullptr, 0);
    menu.LoadSkinColors();
    menu.SetFontSize(11, 11);
    while (DeleteMenuItemById(ID_BURN_SELECTION, &menu)) {}
    // The states are those of the list the menu is for.
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    (void)SetActiveFileList(list);
    for (UINT command : kStatedCommands)
        ApplyMenuItemState(menu, command, GetMenuItemState(command));
    // Links go onto a tool bar that shows the browse controls.
    if (!AreBrowseControlsShown())
        menu.EnableMenuItem(33415, MF_BYCOMMAND | MF_GRAYED);
    if (active)
        (void)SetActiveFileList(active);
    // A separator left first, last or doubled goes.
    for (int i = static_cast<int>(menu.GetMenuItemCount()) - 1; i >= 0; --i) {
        const bool separator = menu.GetMenuItemID(i) == 0;
        const int count = static_cast<int>(menu.GetMenuItemCount());
        if (separator && (i == 0 || i == count - 1 || menu.GetMenuItemID(i - 1) == 0))
            menu.DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
    }
    // The recent locations that still exist, each under the id of its index.
    const std::vector<std::string>& recent = RecentExplorerLocations();
    if (!recent.empty() && menu.GetMenuItemCount() > 0)
        menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < recent.size(); ++i) {
        const std::string shown = AddFileSystemScheme(recent[i]);
        if (!ExplorerPathExists(shown.c_str()))
            continue;
        // The root by its name, any other location as the path box shows it.
        std::string text = ConvertLocationDisplay(shown, false);
        if (text == shown)
            (void)FormatPathForDisplay(&text);
        text = ShortenPathForDisplay(text.c_str(), kRecentLocationWidth, false);
        menu.AppendMenu(MF_STRING, kFirstRecentLocationCommand + UINT(i), text.c_str());
    }
    return menu.GetSafeHmenu() && menu.GetMenuItemCount() > 0;
}

void CExplorerConfigEasyKRVT::RunMenuCommand(CZQExplorerZqtlcFileList* list, UINT command)
{
    // The commands act on the list the menu was opened over.
    (void)SetActiveFileList(list);
    DispatchFileCommand(command, list);
}
