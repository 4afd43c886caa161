/*
 * Turns remote-control commands into focus moves over a table of a window's controls, each linked
 * to the neighbours found for it in four directions. Input messages go to the maintenance
 * services, and the resulting commands arrive in HandleRemoteCommand, which acts for the window in
 * front and builds the table on first need. A move starts at the focused control, first tries a
 * step inside it, then follows the links until a control can take the focus. The table keeps the
 * rectangles and owners found when it was collected, so it must be freed and built again when the
 * controls change.
 */
#include "shell/RemoteControlNavigation.h"
#include "shell/RemoteControlDialog.h"

#include "gui/composite/TreeListBase.h"
#include "gui/composite/TreeListListBox.h"
#include "gui/composite/TreeListView.h"
#include "gui/core/SafeWindow.h"

#include "platform/user/ControlSupport.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/Edit.h"
#include "platform/user/Input.h"
#include "platform/user/ListBox.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <cstdint>
#include <cstring>
#include <strings.h>

namespace {

// One flag for the whole process, shared by the navigators of all windows. Plain key presses do
// not set it; HandleRemoteMessage does, for raw input and application commands.
bool g_remoteInputSeen = false;

// The raw-input code the manager knows.
constexpr int kRawInputCode = 255;

// False for a null window or a failed class query. The comparison ignores case and needs the full
// name, so a control of a differently named class derived from Edit counts as plain.
bool HasClass(HWND window, const char* name)
{
    char found[32] = {};
    return window && GetClassName(window, found, int(sizeof found)) > 0 && strcasecmp(found, name) == 0;
}

uint32_t KindOfControl(HWND control)
{
    if (HasClass(control, "Edit"))
        return NAV_EDIT;
    if (HasClass(control, "ListBox"))
        return NAV_LIST_BOX;
    return NAV_PLAIN;
}

// 64-bit, so that the squared distances in FindNeighbourControls are computed in 64 bits as well.
struct Centre {
    int64_t x, y;
};

// The widening comes before the addition, because the sum of two large 32-bit edges could
// overflow. Edges 10 and 31 give 20, as the half is dropped.
Centre CentreOf(const RECT& r) { return {(int64_t(r.left) + r.right) / 2, (int64_t(r.top) + r.bottom) / 2}; }

bool IsHorizontal(NavDirection direction)
{
    return direction == NavDirection::Left || direction == NavDirection::Right;
}

// Strict comparison: a control whose centre is level with the start lies neither up nor down. Each
// computed link therefore makes real progress, and following one direction cannot circle.
bool LiesTowards(NavDirection direction, Centre from, Centre to)
{
    switch (direction) {
    case NavDirection::Left: return to.x < from.x;
    case NavDirection::Right: return to.x > from.x;
    case NavDirection::Up: return to.y < from.y;
    case NavDirection::Down: return to.y > from.y;
    }
    return false;
}

// Moving left or right compares the vertical extents, moving up or down the horizontal ones. Edges
// that merely touch do not overlap: rows 10 to 30 and 30 to 50 fail, 10 to 30 and 29 to 50 pass.
bool OverlapsAcross(NavDirection direction, const RECT& e, const RECT& p)
{
    return IsHorizontal(direction) ? p.top < e.bottom && e.top < p.bottom : p.left < e.right && e.left < p.right;
}

void Focus(HWND control) { SetFocus(control); }

// IsWindowVisible also looks at the parents, so a control on a hidden panel is not usable even if
// its own visible style is set.
bool IsUsable(HWND control) { return control && IsWindowVisible(control) && IsWindowEnabled(control); }

// Items store the owner's handle, and a panel may have been destroyed since the table was
// collected; IsWindow catches that before the lookup.
HWND ControlIn(HWND owner, int id) { return owner && IsWindow(owner) ? GetDlgItem(owner, id) : nullptr; }

// Both casts give null for a null list as well as for another type, so the helpers below need no
// null check of their own before using them.
CZQ_ZQTLCBaseListbox* AsListBox(CWnd* list) { return dynamic_cast<CZQ_ZQTLCBaseListbox*>(list); }
CZQTreeListBaseV1_16* AsTreeList(CWnd* list) { return dynamic_cast<CZQTreeListBaseV1_16*>(list); }

struct EditGeometry {
    DWORD start = 0, end = 0;
    int64_t lineLength = 0, lines = 0;
};

EditGeometry ReadEdit(HWND edit)
{
    EditGeometry g;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&g.start), reinterpret_cast<LPARAM>(&g.end));
    // Index 0 asks for the length of the line that holds the first character, so this is the first
    // line's length.
    g.lineLength = SendMessage(edit, EM_LINELENGTH, 0, 0);
    g.lines = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
    return g;
}

// Equal start and end leave a caret without a selection; the second message scrolls it into view.
void PlaceCaret(HWND edit, int64_t position)
{
    SendMessage(edit, EM_SETSEL, WPARAM(position), LPARAM(position));
    SendMessage(edit, EM_SCROLLCARET, 0, 0);
}

// The caret one step in the direction inside the edit; false at its edge.
bool MoveInsideEdit(HWND edit, NavDirection direction)
{
    const EditGeometry g = ReadEdit(edit);
    // For a single-line edit this is the text length: with 5 characters the caret may go right
    // from 4 to 5, and at 5 the move leaves the control.
    const int64_t last = g.lines * g.lineLength;
    int64_t to = -1;
    // With a selection, Left counts from its start and Right from its end: a selection from 2 to 5
    // gives 1 or 6, and PlaceCaret then drops the selection.
    switch (direction) {
    case NavDirection::Left:
        if (g.start >= 1)
            to = int64_t(g.start) - 1;
        break;
    case NavDirection::Right:
        if (int64_t(g.end) < last)
            to = int64_t(g.end) + 1;
        break;
    // Up and Down shift the caret by one line length. With length 10, position 14 goes up to 4,
    // while position 4 would give -6 and so leaves the edit.
    case NavDirection::Up:
        if (g.lines > 1 && int64_t(g.start) - g.lineLength >= 0)
            to = int64_t(g.start) - g.lineLength;
        break;
    case NavDirection::Down:
        if (g.lines > 1 && int64_t(g.start) + g.lineLength <= last)
            to = int64_t(g.start) + g.lineLength;
        break;
    }
    // No case set a target, so the caret is at the edge; false lets MoveRemoteFocus go on to the
    // neighbour.
    if (to < 0)
        return false;
    PlaceCaret(edit, to);
    return true;
}

// The list box's selection one item up or down within its range; down
// from no selection selects the first item.
bool MoveInsideListBox(HWND list, NavDirection direction)
{
    // A list box has no sideways step, so Left and Right go straight to the neighbour.
    if (IsHorizontal(direction))
        return false;
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    const LRESULT current = SendMessage(list, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives -1 without a selection, so Down then yields 0. In a list of 3, Down from
    // 2 yields 3 and is refused below, which lets the focus leave.
    const LRESULT to = direction == NavDirection::Up ? current - 1 : current + 1;
    if (to < 0 || to >= count || (direction == NavDirection::Up && current < 1))
        return false;
    SendMessage(list, LB_SETCURSEL, WPARAM(to), 0);
    Focus(list);
    return true;
}

} // namespace

bool WasRemoteInputSeen() { return g_remoteInputSeen; }

void ClearRemoteInputSeen() { g_remoteInputSeen = false; }

bool IsRemoteControlKey(UINT message, WPARAM key)
{
    return GetMaintenanceServices().TranslateRemoteControlInput(int(message), LPARAM(key)) != 0;
}

// For a tree-list box the keyboard focus belongs to the control inside its view. A box without a
// view or control, and any other list, falls back to the list's own window; a null list gives
// null.
HWND TreeListFocusWindow(CWnd* list)
{
    if (CZQ_ZQTLCBaseListbox* box = AsListBox(list))
        if (CZQ_ZQTLCView* view = box->GetView(); view && view->GetControl())
            return view->GetControl()->GetSafeHwnd();
    return list ? list->GetSafeHwnd() : nullptr;
}

// The -1 for a null or unrecognised list differs from the 0 of an empty one: CanEnterTreeList
// refuses both, but EnterTreeListUp tests for -1 alone.
int TreeListItemCount(CWnd* list)
{
    if (CZQ_ZQTLCBaseListbox* box = AsListBox(list))
        return box->GetCount();
    if (CZQTreeListBaseV1_16* tree = AsTreeList(list))
        return tree->GetCount();
    return -1;
}

// With several rows selected, the first one counts as the position.
int TreeListSelectedIndex(CWnd* list)
{
    CZQ_ZQTLCBaseListbox* box = AsListBox(list);
    if (!box)
        return -1;
    CZQ_ZQTLCViewItem* selected = box->GetFirstSelectedItem();
    return selected ? box->FindItemIndex(selected) : -1;
}

// False leaves the selection as it was: the list is no tree-list box, or it has no item at that
// row. The step methods pass that on as 0.
bool TreeListSelectRow(CWnd* list, int row)
{
    CZQ_ZQTLCBaseListbox* box = AsListBox(list);
    CZQ_ZQTLCViewItem* item = box ? box->GetItemAt(row) : nullptr;
    if (!item)
        return false;
    box->SelectItem(item, true, false);
    return true;
}

// Makes one pass over the table and keeps the best candidate for each direction. Links are stored
// as id, kind and owner rather than pointers, so they outlast a reallocation of the vector. The
// pointers in best are valid because items does not change size during the call.
void FindNeighbourControls(std::vector<RemoteNavItem>& items, size_t index, int mode)
{
    RemoteNavItem& e = items[index];
    const Centre ec = CentreOf(e.rect);
    struct Best {
        const RemoteNavItem* item = nullptr;
        int64_t d2 = 0, axis = 0;
    } best[4];
    bool open[4];
    for (int d = 0; d < 4; ++d) {
        // Decided before the pass, so that a link found by an earlier mode is not replaced by a
        // looser one. Mode 1 opens all four directions and clears what was there.
        open[d] = mode == 1 || e.neighbours[d].id == -1;
        if (mode == 1)
            e.neighbours[d] = NavTarget{};
    }
    for (size_t j = 0; j < items.size(); ++j) {
        if (j == index)
            continue;
        const RemoteNavItem& p = items[j];
        const Centre pc = CentreOf(p.rect);
        const int64_t dx2 = (pc.x - ec.x) * (pc.x - ec.x);
        const int64_t dy2 = (pc.y - ec.y) * (pc.y - ec.y);
        const int64_t d2 = dx2 + dy2;
        for (int d = 0; d < 4; ++d) {
            const auto direction = NavDirection(d);
            if (!open[d] || !LiesTowards(direction, ec, pc))
                continue;
            const int64_t axis = IsHorizontal(direction) ? dx2 : dy2;
            const int64_t across = IsHorizontal(direction) ? dy2 : dx2;
            Best& b = best[d];
            // Strictly less, so of two equally distant candidates the one earlier in the table
            // stays.
            const bool nearer = !b.item || d2 < b.d2;
            bool takes = false;
            if (mode == 1)
                takes = OverlapsAcross(direction, e.rect, p.rect) && (!b.item || axis <= b.axis) && nearer;
            else if (mode == 2)
                takes = across < axis && nearer;
            else
                takes = nearer;
            if (takes)
                b = {&p, d2, axis};
        }
    }
    // A direction without a candidate keeps id -1, which FindNavItem answers with null, and the
    // move ends there.
    for (int d = 0; d < 4; ++d)
        if (open[d] && best[d].item)
            e.neighbours[d] = {best[d].item->id, best[d].item->kind, best[d].item->owner};
}

// The looser modes run only while some direction is still empty. After mode 3 a direction stays
// empty if no other centre lies strictly on that side.
void LinkAllNeighbours(std::vector<RemoteNavItem>& items)
{
    auto anyUnset = [](const RemoteNavItem& e) {
        for (const NavTarget& n : e.neighbours)
            if (n.id == -1)
                return true;
        return false;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind & NAV_NEIGHBOURS_FIXED)
            continue;
        FindNeighbourControls(items, i, 1);
        for (int mode = 2; mode <= 3 && anyUnset(items[i]); ++mode)
            FindNeighbourControls(items, i, mode);
    }
}

// With these defaults a custom item is passed over, Left and Right go from a tree list to its
// neighbour, and Enter on a focused tree list does nothing. A window overrides what it needs.
int CRemoteControlNavigator::PreRemoteCommand(int, int) { return 0; }
CWnd* CRemoteControlNavigator::GetRemoteFocusOverride() { return nullptr; }
void CRemoteControlNavigator::EnterCustomControl() {}
bool CRemoteControlNavigator::CanEnterCustomControl() { return false; }
void CRemoteControlNavigator::ActivateTreeList(CWnd*) {}
int CRemoteControlNavigator::TreeListStepLeft(CWnd*) { return 0; }
int CRemoteControlNavigator::TreeListStepRight(CWnd*) { return 0; }

bool CRemoteControlNavigator::CanEnterTreeList(CWnd* list)
{
    if (AsListBox(list) || AsTreeList(list))
        return TreeListItemCount(list) > 0;
    return false;
}

// No selection counts as -1, so the first step selects row 0. On the last row it returns 0, and
// the focus moves on to the control below. Lists other than a tree-list box return 0 here and are
// left to an override.
int CRemoteControlNavigator::TreeListStepDown(CWnd* list)
{
    if (!AsListBox(list))
        return 0;
    const int next = TreeListSelectedIndex(list) + 1;
    return next < TreeListItemCount(list) && TreeListSelectRow(list, next) ? 1 : 0;
}

int CRemoteControlNavigator::TreeListStepUp(CWnd* list)
{
    if (!AsListBox(list))
        return 0;
    const int current = TreeListSelectedIndex(list);
    // Row 0 and no selection (-1) both return 0, so the focus leaves the list upwards.
    return current > 0 && TreeListSelectRow(list, current - 1) ? 1 : 0;
}

int CRemoteControlNavigator::EnterTreeListDown(CWnd* list)
{
    CZQ_ZQTLCBaseListbox* box = AsListBox(list);
    if (!box)
        return 0;
    // Without a view there is nothing to select, but the focus may still go in.
    if (box->GetView())
        TreeListSelectRow(list, 0);
    return 1;
}

// Coming from below, the last row is selected, so that further Up presses walk through the whole
// list.
int CRemoteControlNavigator::EnterTreeListUp(CWnd* list)
{
    if (!AsListBox(list))
        return 0;
    const int count = TreeListItemCount(list);
    if (count == -1)
        return 0;
    TreeListSelectRow(list, count - 1);
    return 1;
}

// Entering sideways starts at the first row, as from above.
int CRemoteControlNavigator::EnterTreeListLeft(CWnd* list) { return EnterTreeListDown(list); }
int CRemoteControlNavigator::EnterTreeListRight(CWnd* list) { return EnterTreeListDown(list); }

// The returned reference is good only until the next call, since push_back may move the items. Set
// neighbours or an alternate through it at once.
RemoteNavItem& CRemoteControlNavigator::AddNavItem(int id, const RECT& rect, HWND owner, uint32_t kind)
{
    RemoteNavItem item;
    item.id = id;
    item.kind = kind;
    item.owner = owner;
    item.rect = rect;
    // The control is its own alternate until the caller sets another; the second attempt in
    // MoveRemoteFocus then tests the same control again and the walk goes on.
    item.alternate = {id, NAV_PLAIN, owner};
    m_NavItems.push_back(item);
    return m_NavItems.back();
}

// An id found once is accepted whatever its owner. Only when the window and a panel, or two
// panels, use the same id does the owner decide, and without a match there the result is null.
const RemoteNavItem* CRemoteControlNavigator::FindNavItem(int id, HWND owner) const
{
    if (id == -1)
        return nullptr;
    const RemoteNavItem* only = nullptr;
    int count = 0;
    for (const RemoteNavItem& e : m_NavItems) {
        if (e.id != id)
            continue;
        ++count;
        only = &e;
    }
    if (count <= 1)
        return only;
    for (const RemoteNavItem& e : m_NavItems)
        if (e.id == id && e.owner == owner)
            return &e;
    return nullptr;
}

bool CRemoteControlNavigator::IsTreeListWindow(HWND window) const
{
    for (CWnd* list : m_RemoteTreeLists)
        if (list && list->GetSafeHwnd() == window)
            return true;
    return false;
}

void CRemoteControlNavigator::WalkTabOrder(HWND owner)
{
    // The walk may start anywhere in the tab order, as it goes round until the first control's id
    // comes up again.
    const HWND first = GetNextDlgTabItem(owner, GetTopWindow(owner), FALSE);
    if (!first)
        return;
    const int firstId = GetDlgCtrlID(first);
    HWND control = first;
    // The walk ends back at the first control; the bound keeps a broken
    // tab order from running on.
    for (int steps = 0; control && steps < 4096; ++steps) {
        // Id -1 is left out because in the links it stands for no neighbour. Tree lists are left
        // out because CollectNavigableControls adds them as items of their own kind.
        const int id = GetDlgCtrlID(control);
        // The tab order runs on into panels that hold controls of their own;
        // those join as the panel's when the panel is registered.
        if (id != -1 && GetParent(control) == owner && IsWindowVisible(control) && !IsTreeListWindow(control)) {
            RECT rect{};
            GetWindowRect(control, &rect);
            AddNavItem(id, rect, owner, KindOfControl(control));
        }
        control = GetNextDlgTabItem(owner, control, FALSE);
        if (control && GetDlgCtrlID(control) == firstId)
            break;
    }
}

void CRemoteControlNavigator::CollectSubDialogControls(CWnd* subDialog)
{
    if (subDialog && subDialog->GetSafeHwnd())
        WalkTabOrder(subDialog->GetSafeHwnd());
}

// Adds to the table without clearing it. If m_bNavBuilt were reset with the old items still there,
// every control would be listed twice.
int CRemoteControlNavigator::CollectNavigableControls()
{
    const HWND window = NavigatedWindow();
    if (!window || !IsWindowVisible(window))
        return 0;
    WalkTabOrder(window);
    for (CWnd* sub : m_RemoteSubDialogs)
        if (sub && sub->GetSafeHwnd() && IsWindowVisible(sub->GetSafeHwnd()))
            CollectSubDialogControls(sub);
    // Tree lists join whether shown or not; a tree-list box by its view's
    // window rectangle in screen coordinates (not its item area).
    for (CWnd* list : m_RemoteTreeLists) {
        if (!list || !list->GetSafeHwnd())
            continue;
        RECT rect{};
        CZQ_ZQTLCBaseListbox* box = AsListBox(list);
        if (!box || !box->GetView() || !box->GetView()->GetWindowRect(&rect))
            GetWindowRect(list->GetSafeHwnd(), &rect);
        // The navigated window is entered as owner even for a list on a panel; MoveRemoteFocus
        // looks the list up with the same owner, and the two must agree.
        AddNavItem(GetDlgCtrlID(list->GetSafeHwnd()), rect, window, NAV_TREE_LIST);
    }
    return 1;
}

bool CRemoteControlNavigator::EnsureRemoteNavigation()
{
    if (m_bNavBuilt)
        return true;
    if (!CollectNavigableControls())
        return false;
    LinkAllNeighbours(m_NavItems);
    // An empty table is not marked as built, so the next command collects again; a window whose
    // controls appear later still gets its navigation.
    m_bNavBuilt = !m_NavItems.empty();
    return true;
}

void CRemoteControlNavigator::RebuildRemoteNavigation()
{
    FreeNavItems();
    m_bNavBuilt = false;
    if (!EnsureRemoteNavigation())
        return;
    SetInitialRemoteFocus();
}

// Decides which of the registered windows acts on a command. The active window must be this one or
// a child somewhere below it.
bool CRemoteControlNavigator::IsInFront() const
{
    const HWND window = NavigatedWindow();
    if (!window || !IsWindow(window))
        return false;
    const HWND active = GetActiveWindow();
    if (active == window)
        return true;
    // An active popup, such as a dialog opened over this window, takes the commands for itself
    // even though its parent chain may lead here.
    if (!active || (GetWindowLong(active, GWL_STYLE) & WS_POPUP))
        return false;
    for (HWND up = GetParent(active); up; up = GetParent(up))
        if (up == window)
            return true;
    return false;
}

CWnd* CRemoteControlNavigator::FindFocusedTreeList() const
{
    const HWND focus = GetFocus();
    if (!focus)
        return nullptr;
    for (CWnd* list : m_RemoteTreeLists)
        if (list && (list->GetSafeHwnd() == focus || TreeListFocusWindow(list) == focus))
            return list;
    return nullptr;
}

void CRemoteControlNavigator::HandleRemoteCommand(int command, int state)
{
    if (!IsInFront() || state > 0)
        return;
    // A release gets as far as PreRemoteCommand and no further, so overrides must tell the two
    // phases apart by state.
    const bool press = state == REMOTE_NAV_PRESS;
    // Noted before anything can move the focus, so that the window can tell which control Enter
    // was pressed on.
    if (press && command == REMOTE_NAV_ENTER)
        m_nLastRemoteFocusId = GetDlgCtrlID(GetFocus());
    if (!EnsureRemoteNavigation())
        return;
    // Exit first closes an open menu; the window stays.
    if (press && command == REMOTE_NAV_EXIT && m_bMenuOpen && EndMenu()) {
        m_bMenuOpen = false;
        return;
    }
    // The order matters: PreRemoteCommand must run for a release too, so it is called before press
    // is tested.
    if (PreRemoteCommand(command, state) || !press)
        return;
    switch (command) {
    // Exit cancels the window, on every base alike (the skinned dialog may
    // be set to ignore that); a window that treats Exit otherwise, as the
    // recorder window does, takes it in PreRemoteCommand.
    case REMOTE_NAV_EXIT: CancelFromRemote(); break;
    case REMOTE_NAV_LEFT: MoveRemoteFocus(NavDirection::Left); break;
    case REMOTE_NAV_RIGHT: MoveRemoteFocus(NavDirection::Right); break;
    case REMOTE_NAV_UP: MoveRemoteFocus(NavDirection::Up); break;
    case REMOTE_NAV_DOWN: MoveRemoteFocus(NavDirection::Down); break;
    // A focused tree list is activated directly. Any other control gets a posted Return, which
    // passes through the message loop after this command, marked so that PreTranslateForRemote
    // lets it through.
    case REMOTE_NAV_ENTER:
        if (CWnd* list = FindFocusedTreeList())
            ActivateTreeList(list);
        else if (const HWND focus = GetFocus())
            PostMessage(focus, WM_KEYDOWN, VK_RETURN, kRemoteReturnMark);
        break;
    default: break;
    }
}

// Matches by id alone, and the first registered list with that id wins. Untyped lookup also finds
// lists of other classes, so that a window's own CanEnterTreeList can admit them.
CWnd* CRemoteControlNavigator::TreeListOf(const RemoteNavItem& item, bool typed) const
{
    for (CWnd* list : m_RemoteTreeLists)
        if (list && (!typed || AsListBox(list) || AsTreeList(list)) && list->GetSafeHwnd() &&
            GetDlgCtrlID(list->GetSafeHwnd()) == item.id)
            return list;
    return nullptr;
}

// The tree list's current row into view and the focus on the list.
static void ShowTreeListFocus(CWnd* list)
{
    // Scrolls before focusing. The row was selected by the step or entry just made, so it is read
    // back from the box.
    if (CZQ_ZQTLCBaseListbox* box = AsListBox(list))
        if (CZQ_ZQTLCView* view = box->GetView())
            view->EnsureItemVisible(box->GetFirstSelectedItem());
    if (const HWND focus = TreeListFocusWindow(list))
        Focus(focus);
}

bool CRemoteControlNavigator::MoveInsideControl(const RemoteNavItem& item, NavDirection direction)
{
    // The mask drops the fixed-neighbours bit: 0x301 becomes 0x300, an edit. Comparing the raw
    // kind would miss such items.
    const uint32_t kind = item.kind & NAV_KIND_MASK;
    if (kind == NAV_TREE_LIST) {
        CWnd* list = TreeListOf(item, true);
        if (!list)
            return false;
        int moved = 0;
        switch (direction) {
        case NavDirection::Left: moved = TreeListStepLeft(list); break;
        case NavDirection::Right: moved = TreeListStepRight(list); break;
        case NavDirection::Up: moved = TreeListStepUp(list); break;
        case NavDirection::Down: moved = TreeListStepDown(list); break;
        }
        if (moved)
            ShowTreeListFocus(list);
        // False at the list's edge sends the walk on to the neighbour.
        return moved != 0;
    }
    const HWND control = ControlIn(item.owner, item.id);
    if (!control)
        return false;
    if (kind == NAV_EDIT)
        return MoveInsideEdit(control, direction);
    if (kind == NAV_LIST_BOX)
        return MoveInsideListBox(control, direction);
    return false;
}

// Asked for items other than plain ones, which MoveRemoteFocus tests with IsUsable. False makes
// the walk step over the item.
bool CRemoteControlNavigator::CanEnterControl(const RemoteNavItem& item)
{
    switch (item.kind & NAV_KIND_MASK) {
    case NAV_TREE_LIST: {
        CWnd* list = TreeListOf(item, false);
        return list && CanEnterTreeList(list);
    }
    case NAV_CUSTOM: return CanEnterCustomControl();
    case NAV_EDIT: return ControlIn(item.owner, item.id) != nullptr;
    case NAV_LIST_BOX: {
        const HWND control = ControlIn(item.owner, item.id);
        // An empty list box is passed over, and so is a failed query, which gives -1.
        return control && SendMessage(control, LB_GETCOUNT, 0, 0) > 0;
    }
    default: return false;
    }
}

// Expects that CanEnterControl has just said yes for the item; the tree list or control is looked
// up again and used without another check. The direction decides at which end the control is
// entered.
void CRemoteControlNavigator::EnterControl(const RemoteNavItem& item, NavDirection direction)
{
    const uint32_t kind = item.kind & NAV_KIND_MASK;
    if (kind == NAV_TREE_LIST) {
        CWnd* list = TreeListOf(item, false);
        int entered = 0;
        switch (direction) {
        case NavDirection::Left: entered = EnterTreeListLeft(list); break;
        case NavDirection::Right: entered = EnterTreeListRight(list); break;
        case NavDirection::Up: entered = EnterTreeListUp(list); break;
        case NavDirection::Down: entered = EnterTreeListDown(list); break;
        }
        if (entered)
            ShowTreeListFocus(list);
        return;
    }
    if (kind == NAV_CUSTOM) {
        EnterCustomControl();
        return;
    }
    const HWND control = ControlIn(item.owner, item.id);
    if (kind == NAV_EDIT) {
        // The caret starts on the side the focus comes from. Moving left it lands at the end of
        // the first line, moving up into 3 lines of 10 characters at 30, otherwise at 0.
        const EditGeometry g = ReadEdit(control);
        int64_t caret = 0;
        if (direction == NavDirection::Left)
            caret = g.lineLength;
        else if (direction == NavDirection::Up && g.lines > 1)
            caret = g.lines * g.lineLength;
        PlaceCaret(control, caret);
        Focus(control);
        return;
    }
    if (kind == NAV_LIST_BOX) {
        const LRESULT count = SendMessage(control, LB_GETCOUNT, 0, 0);
        if (direction == NavDirection::Up && count < 0)
            return;
        // Moving up selects the last item, any other direction the first; an earlier selection is
        // replaced.
        SendMessage(control, LB_SETCURSEL, direction == NavDirection::Up ? WPARAM(count - 1) : 0, 0);
        Focus(control);
    }
}

// Used for plain controls and their alternates. The notice is posted, so the owner handles it
// after the move has finished.
void CRemoteControlNavigator::FocusTarget(HWND control, int id, HWND owner)
{
    Focus(control);
    m_nLastRemoteFocusId = id;
    PostMessage(owner, WM_REMOTE_FOCUS_MOVED, WPARAM(id), 0);
}

// The item pointers used here point into m_NavItems, so the overrides called during the walk must
// not rebuild or free the table.
void CRemoteControlNavigator::MoveRemoteFocus(NavDirection direction)
{
    HWND start = nullptr;
    // When the focus is in a view inside a tree list, the list's own window is the start, since
    // that is what the table knows.
    if (CWnd* own = GetRemoteFocusOverride())
        start = own->GetSafeHwnd();
    else if (CWnd* list = FindFocusedTreeList())
        start = list->GetSafeHwnd();
    else
        start = GetFocus();
    if (!start)
        return;
    // A tree list is an item of the navigated window, also one that lies on
    // an embedded panel.
    const RemoteNavItem* current = FindNavItem(GetDlgCtrlID(start),
                                               IsTreeListWindow(start) ? NavigatedWindow() : GetParent(start));
    // A computed neighbour lies strictly further in the direction; a table
    // of fixed neighbours may lead round, so the walk passes each item once at most.
    for (size_t steps = 0; current && steps <= m_NavItems.size(); ++steps) {
        if (MoveInsideControl(*current, direction))
            return;
        // Reached when the control has no step left in this direction, or when it is one the walk
        // is passing over.
        const NavTarget& next = current->Neighbour(direction);
        const RemoteNavItem* n = FindNavItem(next.id, next.owner);
        if (!n)
            return;
        if ((n->kind & NAV_KIND_MASK) == NAV_PLAIN) {
            const HWND control = ControlIn(n->owner, n->id);
            if (IsUsable(control)) {
                FocusTarget(control, n->id, n->owner);
                return;
            }
            const HWND alternate = ControlIn(n->alternate.owner, n->alternate.id);
            if (IsUsable(alternate)) {
                FocusTarget(alternate, n->alternate.id, n->alternate.owner);
                return;
            }
        } else if (CanEnterControl(*n)) {
            EnterControl(*n, direction);
            return;
        }
        // An item that cannot take the focus becomes the next starting point: with B disabled
        // between A and C, Right from A lands on C.
        current = n;
    }
}

// Works on a shown window only, as the table cannot be collected before that; IDOK and IDCANCEL
// wait for it too.
void CRemoteControlNavigator::SetInitialRemoteFocus()
{
    if (!EnsureRemoteNavigation())
        return;
    CWnd* window = CWnd::FromHandle(NavigatedWindow());
    for (int id : {IDOK, IDCANCEL}) {
        if (GetDlgItem(NavigatedWindow(), id) && SafeIsDlgItemEnabled(window, id)) {
            SafeSetFocusDlgItem(window, id, TRUE);
            return;
        }
    }
    // Else the leftmost item; of equal left edges the higher one, then the
    // earlier in the table.
    const RemoteNavItem* leftmost = nullptr;
    // Strict comparisons keep the earlier item on a full tie. Of left 10, top 50 and left 10, top
    // 20 the second is chosen.
    for (const RemoteNavItem& e : m_NavItems)
        if (!leftmost || e.rect.left < leftmost->rect.left ||
            (e.rect.left == leftmost->rect.left && e.rect.top < leftmost->rect.top))
            leftmost = &e;
    if (leftmost)
        if (const HWND control = ControlIn(leftmost->owner, leftmost->id))
            Focus(control);
}

bool CRemoteControlNavigator::PreTranslateForRemote(const MSG* msg)
{
    if (msg->message == WM_LBUTTONDOWN) {
        // Returning false lets the click go on to its target as usual.
        m_nLastRemoteFocusId = GetDlgCtrlID(GetFocus());
        return false;
    }
    // The Return the navigation posts for Enter goes to the control as it
    // stands: mapped again, it would come back as Enter for ever.
    if (msg->message != WM_KEYDOWN || msg->lParam == kRemoteReturnMark)
        return false;
    if (msg->wParam == VK_RETURN)
        m_nLastRemoteFocusId = GetDlgCtrlID(GetFocus());
    // The key travels in the lParam position, the same form that IsRemoteControlKey uses. True
    // means the manager took the key, and it must not reach the control as well.
    return GetMaintenanceServices().DispatchRemoteControlInput(int(WM_KEYDOWN), LPARAM(msg->wParam), m_bAcceptDigits);
}

// Writes result only when it returns true. The dialog and menu messages merely update state and
// return false, so their normal handling continues.
bool CRemoteControlNavigator::HandleRemoteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    MaintenanceServices& manager = GetMaintenanceServices();
    bool handled = false;
    // The low byte of wParam is 0 for input that arrived while the application was in the
    // foreground; background input is ignored.
    if (message == WM_INPUT && (wParam & 0xFF) == 0) {
        g_remoteInputSeen = true;
        handled = manager.DispatchRemoteControlInput(kRawInputCode, lParam, m_bAcceptDigits);
    } else if (message == WM_APPCOMMAND) {
        g_remoteInputSeen = true;
        // The command is in the high word, whose top four bits name the device. The mask removes
        // them: a high word of 0x8001 gives command 1.
        handled = manager.DispatchRemoteControlInput(int(WM_APPCOMMAND), (lParam >> 16) & 0xFFF, m_bAcceptDigits);
    } else if (message == WM_INITDIALOG) {
        m_bInitialFocusPending = true;
    } else if (message == WM_REMOTE_MENU_OPENED || message == WM_REMOTE_MENU_CLOSED) {
        m_bMenuOpen = message == WM_REMOTE_MENU_OPENED;
    }
    if (handled)
        *result = 1;
    return handled;
}

void CRemoteControlNavigator::AfterRemoteMessage(UINT message, WPARAM wParam)
{
    const HWND window = NavigatedWindow();
    // At WM_INITDIALOG the dialog is not yet shown and its controls could not be collected, so the
    // focus waits for the first paint. The flag is cleared first, so later paints do not move the
    // focus again.
    if (message == WM_PAINT && m_bInitialFocusPending) {
        m_bInitialFocusPending = false;
        SetInitialRemoteFocus();
    } else if (message == WM_SETFOCUS ||
               (message == WM_ACTIVATE && (wParam & 0xFFFF) != WA_INACTIVE && window && !IsIconic(window))) {
        // Runs each time the window itself gets the focus or is activated without being minimised,
        // and chooses the initial control afresh rather than the one focused before.
        SetInitialRemoteFocus();
    }
}
