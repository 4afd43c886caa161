// Moving the focus of a window with a remote control or the arrow keys:
// the window's navigable controls with their screen rectangles, each
// control's nearest neighbour in the four directions, and the moves along
// them, first inside edit fields, list boxes and tree lists, then to the
// next control that can take the focus. CRemoteControlDialog puts it on a
// skinned dialog, the recorder window or the scheduled-recordings list.
#pragma once

#include "editing/MaintenanceServices.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <vector>

// Kinds of a navigation item (bits 8 to 15) and its fixed bit.
constexpr uint32_t NAV_NEIGHBOURS_FIXED = 0x1; // the owner set the neighbours; they are not computed
constexpr uint32_t NAV_KIND_MASK = 0xFF00;
constexpr uint32_t NAV_PLAIN = 0x000;
constexpr uint32_t NAV_TREE_LIST = 0x100;
constexpr uint32_t NAV_CUSTOM = 0x200; // handled by the window's own operations
constexpr uint32_t NAV_EDIT = 0x300;
constexpr uint32_t NAV_LIST_BOX = 0x400;

// Commands of the remote control the navigation acts on (codes of the
// manager's key map).
constexpr int REMOTE_NAV_EXIT = 16;
constexpr int REMOTE_NAV_LEFT = 17;
constexpr int REMOTE_NAV_RIGHT = 18;
constexpr int REMOTE_NAV_UP = 19;
constexpr int REMOTE_NAV_DOWN = 20;
constexpr int REMOTE_NAV_ENTER = 29;
// The phases the manager delivers with a command: a press, then its release.
constexpr int REMOTE_NAV_PRESS = 0;
constexpr int REMOTE_NAV_RELEASE = -1;

// Sent by the shell to the active window in recorder mode while a popup
// menu opens and closes; posted to the owner of the control the remote
// control moved the focus to (wParam: its id).
constexpr UINT WM_REMOTE_MENU_OPENED = 2075;
constexpr UINT WM_REMOTE_MENU_CLOSED = 2076;
constexpr UINT WM_REMOTE_FOCUS_MOVED = 2077;
// The lParam of the Return key the navigation posts to the focused control for Enter.
constexpr LPARAM kRemoteReturnMark = 0x524D0001;

enum class NavDirection { Left = 0, Right = 1, Up = 2, Down = 3 };

struct NavTarget {
    int id = -1;
    uint32_t kind = NAV_PLAIN;
    HWND owner = nullptr;
};

// One navigable control.
struct RemoteNavItem {
    int id = -1;
    uint32_t kind = NAV_PLAIN;
    HWND owner = nullptr;    // the dialog or panel whose child the control is
    NavTarget neighbours[4]; // by NavDirection
    NavTarget alternate;     // tried instead when the control is hidden or disabled
    RECT rect{};             // screen coordinates when it was collected

    NavTarget& Neighbour(NavDirection direction) { return neighbours[int(direction)]; }
    const NavTarget& Neighbour(NavDirection direction) const { return neighbours[int(direction)]; }
};

// How a neighbour is chosen: 1 among controls overlapping the band across
// the direction, 2 among those lying more along the direction than across
// it, 3 the nearest centre. Mode 1 sets all four neighbours; 2 and 3 only
// those still unset.
void FindNeighbourControls(std::vector<RemoteNavItem>& items, size_t index, int mode);
// Modes 1, 2 and 3 in turn for every item whose neighbours are not fixed.
void LinkAllNeighbours(std::vector<RemoteNavItem>& items);

// Set once raw input or an application command reached a window.
bool WasRemoteInputSeen();
// Forgotten when the recorder starts: its use of the remote control is counted from there.
void ClearRemoteInputSeen();

// The navigation of one window. The window class supplies its window and
// its cancel; a derived window may take over commands, tree lists and
// custom items through the virtual operations.
class CRemoteControlNavigator : public CRemoteControlConsumer {
public:
    // The manager's entry: every registered window gets every command, and
    // HandleRemoteCommand is the one implementation for every base.
    void OnRemoteControlCommand(int command, int state) override { HandleRemoteCommand(command, state); }
    // state 0 a press, -1 its release; positive states (repeats) are ignored.
    void HandleRemoteCommand(int command, int state);

    // Nonzero: the window handled the command, the navigation does nothing more.
    virtual int PreRemoteCommand(int command, int state);
    // IDOK when enabled, else IDCANCEL, else the leftmost control.
    virtual void SetInitialRemoteFocus();
    // 0 when the window is not shown.
    virtual int CollectNavigableControls();
    // A control from which arrow moves start instead of the focused window.
    virtual CWnd* GetRemoteFocusOverride();
    virtual void EnterCustomControl();
    virtual bool CanEnterCustomControl();
    // A tree list with items may be entered.
    virtual bool CanEnterTreeList(CWnd* list);
    // Enter on a focused tree list.
    virtual void ActivateTreeList(CWnd* list);
    // Moves inside a tree list; nonzero keeps the focus in it.
    virtual int TreeListStepLeft(CWnd* list);
    virtual int TreeListStepRight(CWnd* list);
    virtual int TreeListStepDown(CWnd* list);
    virtual int TreeListStepUp(CWnd* list);
    // Entering a tree list moving down, up, left, right.
    virtual int EnterTreeListDown(CWnd* list);
    virtual int EnterTreeListUp(CWnd* list);
    virtual int EnterTreeListLeft(CWnd* list);
    virtual int EnterTreeListRight(CWnd* list);

    // Collects the table again (after the window's lists or panels changed)
    // and sets the initial focus.
    void RebuildRemoteNavigation();
    void MoveRemoteFocus(NavDirection direction);
    RemoteNavItem& AddNavItem(int id, const RECT& rect, HWND owner, uint32_t kind);
    const RemoteNavItem* FindNavItem(int id, HWND owner) const;
    CWnd* FindFocusedTreeList() const;
    void CollectSubDialogControls(CWnd* subDialog);
    const std::vector<RemoteNavItem>& NavItems() const { return m_NavItems; }
    // A window that clears m_bNavBuilt frees the old items first.
    void FreeNavItems() { m_NavItems.clear(); }

    // The table was collected and its neighbours linked.
    bool m_bNavBuilt = false;
    // Digit commands reach the window only while set.
    bool m_bAcceptDigits = false;
    // Embedded panels whose controls join the table, and tree lists
    // navigated as one item each; filled and emptied by the window.
    std::vector<CWnd*> m_RemoteSubDialogs;
    std::vector<CWnd*> m_RemoteTreeLists;
    // The control the remote focus last reached (also on Enter and a click).
    int m_nLastRemoteFocusId = 0;
    // A popup menu is open over the window (WM_REMOTE_MENU_OPENED, _CLOSED).
    bool m_bMenuOpen = false;

protected:
    CRemoteControlNavigator() = default;
    ~CRemoteControlNavigator() = default;

    // Collects the table and links the neighbours unless that was done;
    // false when the window is not shown.
    bool EnsureRemoteNavigation();

    virtual HWND NavigatedWindow() const = 0;
    virtual void CancelFromRemote() = 0;

    // Message handling shared by the window classes: true when the message
    // was taken, with its result.
    bool PreTranslateForRemote(const MSG* msg);
    bool HandleRemoteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // After the base handled the message.
    void AfterRemoteMessage(UINT message, WPARAM wParam);

private:
    bool IsInFront() const;
    void WalkTabOrder(HWND owner);
    bool IsTreeListWindow(HWND window) const;
    // The registered list with the item's id; typed: only a tree-list box or
    // a tree list.
    CWnd* TreeListOf(const RemoteNavItem& item, bool typed) const;
    bool MoveInsideControl(const RemoteNavItem& item, NavDirection direction);
    bool CanEnterControl(const RemoteNavItem& item);
    void EnterControl(const RemoteNavItem& item, NavDirection direction);
    void FocusTarget(HWND control, int id, HWND owner);

    std::vector<RemoteNavItem> m_NavItems;
    bool m_bInitialFocusPending = false;
};

// Helpers for the tree lists a window registers: the focus window of a
// list (its view's control for a tree-list box), its item count (-1
// unknown), the selected row (-1 none) and selecting a row with the row
// scrolled into view and the focus on the list.
HWND TreeListFocusWindow(CWnd* list);
int TreeListItemCount(CWnd* list);
int TreeListSelectedIndex(CWnd* list);
bool TreeListSelectRow(CWnd* list, int row);
