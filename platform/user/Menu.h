// Menus: menu objects with their items (text, separators, submenus,
// check and grey states, owner-drawn items), the window's menu, popup menus
// tracked in a modal loop of their own (TrackPopupMenu) with keyboard and
// mouse, and accelerator tables. Menu handles are table keys, never reused;
// any thread may use a menu. A top-level window's menu (SetMenu) is its
// menu bar, drawn in its frame below the caption: clicked, or entered with
// Alt (or F10) alone, or with Alt and an item's mnemonic; then the arrows
// walk the bar and its popups.
#pragma once

#include "platform/user/UserTypes.h"

struct HACCEL__ {
    int unused;
};
using HACCEL = HACCEL__*;

// ---- item flags (MF_*) and MENUITEMINFO values (MFT_*, MFS_*, MIIM_*) ----------------------
constexpr UINT MF_INSERT = 0x0;
constexpr UINT MF_CHANGE = 0x80;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_BITMAP = 0x4;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_MENUBARBREAK = 0x20;
constexpr UINT MF_MENUBREAK = 0x40;
constexpr UINT MF_UNHILITE = 0x0;
constexpr UINT MF_HILITE = 0x80;
constexpr UINT MF_OWNERDRAW = 0x100;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_MOUSESELECT = 0x8000;
constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_RADIOCHECK = 0x200;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_RIGHTJUSTIFY = MFT_RIGHTJUSTIFY; // it and the bar items after it stand at the bar's right end
// The pictures of MF_BITMAP bar items that stand for the caption buttons of
// a maximised MDI child: drawn by the menu bar as buttons.
inline const HBITMAP HBMMENU_MBAR_RESTORE = reinterpret_cast<HBITMAP>(2);
inline const HBITMAP HBMMENU_MBAR_MINIMIZE = reinterpret_cast<HBITMAP>(3);
inline const HBITMAP HBMMENU_MBAR_CLOSE = reinterpret_cast<HBITMAP>(5);
constexpr UINT MFS_GRAYED = 0x3;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_ENABLED = 0x0;
constexpr UINT MFS_UNCHECKED = 0x0;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;
constexpr UINT MIIM_STATE = 0x1;
constexpr UINT MIIM_ID = 0x2;
constexpr UINT MIIM_SUBMENU = 0x4;
constexpr UINT MIIM_CHECKMARKS = 0x8;
constexpr UINT MIIM_TYPE = 0x10;
constexpr UINT MIIM_DATA = 0x20;
constexpr UINT MIIM_STRING = 0x40;
constexpr UINT MIIM_BITMAP = 0x80;
constexpr UINT MIIM_FTYPE = 0x100;

struct MENUITEMINFO {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData; // the text (UTF-8); on reading, a buffer of cch bytes
    UINT cch;
    HBITMAP hbmpItem;
};
using MENUITEMINFOA = MENUITEMINFO;

// MENUINFO masks.
constexpr DWORD MIM_MAXHEIGHT = 0x1;
constexpr DWORD MIM_BACKGROUND = 0x2;
constexpr DWORD MIM_HELPID = 0x4;
constexpr DWORD MIM_MENUDATA = 0x8;
constexpr DWORD MIM_STYLE = 0x10;
constexpr DWORD MIM_APPLYTOSUBMENUS = 0x80000000;

// ---- menus and items -------------------------------------------------------------------------
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu); // with its submenus
BOOL IsMenu(HMENU menu);
// idOrPopup: the command id, or with MF_POPUP the submenu, which the menu
// owns from then on.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags); // a submenu survives
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags); // a submenu is destroyed
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info);
// Previous check state (MF_CHECKED or MF_UNCHECKED), or -1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Previous MF_GRAYED | MF_DISABLED bits, or -1.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
int GetMenuItemCount(HMENU menu);             // -1 for no menu
UINT GetMenuItemID(HMENU menu, int position); // -1 for a submenu or nothing
HMENU GetSubMenu(HMENU menu, int position);
// MF_* state and type bits; for a submenu the item count in the high byte.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
constexpr UINT GMDI_USEDISABLED = 0x1;
constexpr UINT GMDI_GOINTOPOPUPS = 0x2;
// The default item's id (or position), -1 when there is none. A disabled
// default counts only with GMDI_USEDISABLED; with GMDI_GOINTOPOPUPS a
// default submenu entry answers its own submenu's default when it has one.
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
BOOL HiliteMenuItem(HWND window, HMENU menu, UINT item, UINT flags);
BOOL GetMenuInfo(HMENU menu, MENUINFO* info);
BOOL SetMenuInfo(HMENU menu, const MENUINFO* info);

// ---- the window's menu -------------------------------------------------------------------------
BOOL SetMenu(HWND window, HMENU menu); // the window does not destroy it
HMENU GetMenu(HWND window);
BOOL DrawMenuBar(HWND window);
// An item's rectangle in screen coordinates: of the window's menu bar, or
// of a popup menu while it is open.
BOOL GetMenuItemRect(HWND window, HMENU menu, UINT position, RECT* rect);

// ---- popup menus -------------------------------------------------------------------------------
constexpr UINT TPM_LEFTBUTTON = 0x0;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_CENTERALIGN = 0x4;
constexpr UINT TPM_RIGHTALIGN = 0x8;
constexpr UINT TPM_TOPALIGN = 0x0;
constexpr UINT TPM_VCENTERALIGN = 0x10;
constexpr UINT TPM_BOTTOMALIGN = 0x20;
constexpr UINT TPM_NONOTIFY = 0x80;
constexpr UINT TPM_RETURNCMD = 0x100;
// The class of the popup windows.
inline const char* const kPopupMenuClass = "#32768";

// Shows the popup menu at the screen point and runs its modal loop on the
// calling thread until an item is picked, Escape closes the last level, or a
// click lands outside every level. The owner hears WM_ENTERMENULOOP,
// WM_INITMENUPOPUP before each level opens, WM_MEASUREITEM and WM_DRAWITEM
// (ODT_MENU, hwndItem = the menu) for owner-drawn items, WM_MENUSELECT as
// the highlight moves, and WM_EXITMENULOOP; then WM_COMMAND with the picked
// id is posted to it, or with TPM_RETURNCMD the id is the result (0 when
// nothing was picked). Keys: Up and Down move among enabled items, skipping
// separators and greyed items; Right and Enter open a submenu; Left and
// Escape close a level; Enter picks; a letter picks the item with that
// "&" mnemonic; a letter no text item has is asked of the owner with
// WM_MENUCHAR (MAKEWPARAM(letter, MF_POPUP), the level's menu), whose answer
// MAKELRESULT(position, 2) picks that item. A WM_QUIT ends the loop and is
// posted again.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL EndMenu();                        // ends the calling thread's popup loop without a pick
HMENU GetTrackedPopupMenu();           // the calling thread's tracked menu, null when none
HWND GetTrackedPopupWindow(int level); // the window of a level (0 = the first), null when not open

// ---- accelerator tables -----------------------------------------------------------------------
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to `count` entries; with a null target the entry count.
int CopyAcceleratorTable(HACCEL table, ACCEL* target, int count);
// A key message (WM_KEYDOWN/WM_SYSKEYDOWN for FVIRTKEY entries, WM_CHAR and
// WM_SYSCHAR for character entries) whose key and Shift/Ctrl/Alt state
// match an entry is sent to the window as WM_COMMAND MAKEWPARAM(cmd, 1)
// and the result is TRUE; a command greyed in the window's menu is not sent
// (the key is still taken).
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);
