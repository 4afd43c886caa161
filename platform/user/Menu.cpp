/*
 * Keeps menus, their items and accelerator tables in one process-wide table under a recursive
 * mutex, and runs the modal loops that let a user walk popups and a window's menu bar. The handle
 * functions look a menu up under the lock and edit it in place. Drawing, layout and tracking work
 * on copies from ItemsOf instead, so messages to the owner window go out with the lock free and
 * its handlers may change menus. TrackPopupMenu and TrackMenuBar each put a Tracker on their
 * stack, publish it in t_tracker, and hand it to RunMenuLoop, which feeds keys, characters and
 * mouse messages to the handlers until something is picked or cancelled.
 */
#include "platform/user/Menu.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Controls.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/UserInternal.h"
#include "platform/user/Window.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// One entry of a menu. The type bits say how it is shown and the state bits say whether it is
// checked, greyed, lit or the default. An entry with a subMenu is never found by its id, only by
// position.
struct MenuItem {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU subMenu = nullptr;
    // May hold a tab: PaintLevel draws what follows it at the right edge as the shortcut.
    std::string text;
    // The application's own value, handed back in owner-draw messages; for a bitmap item it is the
    // picture handle that PaintMenuBar passes on.
    ULONG_PTR data = 0;
};

// Items live by value in the vector, so a MenuItem pointer is good only until the next insert or
// erase in the same menu.
struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
    MENUINFO info{};
};

// Menus and accelerator tables by handle. Handles count up and are never
// given out twice.
struct MenuTable {
    // Recursive because locked functions call each other: GetMenu calls IsWindow and FindMenu
    // inside the lock, SetMenuInfo and GetMenuDefaultItem call themselves, and
    // CreateLoadedAcceleratorTable calls CreateAcceleratorTable.
    std::recursive_mutex mutex;
    // Each menu is held through a pointer, so a Menu* stays good while other menus are added or
    // removed.
    std::map<uintptr_t, std::unique_ptr<Menu>> menus;
    std::map<uintptr_t, std::vector<ACCEL>> accelerators;
    std::set<uintptr_t> loadedAccelerators; // from the resources: kept for the rest of the run
    // Which menu a window shows as its bar. Entries may outlive their window or menu; GetMenu
    // drops such an entry when it meets one.
    std::map<HWND, HMENU> windowMenus;
    // Menus and accelerator tables draw from this one counter, so a handle of one kind never
    // equals a handle of the other.
    uintptr_t next = 0x10000;
};

// Created on first use and never deleted, so the table can still be reached by code that runs
// while static objects are being destroyed.
MenuTable& Table()
{
    static auto* table = new MenuTable;
    return *table;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// Call with the table lock held, and use the result only while it is held: another thread could
// otherwise destroy the menu in between. Null for an unknown or already destroyed handle.
Menu* FindMenu(HMENU handle)
{
    auto& menus = Table().menus;
    auto it = menus.find(reinterpret_cast<uintptr_t>(handle));
    return it == menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup)
{
    Guard guard(Table().mutex);
    uintptr_t key = Table().next++;
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    menu->info.cbSize = sizeof(MENUINFO);
    Table().menus[key] = std::move(menu);
    return reinterpret_cast<HMENU>(key);
}

// The item an MF_BYCOMMAND / MF_BYPOSITION argument names; by command the
// submenus are searched too. *owner receives the menu that holds it.
MenuItem* FindItem(HMENU handle, UINT item, UINT flags, Menu** owner = nullptr, int* index = nullptr)
{
    Menu* menu = FindMenu(handle);
    if (!menu)
        return nullptr;
    // A position counts only in the menu itself, never in submenus. An index equal to the item
    // count is already out of range.
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size())
            return nullptr;
        if (owner)
            *owner = menu;
        if (index)
            *index = static_cast<int>(item);
        return &menu->items[item];
    }
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& it = menu->items[i];
        // An entry that opens a submenu is skipped even when its id matches. The search is depth
        // first, so with duplicate ids the first one in reading order wins, including one inside
        // an earlier submenu.
        if (!it.subMenu && it.id == item) {
            if (owner)
                *owner = menu;
            if (index)
                *index = static_cast<int>(i);
            return &it;
        }
        if (it.subMenu)
            if (MenuItem* found = FindItem(it.subMenu, item, flags, owner, index))
                return found;
    }
    return nullptr;
}

// Splits the single flags word of the older menu calls into type and state bits. MF_POPUP decides
// whether the number is a submenu handle or a command id, so only one of the two fields is filled.
MenuItem ItemFromFlags(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItem item;
    item.type = flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK | MF_BITMAP | MF_RIGHTJUSTIFY);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (flags & MF_POPUP)
        item.subMenu = reinterpret_cast<HMENU>(idOrPopup);
    else
        item.id = static_cast<UINT>(idOrPopup);
    // For these two kinds the text argument is not a string, so it is kept as a raw value and must
    // not be copied as text.
    if (flags & (MF_OWNERDRAW | MF_BITMAP)) // the item's data, or its picture
        item.data = reinterpret_cast<ULONG_PTR>(text);
    else if (text && !(flags & (MF_SEPARATOR | MF_BITMAP)))
        item.text = text;
    return item;
}

// Destroys a menu and the submenus under it. The caller holds the lock. Windows that use the menu
// as their bar are not touched here.
void DestroyMenuLocked(HMENU handle)
{
    auto& menus = Table().menus;
    auto it = menus.find(reinterpret_cast<uintptr_t>(handle));
    if (it == menus.end())
        return;
    // The menu leaves the map before its submenus are visited, so a handle that is met again on
    // the way down is no longer found and the recursion ends there. The local pointer keeps the
    // items alive for the loop.
    std::unique_ptr<Menu> menu = std::move(it->second);
    menus.erase(it);
    for (const MenuItem& item : menu->items)
        if (item.subMenu)
            DestroyMenuLocked(item.subMenu);
}

// The id an owner-drawn item is measured and drawn under: a sub-menu
// entry's is its sub-menu's handle.
UINT OwnerDrawId(const MenuItem& item)
{
    // The handle is cut to the width of UINT. Handles count up from 0x10000, so nothing is lost
    // while the counter fits in 32 bits.
    return item.subMenu ? static_cast<UINT>(reinterpret_cast<uintptr_t>(item.subMenu)) : item.id;
}

// Decides what can be lit by keys, opened or picked. With the Win32 value of MFS_GRAYED, which
// covers both the greyed and the disabled bit, an item that is only disabled is refused too.
bool IsSelectable(const MenuItem& item) { return !(item.type & MFT_SEPARATOR) && !(item.state & MFS_GRAYED); }

char Mnemonic(const std::string& text) { return MnemonicOf(text.c_str()); }

// ---- the popup loop ----------------------------------------------------------------------------

constexpr int kTextItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kCheckColumn = 22;
constexpr int kArrowColumn = 18;
constexpr int kPopupBorder = 2;

// One open popup window. hilite is an index into the menu's items, or -1 when nothing is lit.
struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;
    int hilite = -1;
    // Filled once by LayOut when the popup opens and used for both painting and hit testing. It is
    // not recomputed if the menu changes while open, so users of it check sizes against the
    // current items.
    std::vector<RECT> rects; // item rectangles, client coordinates
};

// The state of one menu session. It lives on the stack of TrackPopupMenu or TrackMenuBar and is
// reached through t_tracker from window procedures and EndMenu.
struct Tracker {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    // The TPM_ flags given to TrackPopupMenu. Bar tracking leaves them 0, so its popups open left
    // and top aligned and the owner gets all notifications.
    UINT flags = 0;
    // The chain of open popups: the front is the first one opened, the back the deepest. Keys act
    // on the back. Adding a level may move the others, so a Level reference must not be used after
    // OpenLevel.
    std::vector<Level> levels;
    bool done = false;
    // The chosen command id. 0 means nothing was picked, so an item whose id is 0 closes the menu
    // without sending a command.
    UINT picked = 0;
    bool bar = false;           // the owner's menu bar is tracked, `menu` is its menu
    int barItem = -1;           // the lit bar item
    std::vector<RECT> barRects; // its items, screen coordinates
    RECT barArea{};             // the whole bar, screen coordinates
};

// Non-null exactly while this thread is tracking a menu; it also serves as the check that stops a
// second menu from starting inside the first.
thread_local Tracker* t_tracker = nullptr;

// Returns a copy, so the caller can send messages to the owner without the lock and without its
// items changing underneath. An unknown handle gives an empty list, which callers treat like an
// empty menu.
std::vector<MenuItem> ItemsOf(HMENU handle)
{
    Guard guard(Table().mutex);
    Menu* menu = FindMenu(handle);
    return menu ? menu->items : std::vector<MenuItem>{};
}

// The pointer is good only until a level is added, or this one closed.
Level* LevelOfWindow(Tracker& t, HWND hwnd)
{
    for (Level& level : t.levels)
        if (level.window == hwnd)
            return &level;
    return nullptr;
}

void DrawSubMenuArrow(HDC dc, const MenuItem& item, const RECT& r)
{
    if (!item.subMenu)
        return;
    RECT arrow{r.right - kArrowColumn, r.top, r.right - 4, r.bottom};
    DrawText(dc, ">", -1, &arrow, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Translates menu state bits into the ODS_ bits an owner expects in WM_DRAWITEM. The lit state
// comes from the tracker, not from the item.
UINT DrawState(const MenuItem& item, bool hilite)
{
    return (hilite ? ODS_SELECTED : 0) | ((item.state & MF_GRAYED) ? ODS_GRAYED : 0) |
           ((item.state & MF_DISABLED) ? ODS_DISABLED : 0) | ((item.state & MF_CHECKED) ? ODS_CHECKED : 0);
}

// An owner-drawn item is drawn by the owner (true); for others the
// background is lit when it should be and the text colour chosen.
bool OwnerDrawnOrLit(HWND owner, HMENU menu, HDC dc, const MenuItem& item, const RECT& r, bool hilite)
{
    // Set before the owner is asked to draw, so its handler starts with the right text colour.
    // Grey wins over lit.
    SetTextColor(dc, GetSysColor((item.state & MF_GRAYED) ? COLOR_GRAYTEXT
                                 : hilite                 ? COLOR_HIGHLIGHTTEXT
                                                          : COLOR_MENUTEXT));
    if (item.type & MFT_OWNERDRAW) {
        // For menus the structure's window field carries the menu handle.
        DRAWITEMSTRUCT dis{
            ODT_MENU, 0, OwnerDrawId(item), ODA_DRAWENTIRE, DrawState(item, hilite), reinterpret_cast<HWND>(menu),
            dc,       r, item.data};
        SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        return true;
    }
    if (hilite)
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    return false;
}

// Draws the whole popup from its stored rectangles. A window with no level in this thread's
// tracker gets only its background and frame.
void PaintLevel(HWND hwnd, HDC dc)
{
    Tracker* t = t_tracker;
    Level* level = t ? LevelOfWindow(*t, hwnd) : nullptr;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
    if (!level)
        return;
    std::vector<MenuItem> items = ItemsOf(level->menu);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // The owner may have added or removed items since the layout, so both lengths bound the loop.
    for (size_t i = 0; i < items.size() && i < level->rects.size(); ++i) {
        const MenuItem& item = items[i];
        RECT r = level->rects[i];
        bool hilite = level->hilite == static_cast<int>(i);
        // An owner-drawn separator is the owner's to draw.
        if ((item.type & MFT_SEPARATOR) && !(item.type & MFT_OWNERDRAW)) {
            // A line one pixel high across the middle of the row: for a separator from 22 to 30 it
            // covers y 26 to 27.
            RECT line{r.left + 2, (r.top + r.bottom) / 2, r.right - 2, (r.top + r.bottom) / 2 + 1};
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
            continue;
        }
        if (OwnerDrawnOrLit(t->owner, level->menu, dc, item, r, hilite)) {
            // The menu draws a submenu's arrow over the owner's drawing, in
            // the text colour the owner left in the context.
            DrawSubMenuArrow(dc, item, r);
            continue;
        }
        if (item.state & MF_CHECKED) {
            // A filled block stands for the check mark, inside the column left of the text. In a
            // row 20 high it is 7 wide and 6 high.
            RECT mark{r.left + 7, r.top + 7, r.left + 14, r.bottom - 7};
            FillRect(dc, &mark, GetSysColorBrush(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        }
        std::string label = item.text;
        std::string shortcut;
        // "Copy\tCtrl+C" becomes the label "Copy" and the shortcut "Ctrl+C". Both are drawn into
        // the same rectangle, one left and one right aligned.
        if (size_t tab = label.find('\t'); tab != std::string::npos) {
            shortcut = label.substr(tab + 1);
            label.resize(tab);
        }
        RECT text{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
        DrawText(dc, label.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (!shortcut.empty())
            DrawText(dc, shortcut.c_str(), -1, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        DrawSubMenuArrow(dc, item, r);
    }
    SelectObject(dc, oldFont);
}

// The window only paints. Mouse input is taken by RunMenuLoop before it is dispatched, so there is
// nothing here for clicks.
LRESULT PopupMenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintLevel(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Reports the background as done, since PaintLevel fills the whole client area; erasing first
    // would only flicker.
    case WM_ERASEBKGND: return 1;
    // A click on the popup must not take activation away from the owner.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void EnsurePopupClass()
{
    // Trackers are per thread but the window class is shared, so registration has to happen once
    // even when two threads open their first menu together.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = &PopupMenuProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kPopupMenuClass;
        RegisterClass(&wc);
    });
}

// Item rectangles: owner-drawn items are measured by the owner, text
// items by their text.
SIZE LayOut(Tracker& t, Level& level)
{
    // Fills level.rects and returns the window size. Rows of text, separator, text give y ranges 2
    // to 22, 22 to 30 and 30 to 50, and a height of 52. All rows share the widest width, at least
    // 80, so the window is at least 84 wide.
    std::vector<MenuItem> items = ItemsOf(level.menu);
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int width = 80;
    std::vector<int> heights;
    for (const MenuItem& item : items) {
        int w = 0, h = kTextItemHeight;
        // Tested before the separator case, as in PaintLevel, so that an owner-drawn separator
        // gets the height its owner gives.
        if (item.type & MFT_OWNERDRAW) {
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, OwnerDrawId(item), 0, 0, item.data};
            SendMessage(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            w = static_cast<int>(mis.itemWidth);
            h = static_cast<int>(mis.itemHeight);
        } else if (item.type & MFT_SEPARATOR) {
            h = kSeparatorHeight;
        } else {
            SIZE size{};
            GetTextExtentPoint32(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
            // Room for the check mark, the arrow and some air: text 50 wide needs 50 + 22 + 18 +
            // 16 = 106. An owner-drawn width is taken as the owner gave it.
            w = size.cx + kCheckColumn + kArrowColumn + 16;
        }
        width = std::max(width, w);
        heights.push_back(h);
    }
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    level.rects.clear();
    int y = kPopupBorder;
    for (int h : heights) {
        level.rects.push_back(RECT{kPopupBorder, y, kPopupBorder + width, y + h});
        y += h;
    }
    return SIZE{width + 2 * kPopupBorder, y + kPopupBorder};
}

// Tells the owner which item is now lit, so it can show help for it. Nothing is sent when no item
// is lit.
void NotifySelect(Tracker& t, const Level& level)
{
    if (level.hilite < 0)
        return;
    std::vector<MenuItem> items = ItemsOf(level.menu);
    if (level.hilite >= static_cast<int>(items.size()))
        return;
    const MenuItem& item = items[static_cast<size_t>(level.hilite)];
    UINT flags = item.state | item.type | (item.subMenu ? MF_POPUP : 0);
    // A command is reported by its id, an entry with a submenu by its index in the menu.
    WORD idOrIndex = static_cast<WORD>(item.subMenu ? static_cast<UINT>(level.hilite) : item.id);
    SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(idOrIndex, static_cast<WORD>(flags)),
                reinterpret_cast<LPARAM>(level.menu));
}

// Does nothing when the item is already lit, so mouse moves within one row cause neither repaints
// nor repeated WM_MENUSELECT messages.
void SetHilite(Tracker& t, Level& level, int index)
{
    if (level.hilite == index)
        return;
    level.hilite = index;
    InvalidateRect(level.window, nullptr, TRUE);
    if (!(t.flags & TPM_NONOTIFY))
        NotifySelect(t, level);
}

void OpenLevel(Tracker& t, HMENU menu, int x, int y, int parentIndex)
{
    // Sent before the items are read and measured, so an owner that fills or greys the menu in its
    // handler gets the changed menu shown. The index is raised to 0 when there is no parent item.
    if (!(t.flags & TPM_NONOTIFY))
        SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                    MAKELPARAM(static_cast<WORD>(std::max(parentIndex, 0)), 0));
    Level level;
    level.menu = menu;
    SIZE size = LayOut(t, level);
    // Alignment flags apply to the first popup only; submenus are placed by the caller's point.
    if (t.levels.empty()) {
        if (t.flags & TPM_RIGHTALIGN)
            x -= size.cx;
        else if (t.flags & TPM_CENTERALIGN)
            x -= size.cx / 2;
        if (t.flags & TPM_BOTTOMALIGN)
            y -= size.cy;
        else if (t.flags & TPM_VCENTERALIGN)
            y -= size.cy / 2;
    }
    // Keep the level on the screen.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // On a screen 800 wide, a popup 110 wide asked for at 750 moves to 690. A popup larger than
    // the screen gets the upper bound 0, which keeps the range valid for std::clamp and shows its
    // top left part.
    x = std::clamp(x, 0, std::max(0, sw - size.cx));
    y = std::clamp(y, 0, std::max(0, sh - size.cy));
    EnsurePopupClass();
    level.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupMenuClass, "", WS_POPUP, x, y, size.cx,
                                  size.cy, t.owner, nullptr, nullptr, nullptr);
    // Must come before the window is shown: UpdateWindow paints at once, and PaintLevel finds the
    // rectangles by looking the window up in this list.
    t.levels.push_back(level);
    ShowWindow(level.window, SW_SHOWNOACTIVATE);
    UpdateWindow(level.window);
}

// Closes the last level only, so callers that close several repeat it. The owner hears of it while
// the window still exists.
void CloseDeepest(Tracker& t)
{
    if (t.levels.empty())
        return;
    if (!(t.flags & TPM_NONOTIFY))
        SendMessage(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(t.levels.back().menu), 0);
    DestroyWindow(t.levels.back().window);
    t.levels.pop_back();
}

// Opens the hilited item's submenu beside its level.
bool OpenSubmenu(Tracker& t, bool hiliteFirst)
{
    // This reference is dead once OpenLevel has added a level, so the code after that call goes
    // through t.levels.back() again. item stays good because it points into the local copy.
    Level& level = t.levels.back();
    std::vector<MenuItem> items = ItemsOf(level.menu);
    if (level.hilite < 0 || level.hilite >= static_cast<int>(items.size()))
        return false;
    const MenuItem& item = items[static_cast<size_t>(level.hilite)];
    if (!item.subMenu || !IsSelectable(item))
        return false;
    RECT r = level.rects[static_cast<size_t>(level.hilite)];
    // Raised by the border, so that the submenu's first row, which starts 2 below its window's
    // top, lines up with the row that opened it.
    POINT at{r.right, r.top - kPopupBorder};
    ClientToScreen(level.window, &at);
    OpenLevel(t, item.subMenu, at.x, at.y, level.hilite);
    if (hiliteFirst) {
        std::vector<MenuItem> sub = ItemsOf(item.subMenu);
        for (size_t i = 0; i < sub.size(); ++i)
            if (IsSelectable(sub[i])) {
                SetHilite(t, t.levels.back(), static_cast<int>(i));
                break;
            }
    }
    return true;
}

// Records the command and ends the loop; the command itself is sent after the menu has closed.
// Separators and greyed items are ignored, and the menu stays open.
void Pick(Tracker& t, const MenuItem& item)
{
    if (!IsSelectable(item))
        return;
    t.picked = item.id;
    t.done = true;
}

void MoveHilite(Tracker& t, int step)
{
    Level& level = t.levels.back();
    std::vector<MenuItem> items = ItemsOf(level.menu);
    int n = static_cast<int>(items.size());
    if (n == 0)
        return;
    // With nothing lit, moving down starts before the first item and moving up after the last, so
    // the first step lands on item 0 or n - 1.
    int index = level.hilite < 0 ? (step > 0 ? -1 : n) : level.hilite;
    for (int tries = 0; tries < n; ++tries) {
        // Wraps at both ends. With 3 items, down from 2 gives 0, and up from 0 gives (-1 % 3 + 3)
        // % 3 = 2; adding n is needed because the remainder of a negative number is negative.
        index = ((index + step) % n + n) % n;
        if (IsSelectable(items[static_cast<size_t>(index)])) {
            SetHilite(t, level, index);
            return;
        }
    }
}

// What Enter and a mnemonic letter do in a popup: an entry with a submenu opens it with its first
// usable item lit, any other is picked.
void ActivateHilited(Tracker& t)
{
    Level& level = t.levels.back();
    std::vector<MenuItem> items = ItemsOf(level.menu);
    if (level.hilite < 0 || level.hilite >= static_cast<int>(items.size()))
        return;
    const MenuItem& item = items[static_cast<size_t>(level.hilite)];
    if (item.subMenu)
        OpenSubmenu(t, true);
    else
        Pick(t, item);
}

// ---- the menu bar -------------------------------------------------------------------------------

constexpr int kBarPadding = 8;

// The bar's item rectangles in the coordinates `bar` is given in: one row
// from the left, the items from the first right-justified one on at the
// bar's right end; what does not fit is cut off at the bar's end.
std::vector<RECT> BarLayout(HWND hwnd, HMENU menu, const RECT& bar)
{
    std::vector<MenuItem> items = ItemsOf(menu);
    std::vector<RECT> rects;
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int x = bar.left;
    for (const MenuItem& item : items) {
        int width = 0;
        // Tested before owner drawing, in the same order as PaintMenuBar, so that each item is
        // measured and drawn as the same kind.
        if (item.type & MFT_BITMAP) {
            width = bar.bottom - bar.top; // a square button
        } else if (item.type & MFT_OWNERDRAW) {
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, OwnerDrawId(item), 0, 0, item.data};
            SendMessage(hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            width = static_cast<int>(mis.itemWidth);
        } else {
            RECT text{};
            DrawText(dc, item.text.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
            width = text.right + 2 * kBarPadding;
        }
        rects.push_back(RECT{x, bar.top, x + width, bar.bottom});
        x += width;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    const auto right = std::find_if(items.begin(), items.end(),
                                    [](const MenuItem& i) { return (i.type & MFT_RIGHTJUSTIFY) != 0; });
    // The free room at the right. In a bar from 0 to 500 with two items 60 wide, the second
    // right-justified, the shift is 500 - 120 = 380 and that item lands at 440 to 500. With no
    // right-justified item the loop below does nothing; with no room the shift is 0.
    const int shift = std::max(0, static_cast<int>(bar.right) - x);
    for (auto r = rects.begin() + (right - items.begin()); r != rects.end(); ++r)
        OffsetRect(&*r, shift, 0);
    // An item at 480 to 540 in a bar ending at 500 becomes 480 to 500. One wholly beyond the end
    // becomes empty and cannot be hit, but keeps its place so indices still match the menu's
    // items.
    for (RECT& r : rects)
        r.left = std::min(r.left, bar.right), r.right = std::min(r.right, bar.right);
    return rects;
}

// A bar item standing for a caption button: a raised face with its glyph.
void PaintBarButton(HDC dc, const RECT& r, HBITMAP picture, bool hilite)
{
    // The glyph is chosen by comparing the handle with the predefined HBMMENU_ values; the handle
    // is never drawn as a bitmap. Any other value leaves a bare button face.
    RECT face = r;
    InflateRect(&face, -2, -2);
    FillRect(dc, &face, GetSysColorBrush(hilite ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    FrameRect(dc, &face, GetSysColorBrush(COLOR_BTNSHADOW));
    HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The glyph keeps a quarter of the face free on each side: a 20 wide item has a 16 wide face
    // and an inset of 4.
    const int inset = (face.right - face.left) / 4;
    const int l = face.left + inset, t = face.top + inset, rr = face.right - inset, b = face.bottom - inset;
    if (picture == HBMMENU_MBAR_CLOSE) {
        MoveToEx(dc, l, t, nullptr);
        LineTo(dc, rr, b);
        MoveToEx(dc, rr, t, nullptr);
        LineTo(dc, l, b);
    } else if (picture == HBMMENU_MBAR_RESTORE) {
        Rectangle(dc, l + 2, t, rr, b - 2);
        Rectangle(dc, l, t + 2, rr - 2, b);
    } else if (picture == HBMMENU_MBAR_MINIMIZE) {
        MoveToEx(dc, l, b - 1, nullptr);
        LineTo(dc, rr, b - 1);
    }
    // The old objects go back into the context first, because a pen that is still selected must
    // not be deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Sent rather than posted, so the frame is repainted before the call returns. A wParam of 1 asks
// for the whole frame.
void RedrawBar(const Tracker& t) { SendMessage(t.owner, WM_NCPAINT, 1, 0); }

void SetBarItem(Tracker& t, int index)
{
    if (t.barItem == index)
        return;
    // Stored before the redraw, because PaintMenuBar reads the lit item from the tracker.
    t.barItem = index;
    RedrawBar(t);
    std::vector<MenuItem> items = ItemsOf(t.menu);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    const MenuItem& item = items[static_cast<size_t>(index)];
    UINT flags = item.state | item.type | MF_HILITE | (item.subMenu ? MF_POPUP : 0);
    SendMessage(
        t.owner, WM_MENUSELECT,
        MAKEWPARAM(static_cast<WORD>(item.subMenu ? static_cast<UINT>(index) : item.id), static_cast<WORD>(flags)),
        reinterpret_cast<LPARAM>(t.menu));
}

// Opens the lit bar item's popup below it; a command on the bar itself is
// picked when `pickCommand`.
void OpenBarItem(Tracker& t, bool hiliteFirst, bool pickCommand)
{
    // Does nothing while a popup is open, so callers that change title close the levels first. An
    // entry that is not selectable stays lit without opening.
    std::vector<MenuItem> items = ItemsOf(t.menu);
    if (t.barItem < 0 || t.barItem >= static_cast<int>(items.size()) || !t.levels.empty())
        return;
    const MenuItem& item = items[static_cast<size_t>(t.barItem)];
    if (!item.subMenu) {
        if (pickCommand)
            Pick(t, item);
        return;
    }
    if (!IsSelectable(item))
        return;
    const RECT& r = t.barRects[static_cast<size_t>(t.barItem)];
    OpenLevel(t, item.subMenu, r.left, r.bottom, t.barItem);
    // The new level has nothing lit, so one step down lights its first selectable item.
    if (hiliteFirst)
        MoveHilite(t, 1);
}

// The neighbouring bar item (round the ends), opened when a popup was open.
void MoveBarItem(Tracker& t, int step)
{
    int n = static_cast<int>(t.barRects.size());
    if (n == 0)
        return;
    // Remembered before the popups close, since an open menu stays open as the user moves along
    // the bar. A neighbour that is a plain command is lit but not picked.
    bool wasOpen = !t.levels.empty();
    while (!t.levels.empty())
        CloseDeepest(t);
    SetBarItem(t, ((t.barItem + step) % n + n) % n);
    if (wasOpen)
        OpenBarItem(t, true, false);
}

int BarItemAt(const Tracker& t, POINT screen)
{
    for (size_t i = 0; i < t.barRects.size(); ++i)
        if (PtInRect(&t.barRects[i], screen))
            return static_cast<int>(i);
    return -1;
}

// False for a key the menu has no use for (a letter, which then becomes
// a character that can choose an item).
bool HandleKey(Tracker& t, UINT vk)
{
    switch (vk) {
    case VK_DOWN:
    case VK_UP:
        if (!t.levels.empty())
            MoveHilite(t, vk == VK_DOWN ? 1 : -1);
        else
            OpenBarItem(t, true, false);
        break;
    case VK_RIGHT:
        // A submenu of the lit item comes first; only when there is none to open does the key move
        // along the bar. In a menu without a bar it then does nothing.
        if ((t.levels.empty() || !OpenSubmenu(t, true)) && t.bar)
            MoveBarItem(t, 1);
        break;
    case VK_LEFT:
        // From a submenu this goes back one level. In the first popup it moves to the previous bar
        // item, and without a bar the popup stays open.
        if (t.levels.size() > 1)
            CloseDeepest(t);
        else if (t.bar)
            MoveBarItem(t, -1);
        break;
    case VK_ESCAPE:
        // A popup of the bar closes back to its lit bar item.
        if (t.levels.empty()) {
            t.done = true;
        } else {
            CloseDeepest(t);
            t.done = t.levels.empty() && !t.bar;
        }
        break;
    case VK_RETURN:
        if (t.levels.empty())
            OpenBarItem(t, true, true);
        else
            ActivateHilited(t);
        break;
    case VK_MENU:
    case VK_F10:
        t.done = t.bar; // the key that entered the bar leaves it
        break;
    default: return false;
    }
    return true;
}

// WM_MENUCHAR answers: pick the item.
constexpr WORD kMenuCharExecute = 2;

void HandleChar(Tracker& t, UINT ch)
{
    // Lower-cased, so the letter matches with or without Shift. If two selectable items share a
    // letter, the first is taken each time.
    char wanted = static_cast<char>(std::tolower(static_cast<int>(ch & 0xFF)));
    // While only the bar is lit the letter chooses among the bar's items, otherwise among those of
    // the deepest popup.
    std::vector<MenuItem> items = ItemsOf(t.levels.empty() ? t.menu : t.levels.back().menu);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!IsSelectable(items[i]) || Mnemonic(items[i].text) != wanted)
            continue;
        if (t.levels.empty()) {
            SetBarItem(t, static_cast<int>(i));
            OpenBarItem(t, true, true);
        } else {
            SetHilite(t, t.levels.back(), static_cast<int>(i));
            ActivateHilited(t);
        }
        return;
    }
    // Owner-drawn items keep their texts to the owner: it is asked which
    // item the letter picks (MNC_EXECUTE in the high word of its answer).
    if (t.levels.empty())
        return;
    Level& level = t.levels.back();
    const LRESULT answer = SendMessage(t.owner, WM_MENUCHAR, MAKEWPARAM(static_cast<WORD>(ch & 0xFFFF), MF_POPUP),
                                       reinterpret_cast<LPARAM>(level.menu));
    const int position = LOWORD(static_cast<DWORD>(answer));
    // The position comes from the owner's handler, so it is checked against the item count and the
    // item's state before use.
    if (HIWORD(static_cast<DWORD>(answer)) == kMenuCharExecute && position < static_cast<int>(items.size()) &&
        IsSelectable(items[static_cast<size_t>(position)])) {
        SetHilite(t, level, position);
        ActivateHilited(t);
    }
}

// The level and item under a screen point (-1 when none).
Level* HitTest(Tracker& t, POINT screen, int* index)
{
    *index = -1;
    // From the deepest level back, because a submenu opened later may lie over its parent and must
    // get the point first. A point on the border gives a level with index -1.
    for (auto it = t.levels.rbegin(); it != t.levels.rend(); ++it) {
        POINT p = screen;
        ScreenToClient(it->window, &p);
        RECT client;
        GetClientRect(it->window, &client);
        if (!PtInRect(&client, p))
            continue;
        for (size_t i = 0; i < it->rects.size(); ++i)
            if (PtInRect(&it->rects[i], p))
                *index = static_cast<int>(i);
        return &*it;
    }
    return nullptr;
}

// The pointer over the bar: moving onto another title while a popup is
// open opens that one instead; a press opens a title's popup, or closes the
// menu on the open one; a bar command is picked on release.
void HandleBarMouse(Tracker& t, int index, bool press, bool release)
{
    if (index < 0) {
        t.done = press;
        return;
    }
    // With no popup open, plain moves over the bar change nothing. A press on a command only
    // lights it, and the release then picks it.
    bool open = !t.levels.empty();
    if (press && open && index == t.barItem) {
        t.done = true;
        return;
    }
    if (index != t.barItem && (press || open)) {
        while (!t.levels.empty())
            CloseDeepest(t);
        SetBarItem(t, index);
        OpenBarItem(t, false, false);
    } else if (press && !open) {
        OpenBarItem(t, false, false);
    } else if (release) {
        std::vector<MenuItem> items = ItemsOf(t.menu);
        if (index < static_cast<int>(items.size()) && !items[static_cast<size_t>(index)].subMenu)
            Pick(t, items[static_cast<size_t>(index)]);
    }
}

void HandleMouse(Tracker& t, const MSG& msg)
{
    POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    // Non-client messages already carry screen coordinates; the others are relative to the window
    // that received them.
    if (msg.message < WM_NCMOUSEMOVE || msg.message > WM_NCMBUTTONDBLCLK)
        ClientToScreen(msg.hwnd, &screen);
    bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
                 msg.message == WM_NCRBUTTONDOWN;
    // The bar is tested before the popups, so a point on it goes to the bar even where a popup
    // overlaps it.
    if (t.bar && PtInRect(&t.barArea, screen)) {
        HandleBarMouse(t, BarItemAt(t, screen), press, msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP);
        return;
    }
    int index = -1;
    Level* level = HitTest(t, screen, &index);
    if (!level) {
        if (press)
            t.done = true; // a click outside every level closes the menu
        return;
    }
    // Moving into a level closes the levels opened below it.
    while (&t.levels.back() != level)
        CloseDeepest(t);
    if (index < 0)
        return;
    std::vector<MenuItem> items = ItemsOf(level->menu);
    const MenuItem& item = items[static_cast<size_t>(index)];
    // Moving onto a separator or a greyed item clears the light, while a press or release there
    // leaves it as it was.
    if (IsSelectable(item) || msg.message == WM_MOUSEMOVE)
        SetHilite(t, *level, IsSelectable(item) ? index : -1);
    if (item.subMenu && IsSelectable(item)) {
        OpenSubmenu(t, false);
        return;
    }
    // The right button picks only when the caller asked for it with TPM_RIGHTBUTTON; the left
    // button picks in every menu.
    bool release = msg.message == WM_LBUTTONUP || (msg.message == WM_RBUTTONUP && (t.flags & TPM_RIGHTBUTTON));
    if (release)
        Pick(t, item);
}

// Client and non-client mouse messages the menu handles itself. Wheel messages are left out and so
// reach their window through the normal dispatch.
bool IsMouseMessage(UINT m)
{
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST && m != WM_MOUSEWHEEL && m != WM_MOUSEHWHEEL) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// A shortcut (a key with Ctrl) pressed while only the bar is lit: the bar
// lets go and the key works as it does without a menu.
bool EndsTheLitBar(const Tracker& t, const MSG& msg)
{
    return t.bar && t.levels.empty() && msg.message == WM_KEYDOWN && msg.wParam != VK_CONTROL &&
           GetKeyState(VK_CONTROL) < 0;
}

// Until a pick, a cancel, or the last popup (without a bar) closes; then
// the popups close and the calling thread has no menu any more.
void RunMenuLoop(Tracker& t)
{
    MSG msg{};
    while (!t.done && (t.bar || !t.levels.empty())) {
        WaitMessage();
        // The message is only looked at, not removed, so after the break the application's own
        // loop receives the key, for example Ctrl+S.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && EndsTheLitBar(t, msg))
            break; // the key stays queued for the window
        BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The quit message was taken from the queue here, so it is posted again with its exit
            // code for the application's own loop to see.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            if (!HandleKey(t, static_cast<UINT>(msg.wParam)))
                TranslateMessage(&msg);
        } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR)
            HandleChar(t, static_cast<UINT>(msg.wParam));
        else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
            continue; // the menu has the keyboard
        else if (IsMouseMessage(msg.message))
            HandleMouse(t, msg);
        else
            DispatchMessage(&msg);
    }
    ReleaseCapture();
    while (!t.levels.empty())
        CloseDeepest(t);
    // Cleared only after the popups have closed. The Tracker itself still exists in the caller,
    // which reads the picked command from it.
    t_tracker = nullptr;
}

} // namespace

// ---- the menu bar in the window's frame ------------------------------------------------------------

namespace tev::user {

void PaintMenuBar(HWND hwnd, HDC dc, const RECT& bar)
{
    HMENU menu = GetMenu(hwnd);
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENUBAR));
    if (!menu)
        return;
    std::vector<MenuItem> items = ItemsOf(menu);
    std::vector<RECT> rects = BarLayout(hwnd, menu, bar);
    // The tracker counts only if it is tracking this very window's bar; a popup menu, or another
    // window's bar, lights nothing here.
    const Tracker* t = t_tracker && t_tracker->bar && t_tracker->owner == hwnd ? t_tracker : nullptr;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
        const MenuItem& item = items[i];
        const RECT& r = rects[i];
        bool hilite = (t && t->barItem == static_cast<int>(i)) || (item.state & MF_HILITE);
        if (item.type & MFT_BITMAP) {
            PaintBarButton(dc, r, reinterpret_cast<HBITMAP>(item.data), hilite);
            continue;
        }
        if (OwnerDrawnOrLit(hwnd, menu, dc, item, r, hilite))
            continue;
        RECT text = r;
        DrawText(dc, item.text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
}

// Returns the item under a screen point, or -1. The layout is computed from the bar's screen
// rectangle, so the point needs no conversion.
int MenuBarItemAt(HWND hwnd, POINT screen)
{
    RECT bar;
    if (!MenuBarScreenRect(hwnd, &bar) || !PtInRect(&bar, screen))
        return -1;
    std::vector<RECT> rects = BarLayout(hwnd, GetMenu(hwnd), bar);
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], screen))
            return static_cast<int>(i);
    return -1;
}

// Finds the bar item a letter selects, or -1. A window without a menu gives an empty item list and
// so -1.
int MenuBarMnemonicItem(HWND hwnd, UINT ch)
{
    std::vector<MenuItem> items = ItemsOf(GetMenu(hwnd));
    char wanted = static_cast<char>(std::tolower(static_cast<int>(ch & 0xFF)));
    for (size_t i = 0; i < items.size(); ++i)
        if (IsSelectable(items[i]) && Mnemonic(items[i].text) == wanted)
            return static_cast<int>(i);
    return -1;
}

// Runs the bar until a choice or a cancel. With item -1 the first title is lit and no popup opens.
// Started by key, the popup opens with its first item lit, or a command on the bar is picked at
// once; started by mouse, neither happens.
void TrackMenuBar(HWND hwnd, int item, bool byMouse)
{
    HMENU menu = GetMenu(hwnd);
    RECT bar;
    if (!menu || t_tracker || !MenuBarScreenRect(hwnd, &bar) || GetMenuItemCount(menu) <= 0)
        return;
    Tracker tracker;
    tracker.menu = menu;
    tracker.owner = hwnd;
    tracker.bar = true;
    tracker.barArea = bar;
    tracker.barRects = BarLayout(hwnd, menu, bar);
    // Set before the first message goes out, so a handler that tries to start another menu on this
    // thread is turned away.
    t_tracker = &tracker;
    SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    // Brings mouse messages to this window even when the pointer leaves it, which is how a click
    // elsewhere closes the menu.
    SetCapture(hwnd);
    SetBarItem(tracker, std::max(item, 0));
    if (item >= 0)
        OpenBarItem(tracker, !byMouse, !byMouse);
    RunMenuLoop(tracker);
    // The tracker is no longer published at this point, so this repaint shows the bar with no item
    // lit by it.
    RedrawBar(tracker);
    SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(hwnd, WM_EXITMENULOOP, FALSE, 0);
    // Posted after the loop has been left, so the command's handler runs with no menu active and
    // may open one itself. The id is cut to 16 bits.
    if (tracker.picked)
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(tracker.picked), 0), 0);
}

} // namespace tev::user

// ---- menus and items ---------------------------------------------------------------------------

HMENU CreateMenu() { return NewMenu(false); }

HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu)
{
    Guard guard(Table().mutex);
    if (!FindMenu(menu)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DestroyMenuLocked(menu);
    // Windows that had this menu as their bar lose the entry now. One that pointed at a destroyed
    // submenu is cleaned up later by GetMenu.
    for (auto it = Table().windowMenus.begin(); it != Table().windowMenus.end();)
        it = it->second == menu ? Table().windowMenus.erase(it) : std::next(it);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    Guard guard(Table().mutex);
    return FindMenu(menu) != nullptr;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    // The largest UINT as a position is cut down to the item count by InsertItem, which puts the
    // item at the end.
    return InsertMenu(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, idOrPopup, text);
}

namespace {

BOOL InsertItem(HMENU handle, UINT position, bool byPosition, const MenuItem& item)
{
    Guard guard(Table().mutex);
    Menu* menu = FindMenu(handle);
    // A submenu handle must exist already; otherwise nothing is inserted and the last error is
    // set.
    if (!menu || (item.subMenu && !FindMenu(item.subMenu))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A search by command can end in a submenu, so the item goes into the menu that holds the
    // match, not always into the one named by the handle.
    Menu* owner = menu;
    size_t at = std::min<size_t>(position, menu->items.size());
    int index = -1;
    if (!byPosition) {
        // Before the item of that command; an unknown command appends.
        if (FindItem(handle, position, MF_BYCOMMAND, &owner, &index))
            at = static_cast<size_t>(index);
        else
            at = menu->items.size();
    }
    owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(at), item);
    return TRUE;
}

} // namespace

BOOL InsertMenu(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    return InsertItem(handle, position, (flags & MF_BYPOSITION) != 0, ItemFromFlags(flags, idOrPopup, text));
}

BOOL ModifyMenu(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    // Replaces the whole item, so a check mark or grey state is lost unless the flags name it
    // again. Passing the same submenu handle keeps that submenu; any other old submenu is
    // destroyed.
    Guard guard(Table().mutex);
    MenuItem* item = FindItem(handle, position, flags);
    if (!item)
        return FALSE;
    HMENU oldSub = item->subMenu;
    *item = ItemFromFlags(flags, idOrPopup, text);
    if (oldSub && oldSub != item->subMenu)
        DestroyMenuLocked(oldSub);
    return TRUE;
}

namespace {

BOOL RemoveItem(HMENU handle, UINT position, UINT flags, bool destroySubmenu)
{
    Guard guard(Table().mutex);
    Menu* owner = nullptr;
    int index = -1;
    MenuItem* item = FindItem(handle, position, flags, &owner, &index);
    if (!item)
        return FALSE;
    // Read before the erase, which makes the item pointer invalid.
    HMENU sub = item->subMenu;
    owner->items.erase(owner->items.begin() + index);
    if (sub && destroySubmenu)
        DestroyMenuLocked(sub);
    return TRUE;
}

} // namespace

// Takes the entry out but leaves its submenu alive, so that handle can be put into another menu or
// destroyed by the caller.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return RemoveItem(menu, position, flags, false); }

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return RemoveItem(menu, position, flags, true); }

BOOL InsertMenuItem(HMENU handle, UINT position, BOOL byPosition, const MENUITEMINFO* info)
{
    if (!info)
        return FALSE;
    MenuItem item;
    // Fields whose mask bit is absent keep the defaults of MenuItem. The type is filled in first,
    // because the text step below depends on it.
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        item.type = info->fType;
    if (info->fMask & MIIM_STATE)
        item.state = info->fState;
    if (info->fMask & MIIM_ID)
        item.id = info->wID;
    if (info->fMask & MIIM_SUBMENU)
        item.subMenu = info->hSubMenu;
    if (info->fMask & MIIM_DATA)
        item.data = info->dwItemData;
    if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && info->dwTypeData && !(item.type & (MFT_SEPARATOR | MFT_OWNERDRAW)))
        item.text = info->dwTypeData;
    return InsertItem(handle, position, byPosition != FALSE, item);
}

BOOL GetMenuItemInfo(HMENU handle, UINT position, BOOL byPosition, MENUITEMINFO* info)
{
    Guard guard(Table().mutex);
    MenuItem* item = info ? FindItem(handle, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
    if (!item)
        return FALSE;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        info->fType = item->type;
    if (info->fMask & MIIM_STATE)
        info->fState = item->state;
    if (info->fMask & MIIM_ID)
        info->wID = item->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = item->subMenu;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = item->data;
    if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        if (info->dwTypeData && info->cch > 0) {
            // cch is the buffer size on entry and the full text length on return. With "Open" and
            // cch 3 the buffer gets "Op" and cch becomes 4. A null buffer asks for the length
            // only.
            size_t n = std::min<size_t>(item->text.size(), info->cch - 1);
            item->text.copy(info->dwTypeData, n);
            info->dwTypeData[n] = '\0';
        }
        info->cch = static_cast<UINT>(item->text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfo(HMENU handle, UINT position, BOOL byPosition, const MENUITEMINFO* info)
{
    Guard guard(Table().mutex);
    MenuItem* item = info ? FindItem(handle, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
    if (!item)
        return FALSE;
    // Only the masked fields change. The type goes first, because the text is accepted or refused
    // by the item's new type.
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        item->type = info->fType;
    if (info->fMask & MIIM_STATE)
        item->state = info->fState;
    if (info->fMask & MIIM_ID)
        item->id = info->wID;
    if (info->fMask & MIIM_SUBMENU)
        item->subMenu = info->hSubMenu;
    if (info->fMask & MIIM_DATA)
        item->data = info->dwItemData;
    if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && !(item->type & (MFT_SEPARATOR | MFT_OWNERDRAW)))
        item->text = info->dwTypeData ? info->dwTypeData : "";
    return TRUE;
}

// Sets or clears the check mark as the flags say and returns the earlier mark, so 0 means it was
// unchecked and -1 that there is no such item.
DWORD CheckMenuItem(HMENU handle, UINT position, UINT flags)
{
    Guard guard(Table().mutex);
    MenuItem* item = FindItem(handle, position, flags);
    if (!item)
        return static_cast<DWORD>(-1);
    DWORD previous = item->state & MF_CHECKED;
    item->state = (item->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU handle, UINT position, UINT flags)
{
    Guard guard(Table().mutex);
    MenuItem* item = FindItem(handle, position, flags);
    if (!item)
        return -1;
    // Returned as the raw bits rather than as TRUE or FALSE, so 0 means the item was enabled
    // before. -1 means no item was found.
    BOOL previous = static_cast<BOOL>(item->state & (MF_GRAYED | MF_DISABLED));
    item->state = (item->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

BOOL CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags)
{
    Guard guard(Table().mutex);
    Menu* menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    bool found = false;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& item = menu->items[i];
        // With the range 10 to 12 and check 11, item 11 gets the mark and 10 and 12 lose theirs.
        // Items outside the range, entries with submenus and the contents of submenus are left
        // alone.
        UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : item.id;
        if (key < first || key > last || item.subMenu)
            continue;
        bool on = key == check;
        // The result tells whether the item to check was met; the others in the range are
        // unchecked either way.
        found |= on;
        item.state = on ? item.state | MF_CHECKED : item.state & ~MF_CHECKED;
        if (on)
            item.type |= MFT_RADIOCHECK;
    }
    return found ? TRUE : FALSE;
}

int GetMenuItemCount(HMENU handle)
{
    Guard guard(Table().mutex);
    Menu* menu = FindMenu(handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position)
{
    Guard guard(Table().mutex);
    MenuItem* item = position < 0 ? nullptr : FindItem(handle, static_cast<UINT>(position), MF_BYPOSITION);
    // An entry that opens a submenu has no command id to give and answers -1, just like a position
    // that does not exist.
    return !item || item->subMenu ? static_cast<UINT>(-1) : item->id;
}

HMENU GetSubMenu(HMENU handle, int position)
{
    Guard guard(Table().mutex);
    MenuItem* item = position < 0 ? nullptr : FindItem(handle, static_cast<UINT>(position), MF_BYPOSITION);
    return item ? item->subMenu : nullptr;
}

UINT GetMenuState(HMENU handle, UINT position, UINT flags)
{
    Guard guard(Table().mutex);
    MenuItem* item = FindItem(handle, position, flags);
    if (!item)
        return static_cast<UINT>(-1);
    UINT state = item->state | (item->type & ~MFT_RADIOCHECK);
    if (item->subMenu) {
        Menu* sub = FindMenu(item->subMenu);
        // For an entry with a submenu the low byte holds the flags and the bits above it the item
        // count. A checked entry with 3 items gives 0x008 | 0x010 | 0x300 = 0x318.
        state = (state & 0xFF) | MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
    }
    return state;
}

int GetMenuString(HMENU handle, UINT position, char* buffer, int size, UINT flags)
{
    Guard guard(Table().mutex);
    MenuItem* item = FindItem(handle, position, flags);
    if (!item)
        return 0;
    if (!buffer || size <= 0)
        return static_cast<int>(item->text.size());
    // Room is kept for the closing zero: "Open" into a buffer of 3 gives "Op" and returns 2.
    // Without a buffer the full length is returned instead.
    size_t n = std::min<size_t>(item->text.size(), static_cast<size_t>(size) - 1);
    item->text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

BOOL SetMenuDefaultItem(HMENU handle, UINT position, UINT byPosition)
{
    Guard guard(Table().mutex);
    Menu* menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    // The old default is cleared first, so this menu is left with no more than the one set below.
    // Position -1 stops after the clearing, which is how a default is removed.
    for (MenuItem& item : menu->items)
        item.state &= ~MF_DEFAULT;
    if (position == static_cast<UINT>(-1))
        return TRUE;
    MenuItem* item = FindItem(handle, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!item)
        return FALSE;
    item->state |= MF_DEFAULT;
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU handle, UINT byPosition, UINT flags)
{
    Guard guard(Table().mutex);
    Menu* menu = FindMenu(handle);
    if (!menu)
        return static_cast<UINT>(-1);
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (!(item.state & MF_DEFAULT))
            continue;
        // A greyed or disabled default ends the search with -1 unless the caller accepts it; no
        // later item is tried.
        if ((item.state & (MF_GRAYED | MF_DISABLED)) && !(flags & GMDI_USEDISABLED))
            return static_cast<UINT>(-1);
        // Goes down into the default entry's submenu and returns the default found there; if the
        // submenu has none, the entry itself is the answer.
        if (item.subMenu && (flags & GMDI_GOINTOPOPUPS)) {
            const UINT inner = GetMenuDefaultItem(item.subMenu, byPosition, flags);
            if (inner != static_cast<UINT>(-1))
                return inner;
        }
        return byPosition ? static_cast<UINT>(i) : item.id;
    }
    return static_cast<UINT>(-1);
}

BOOL HiliteMenuItem(HWND window, HMENU handle, UINT position, UINT flags)
{
    {
        Guard guard(Table().mutex);
        MenuItem* item = FindItem(handle, position, flags);
        if (!item)
            return FALSE;
        // This inner block ends the lock before the window is asked to redraw. PaintMenuBar lights
        // an item with this bit even when no menu is being tracked.
        item->state = (item->state & ~MF_HILITE) | (flags & MF_HILITE);
    }
    if (window)
        DrawMenuBar(window);
    return TRUE;
}

BOOL GetMenuInfo(HMENU handle, MENUINFO* info)
{
    Guard guard(Table().mutex);
    Menu* menu = FindMenu(handle);
    // The caller must set cbSize first; a structure of another size is refused before a field is
    // touched.
    if (!menu || !info || info->cbSize != sizeof(MENUINFO))
        return FALSE;
    const MENUINFO& m = menu->info;
    if (info->fMask & MIM_STYLE)
        info->dwStyle = m.dwStyle;
    if (info->fMask & MIM_MAXHEIGHT)
        info->cyMax = m.cyMax;
    if (info->fMask & MIM_BACKGROUND)
        info->hbrBack = m.hbrBack;
    if (info->fMask & MIM_HELPID)
        info->dwContextHelpID = m.dwContextHelpID;
    if (info->fMask & MIM_MENUDATA)
        info->dwMenuData = m.dwMenuData;
    return TRUE;
}

BOOL SetMenuInfo(HMENU handle, const MENUINFO* info)
{
    Guard guard(Table().mutex);
    Menu* menu = FindMenu(handle);
    if (!menu || !info || info->cbSize != sizeof(MENUINFO))
        return FALSE;
    MENUINFO& m = menu->info;
    if (info->fMask & MIM_STYLE)
        m.dwStyle = info->dwStyle;
    if (info->fMask & MIM_MAXHEIGHT)
        m.cyMax = info->cyMax;
    if (info->fMask & MIM_BACKGROUND)
        m.hbrBack = info->hbrBack;
    if (info->fMask & MIM_HELPID)
        m.dwContextHelpID = info->dwContextHelpID;
    if (info->fMask & MIM_MENUDATA)
        m.dwMenuData = info->dwMenuData;
    // The same structure is passed on with its mask, so the change goes down through all levels
    // below. A submenu that no longer exists is passed over.
    if (info->fMask & MIM_APPLYTOSUBMENUS) {
        for (const MenuItem& item : menu->items)
            if (item.subMenu)
                SetMenuInfo(item.subMenu, info);
    }
    return TRUE;
}

// ---- the window's menu -------------------------------------------------------------------------

BOOL SetMenu(HWND window, HMENU menu)
{
    // Child windows are refused, and so is a handle that is no menu. A null menu is allowed and
    // takes the bar away; the menu shown before is not destroyed.
    if (!IsWindow(window) || (GetWindowLong(window, GWL_STYLE) & WS_CHILD) || (menu && !IsMenu(menu)))
        return FALSE;
    {
        Guard guard(Table().mutex);
        if (menu)
            Table().windowMenus[window] = menu;
        else
            Table().windowMenus.erase(window);
    }
    // The bar takes room from the client area, or gives it back.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

HMENU GetMenu(HWND window)
{
    // Looks the entry up and checks both sides before handing it out, so callers get either a live
    // menu or null.
    Guard guard(Table().mutex);
    auto it = Table().windowMenus.find(window);
    if (it == Table().windowMenus.end())
        return nullptr;
    if (!IsWindow(window) || !FindMenu(it->second)) {
        Table().windowMenus.erase(it); // the window or the menu has gone
        return nullptr;
    }
    return it->second;
}

BOOL DrawMenuBar(HWND window)
{
    return IsWindow(window) && RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

BOOL GetMenuItemRect(HWND window, HMENU menu, UINT position, RECT* rect)
{
    RECT bar;
    if (!rect)
        return FALSE;
    std::vector<RECT> rects;
    // Rectangles come back in screen coordinates. For the window's own bar the layout is computed
    // afresh; for an open popup the stored client rectangles are moved by the window's origin.
    if (GetMenu(window) == menu && tev::user::MenuBarScreenRect(window, &bar)) {
        rects = BarLayout(window, menu, bar);
    } else if (Tracker* t = t_tracker) {
        for (const Level& level : t->levels)
            if (level.menu == menu) {
                POINT origin{0, 0};
                ClientToScreen(level.window, &origin);
                for (RECT r : level.rects) {
                    OffsetRect(&r, origin.x, origin.y);
                    rects.push_back(r);
                }
            }
    }
    if (position >= rects.size())
        return FALSE;
    *rect = rects[position];
    return TRUE;
}

// ---- popup menus --------------------------------------------------------------------------------

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    // Fails while this thread already tracks a menu, including when called from a handler that the
    // running menu has invoked.
    if (!IsMenu(menu) || !IsWindow(owner) || t_tracker)
        return FALSE;
    Tracker tracker;
    tracker.menu = menu;
    tracker.owner = owner;
    tracker.flags = flags;
    t_tracker = &tracker;
    if (!(flags & TPM_NONOTIFY)) {
        SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    }
    OpenLevel(tracker, menu, x, y, 0);
    // OpenLevel has added a level, so the front exists. The first popup keeps the capture for the
    // whole session, and HitTest works out which level the pointer is really over.
    SetCapture(tracker.levels.front().window);
    RunMenuLoop(tracker);
    if (!(flags & TPM_NONOTIFY)) {
        SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    // The caller gets the id itself, 0 when nothing was picked, and no WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(tracker.picked);
    if (tracker.picked)
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(tracker.picked), 0), 0);
    return TRUE;
}

// Ends the menu of the calling thread only. The loop sits in WaitMessage and looks at the flag
// only after a message, hence the empty one.
BOOL EndMenu()
{
    if (!t_tracker)
        return FALSE;
    t_tracker->done = true;
    PostMessage(nullptr, WM_NULL, 0, 0); // wake the loop
    return TRUE;
}

// The menu tracking began with, not the deepest open one; while a bar is tracked it is the bar's
// menu.
HMENU GetTrackedPopupMenu() { return t_tracker ? t_tracker->menu : nullptr; }

// Level 0 is the first popup. Null when nothing is tracked or that many popups are not open.
HWND GetTrackedPopupWindow(int level)
{
    if (!t_tracker || level < 0 || level >= static_cast<int>(t_tracker->levels.size()))
        return nullptr;
    return t_tracker->levels[static_cast<size_t>(level)].window;
}

// ---- accelerator tables ----------------------------------------------------------------------------

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    // An empty table cannot be made: no entries or a count below 1 sets the last error and gives
    // null.
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard guard(Table().mutex);
    uintptr_t key = Table().next++;
    Table().accelerators[key].assign(entries, entries + count);
    return reinterpret_cast<HACCEL>(key);
}

namespace tev::user {

// Same as CreateAcceleratorTable, but the handle is also marked so that DestroyAcceleratorTable
// refuses it.
HACCEL CreateLoadedAcceleratorTable(const ACCEL* entries, int count)
{
    Guard guard(Table().mutex);
    HACCEL table = CreateAcceleratorTable(entries, count);
    if (table)
        Table().loadedAccelerators.insert(reinterpret_cast<uintptr_t>(table));
    return table;
}

} // namespace tev::user

BOOL DestroyAcceleratorTable(HACCEL table)
{
    Guard guard(Table().mutex);
    // A loaded table stays usable after this call and the answer is FALSE, as it is for an unknown
    // handle.
    if (Table().loadedAccelerators.count(reinterpret_cast<uintptr_t>(table)))
        return FALSE;
    return Table().accelerators.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* target, int count)
{
    Guard guard(Table().mutex);
    auto it = Table().accelerators.find(reinterpret_cast<uintptr_t>(table));
    if (it == Table().accelerators.end())
        return 0;
    int n = static_cast<int>(it->second.size());
    // Without a target only the number of entries is returned, so a caller can size its buffer
    // first.
    if (!target)
        return n;
    n = std::min(n, count);
    std::copy_n(it->second.begin(), std::max(n, 0), target);
    return n;
}

int TranslateAccelerator(HWND window, HACCEL table, MSG* msg)
{
    if (!msg || !IsWindow(window))
        return FALSE;
    const UINT m = msg->message;
    const bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    const bool character = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyDown && !character)
        return FALSE;
    // Copied so the lock is free before WM_COMMAND is sent; its handler may destroy the table
    // while it runs.
    std::vector<ACCEL> entries;
    {
        Guard guard(Table().mutex);
        auto it = Table().accelerators.find(reinterpret_cast<uintptr_t>(table));
        if (it == Table().accelerators.end())
            return FALSE;
        entries = it->second;
    }
    auto down = [](UINT vk) { return (GetKeyState(static_cast<int>(vk)) & 0x8000) != 0; };
    // The system variants of the messages count as Alt held, even if the key state says otherwise.
    const bool alt = down(VK_MENU) || (m == WM_SYSKEYDOWN || m == WM_SYSCHAR);
    for (const ACCEL& a : entries) {
        const bool virtualKey = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries match only key-down messages and character entries only character
        // messages, so one key press does not fire an entry twice.
        if (virtualKey != keyDown || a.key != static_cast<WORD>(msg->wParam))
            continue;
        // Shift and Ctrl must match exactly for virtual keys: an entry for Ctrl+S does not fire on
        // Ctrl+Shift+S. For characters they are not tested, since they have already shaped the
        // character.
        if (virtualKey &&
            (((a.fVirt & FSHIFT) != 0) != down(VK_SHIFT) || ((a.fVirt & FCONTROL) != 0) != down(VK_CONTROL)))
            continue;
        if (((a.fVirt & FALT) != 0) != alt)
            continue;
        HMENU menu = GetMenu(window);
        UINT state = menu ? GetMenuState(menu, a.cmd, MF_BYCOMMAND) : static_cast<UINT>(-1);
        // The test for -1 comes first because that value has all bits set and would look disabled.
        // A command that is not in the menu is thus still sent. The high word 1 marks it as coming
        // from an accelerator.
        if (state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED)))
            SendMessage(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        // Also reached when the menu item is disabled: the key is used up without a command, so
        // the caller does not treat it as ordinary typing.
        return TRUE;
    }
    return FALSE;
}
