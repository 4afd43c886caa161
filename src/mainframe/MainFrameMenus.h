// The menus the main frame opens itself: those of the top bar's menu
// buttons, with the online album partners and the pruning of the online
// entries that have no service behind them.
#pragma once

#include "core/MainFrameServices.h"
#include "platform/user/Menu.h"

#include <array>
#include <string>
#include <vector>

struct TopBarMenuButton {
    UINT command;
    int image;
    bool opensMenu;
};
// In the order of the bar.
const std::array<TopBarMenuButton, 6>& GetTopBarMenuButtons();

// The menus of the buttons and of the info bar.
constexpr UINT IDR_FILE_MENU = 979;
constexpr UINT IDR_HELP_MENU = 980;
constexpr UINT IDR_EDIT_MENU = 1118;
constexpr UINT IDR_DISCTYPE_MENU = 1121;
constexpr UINT IDR_EFFECTS_MENU = 1122;
constexpr UINT IDR_BURN_FILE_MENU = 2474;
// The disc project's entries of the burn screen's File menu.
constexpr UINT ID_NEW_DISC_PROJECT_FILE = 36790;
constexpr UINT ID_OPEN_DISC_PROJECT_FILE = 36791;
constexpr UINT ID_SAVE_DISC_PROJECT_FILE_AS = 36793;
constexpr UINT IDR_ONLINE_MENU = 3857;
// The button that shows the help wizard in place of a menu.
constexpr UINT ID_HELP_WIZARD_BUTTON = 5825;
// The button that opens the frame's window menu with the project windows.
constexpr UINT ID_WINDOW_MENU_BUTTON = 5822;
// Shows the help wizard panel below that button.
constexpr UINT ID_SHOW_HELP_WIZARD = 34231;

// The menu of a menu button (5819 to 5827), 0 for none.
UINT MenuOfButton(UINT button, bool discMakerVisible);

// A text shown in a menu: its first "&" doubled unless it ends the text or
// is doubled already.
std::string EscapeFirstAmpersand(const char* text);

// One of the online album's partner accounts: the partner's name and the
// text its menu entry shows.
struct PartnerAccount {
    std::string name;
    std::string entryText;
};
// The partner accounts the album component lists, when the installation
// asks for them ([WEB] ShowImpersonatedKEBEntries); none without a
// component or when it lists none.
std::vector<PartnerAccount> LoadPartnerAccounts();

// The partner entries of the online album: with more than one partner a
// separator, then up to 16 entries from ID_FIRST_PARTNER, the chosen one
// (by name, any case) checked.
constexpr UINT ID_FIRST_PARTNER = 34528;
constexpr int kMaxPartnerEntries = 16;
void AppendPartnerEntries(HMENU menu, const std::vector<PartnerAccount>& partners, const std::string& chosen);
// The album component's online entries after a separator, from
// ID_FIRST_ONLINE_ENTRY on (at most 21).
void AppendOnlineEntries(HMENU menu, const std::vector<OnlineMenuEntry>& entries);

// The program ini's choice of partner, section "keb".
std::string GetChosenPartner();
void SetChosenPartner(const char* name);

// Deletes the online entries that no service or installation setting
// stands behind, and the separators left at the end.
void PruneOnlineMenu(HMENU menu);

// The menu's place at a button: the rectangle clamped to the virtual screen,
// opened below it, at its left or (right-aligned) its right.
struct PopupPlace {
    int x;
    int y;
    UINT flags;
};
PopupPlace PlacePopupMenu(const RECT& button, const RECT& screen, bool rightAligned);
