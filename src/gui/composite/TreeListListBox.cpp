/*
 * Wraps a tree list view in a list box window that reports to its parent by WM_COMMAND and to
 * registered listeners through Fire. Attach ties the two together; after that the control's events
 * arrive either as WM_USER messages, which WindowProc hands to OnControlEvent, or as calls on the
 * listener overrides near the end, and both routes end in the same handlers. A mouse press, a drag
 * out and the release share state: m_clickHandled, m_pressRect, m_dragActive and the static
 * s_dragRefused carry what one step decided to the next. Selection, ticks and sorting go through
 * the attached view, so most methods do nothing while m_view is null.
 */
#include "gui/composite/TreeListListBox.h"

#include "gui/composite/SortKeys.h"

#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListHeader.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

constexpr UINT_PTR kTimerDragOver = 1;
constexpr UINT_PTR kTimerDelayedClick = 2;
constexpr UINT kDragOverTickMs = 50;
// With a tick of 50 ms, 20 ticks mean that the drag must rest for about 1000 ms before an item
// opens.
constexpr int kHoverExpandTicks = 20;
// Distance in pixels outside the item area within which a drag still scrolls the list.
constexpr int kAutoScrollMargin = 40;
// The size the drag records carry.
constexpr DWORD kDragRecordSize = 28;
// Menu position i becomes command 1026 + i. WindowProc takes the ids 1026 to 1075, which gives
// room for 50 column entries, positions 0 to 49.
constexpr UINT kFirstColumnCommand = 1026;
constexpr UINT kLastColumnCommand = 1075;
constexpr int kNewColumnWidth = 100;

} // namespace

CZQ_ZQTLCBaseListbox::CZQ_ZQTLCBaseListbox() = default;

// The window is destroyed here, not left to the base destructor, so that WM_DESTROY still reaches
// this class's WindowProc. OnDestroy then empties and detaches the view, for which m_view must
// still be set.
CZQ_ZQTLCBaseListbox::~CZQ_ZQTLCBaseListbox()
{
    ReleaseDropContainer();
    if (GetSafeHwnd())
        DestroyWindow();
    // Matters when there was no window: OnDestroy has not run then, and m_view may still be set.
    m_view = nullptr;
}

// An explicitly set target wins; without one the notifications go to the parent window.
CWnd* CZQ_ZQTLCBaseListbox::GetNotifyWindow() const { return m_notify ? m_notify : GetParent(); }

// GetKeyState sets the high bit while a key is down. It reports the state as of the message being
// handled, so a modifier released a moment later still counts for the click.
bool CZQ_ZQTLCBaseListbox::Held(int key) const { return (::GetKeyState(key) & 0x8000) != 0; }

// Returns 0 on success. The result is 1 when the list box window can't be made, otherwise whatever
// the view's Create gives. The visible control becomes a child of the same parent, beside the 1 by
// 1 list box window, and the view is attached only once its control exists.
int CZQ_ZQTLCBaseListbox::Create(CWnd* parent, UINT id, const RECT& rect)
{
    static const char* const cls = CWnd::AfxRegisterWndClass(0);
    if (!GetSafeHwnd() && !CreateEx(0, cls, "", WS_CHILD, RECT{0, 0, 1, 1}, parent, id))
        return 1;
    m_ownedView = std::make_unique<CZQ_ZQTLCView>();
    char widths[32];
    // The second column gets the width of the rectangle less 20: a rectangle from 10 to 330 is 320
    // wide and gives "1,300".
    std::snprintf(widths, sizeof(widths), "1,%i", static_cast<int>(rect.right - rect.left - 20));
    m_ownedView->SetColumns("0,1", widths, "\"\",\"Name\"");
    const int result = m_ownedView->Create(parent, rect.left, rect.top, rect.right, rect.bottom, nullptr, nullptr);
    if (result == 0) {
        Attach(m_ownedView.get(), id, parent);
        m_view->SetActive(true);
    }
    return result;
}

// Three zero arguments mean detach: the view is forgotten while the list box window stays. In
// other cases a missing parent is replaced by the main window, and a window is created if there is
// none, because the view needs it as the target of its notifications.
void CZQ_ZQTLCBaseListbox::Attach(CZQ_ZQTLCView* view, UINT id, CWnd* parent)
{
    if (!view && !id && !parent) {
        m_view = nullptr;
        return;
    }
    if (!parent)
        parent = AfxGetMainWnd();
    static const char* const cls = CWnd::AfxRegisterWndClass(0);
    if (!GetSafeHwnd())
        CreateEx(0, cls, "", WS_CHILD, RECT{0, 0, 1, 1}, parent, id);
    m_id = id;
    m_view = view;
    if (m_view) {
        // WM_USER has to match the case in WindowProc that calls OnControlEvent.
        // HandleItemExpanded switches this target off and on again with the same values.
        m_view->SetNotifyTarget(WM_USER, this);
        m_view->SetListbox(this);
    }
}

// ---- items -------------------------------------------------------------------------------------

bool CZQ_ZQTLCBaseListbox::AddItem(CZQ_ZQTLCViewItem* item)
{
    if (!m_view || !item)
        return false;
    // The item takes this window's handle before the view gets it, so the list box window must
    // exist by now; the handle would be null otherwise. The two insert methods below do the same.
    item->m_owner = GetSafeHwnd();
    return m_view->AddItem(item);
}

bool CZQ_ZQTLCBaseListbox::InsertItemAt(CZQ_ZQTLCViewItem* item, CZQ_ZQTLCViewItem* parent, int n)
{
    if (!m_view || !item)
        return false;
    item->m_owner = GetSafeHwnd();
    return m_view->InsertItemAt(item, parent, n);
}

bool CZQ_ZQTLCBaseListbox::InsertItem(CZQ_ZQTLCViewItem* item, CZQ_ZQTLCViewItem* parent, CZQ_ZQTLCViewItem* before)
{
    if (!m_view || !item)
        return false;
    item->m_owner = GetSafeHwnd();
    return m_view->InsertItem(item, parent, before);
}

void CZQ_ZQTLCBaseListbox::RemoveItem(CZQ_ZQTLCViewItem* item, bool detach)
{
    if (m_view)
        m_view->RemoveItem(item, detach, false);
}

// Differs from RemoveItem in the last argument given to the view. SortChildren uses this form with
// detach set, to take items out and put the same objects back.
void CZQ_ZQTLCBaseListbox::RemoveItemQuiet(CZQ_ZQTLCViewItem* item, bool detach)
{
    if (m_view)
        m_view->RemoveItem(item, detach, true);
}

// Every pointer this class keeps to the item is dropped before the view deletes it. SetHotItem,
// for one, redraws the previous hot item and would otherwise touch a deleted object; the drop
// container may list the item as well.
void CZQ_ZQTLCBaseListbox::DeleteItem(CZQ_ZQTLCViewItem* item)
{
    if (item == m_hot)
        m_hot = nullptr;
    if (item == m_hoverItem)
        m_hoverItem = nullptr;
    if (m_dropContainer)
        m_dropContainer->RemoveItem(item);
    if (m_view)
        m_view->DeleteItem(item);
}

void CZQ_ZQTLCBaseListbox::DeleteAllItems()
{
    // The container goes first, while the items of the drag it was made for still exist.
    ReleaseDropContainer();
    m_hot = m_hoverItem = nullptr;
    if (m_view)
        m_view->DeleteAllItems();
}

void CZQ_ZQTLCBaseListbox::DeleteSelectedItems()
{
    m_hot = nullptr;
    if (m_view)
        m_view->DeleteSelectedItems();
}

// Gives -1 without a control, so a caller can tell a detached list from an empty one, which gives
// 0.
int CZQ_ZQTLCBaseListbox::GetCount()
{
    CZQTreeListBaseV1_16* control = Control();
    return control ? control->GetCount() : -1;
}

// ---- selection ---------------------------------------------------------------------------------

void CZQ_ZQTLCBaseListbox::NotifySelectionChanged()
{
    CWnd* target = GetNotifyWindow();
    CZQTreeListBaseV1_16* control = Control();
    // Sent, not posted, so the target has dealt with the change when this returns. lParam holds
    // the control's window, whereas the double-click message carries the list box's own.
    if (target && target->GetSafeHwnd())
        target->SendMessage(WM_COMMAND, MAKEWPARAM(m_id, ZQTLCLB_SELCHANGE),
                            reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr));
}

// Goes through the items from the first one and makes each tick match the selection. Descend is
// false, so a selected parent doesn't tick its whole branch; the loop gives the items below their
// own turn. With m_treeCheck on, the parents above are still adjusted.
void CZQ_ZQTLCBaseListbox::TicksFollowSelection()
{
    if (!m_view)
        return;
    for (CZQ_ZQTLCViewItem* item = m_view->GetItemAt(0); item; item = m_view->GetNextItem(item))
        SetCheck(item, m_view->IsItemSelected(item), false);
}

// The common path for changing one item's selection. EVENT_ITEM_SELECT goes out on every request,
// EVENT_ITEM_SELECTION_CHANGED only if the item's state differs afterwards: selecting an item that
// is already selected fires just the first. A null item passes a null handle to the view, which is
// how OnItemClick clears the selection after a click on empty space.
int CZQ_ZQTLCBaseListbox::SelectItemNotify(CZQ_ZQTLCViewItem* item, bool select, bool add)
{
    if (!m_view)
        return 0;
    const bool before = item && m_view->IsItemSelected(item);
    const int result = m_view->SelectItem(item ? item->m_handle : nullptr, select, add);
    const CZQ_Sender sender(this, m_id);
    Fire(EVENT_ITEM_SELECT,
         [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnItemSelect(sender, item, select, add); });
    // The state is read again after the first event, so a listener that undid the change there
    // also suppresses the second event.
    if (item && before != m_view->IsItemSelected(item))
        Fire(EVENT_ITEM_SELECTION_CHANGED,
             [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnItemSelectionChanged(sender, item, select, add); });
    return result;
}

// When ticks follow the selection they are set first. Without add the new selection replaces the
// old one, so the old ticks are all cleared before the item gets its own.
int CZQ_ZQTLCBaseListbox::SelectItem(CZQ_ZQTLCViewItem* item, bool select, bool add)
{
    if (!m_view)
        return 0;
    if (m_checkFollowsSelection) {
        if (!add)
            for (CZQ_ZQTLCViewItem* i = m_view->GetItemAt(0); i; i = m_view->GetNextItem(i))
                SetCheck(i, false, false);
        SetCheck(item, select, true);
    }
    return SelectItemNotify(item, select, add);
}

void CZQ_ZQTLCBaseListbox::SelectAndNotify(HTLITEM handle, bool select, bool add)
{
    // The control may report the change while SelectItemNotify runs. HandleSelectionChanged then
    // fires EVENT_SELECTION and sets the flag, and the call below is skipped; this keeps one click
    // from giving two events.
    m_selectionEventSent = false;
    SelectItemNotify(m_view ? m_view->ItemOf(handle) : nullptr, select, add);
    if (!m_selectionEventSent) {
        const CZQ_Sender sender(this, m_id);
        Fire(EVENT_SELECTION, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnSelectionChanged(sender, 1); });
    }
}

// Selects the items from clicked to anchor, both included, and unselects the others that the walk
// over the visible items meets. The order of the two doesn't matter. With rows A B C D E, clicked
// D and anchor B: A is off, B is an end and turns inside on, C is inside, D is an end and turns it
// off, E is off.
void CZQ_ZQTLCBaseListbox::SelectRange(CZQ_ZQTLCViewItem* clicked, CZQ_ZQTLCViewItem* anchor)
{
    CZQTreeListBaseV1_16* control = Control();
    if (!control || !clicked || !anchor)
        return;
    m_selectionEventSent = false;
    bool inside = false;
    for (HTLITEM h = control->GetNextVisibleItem(TLI_ROOT); h; h = control->GetNextVisibleItem(h)) {
        const bool end = h == clicked->m_handle || h == anchor->m_handle;
        const bool select = inside || end;
        // When both ends are the same row it is met once. Toggling would then leave inside on and
        // select everything below it.
        if (end)
            inside = (clicked == anchor) ? false : !inside;
        control->ModifyItemState(h, select ? TLIS_SELECTED : 0, select ? 0 : TLIS_SELECTED);
    }
    // The focus stays on the anchor, so the next Shift click spans its range from the same row.
    m_view->SetFocusItem(anchor);
    control->RedrawItem(nullptr);
    if (!m_selectionEventSent) {
        const CZQ_Sender sender(this, m_id);
        Fire(EVENT_SELECTION, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnSelectionChanged(sender, 1); });
    }
}

// The view answers 0 for success, which is turned into true here.
bool CZQ_ZQTLCBaseListbox::ApplyViewSettings(const tagsZQTLCViewTemplate* settings)
{
    return m_view && m_view->ApplyViewTemplate(settings) == 0;
}

// Lets OnItemClick tell a click on the empty part of the list from a button released outside the
// control; the first clears the selection, the second must not.
bool CZQ_ZQTLCBaseListbox::InsideControl(POINT client) const
{
    CZQTreeListBaseV1_16* control = Control();
    RECT area{};
    if (!control || !control->GetSafeHwnd())
        return false;
    control->GetClientRect(&area);
    return PtInRect(&area, client) != FALSE;
}

bool CZQ_ZQTLCBaseListbox::OnCheckIcon(CZQ_ZQTLCViewItem* item, POINT client)
{
    return m_view && item && m_view->HitTestCheckIcon(item, client.x, client.y);
}

// Handles the press. An unselected item is selected at once, while a press on a selected item or
// on its tick icon is left to OnItemClick at the release, so a selection of several items is still
// whole if the press turns into a drag. Click mode 1 toggles the item at the press and keeps the
// others.
void CZQ_ZQTLCBaseListbox::HandleLButtonDown(POINT client, CZQ_ZQTLCViewItem* item)
{
    const CZQ_Sender sender(this, m_id);
    if (item && m_view) {
        const bool selected = m_view->IsItemSelected(item);
        if (m_clickMode == 1) {
            SelectItemNotify(item, !selected, true);
            NotifySelectionChanged();
        } else if (!selected && !OnCheckIcon(item, client)) {
            const bool multi = (m_view->GetStyle() & TLS_MULTISELECT) != 0;
            if (Held(VK_SHIFT) && multi) {
                if (CZQ_ZQTLCViewItem* focus = m_view->GetFocusItem())
                    SelectRange(item, focus);
                else
                    SelectItemNotify(item, true, false);
            } else {
                // Control adds the item to the selection; a plain press replaces the selection
                // with it.
                SelectAndNotify(item->m_handle, true, Held(VK_CONTROL));
            }
            // Tells OnItemClick that this click is done. Without it a Control click would select
            // the item here, and the release would find it selected and unselect it again.
            m_clickHandled = true;
            if (m_checkFollowsSelection)
                TicksFollowSelection();
            NotifySelectionChanged();
        }
        s_dragRefused = false;
        m_dragActive = false;
    } else {
        // A press on empty space has nothing to drag, so HandleDragOutside and OnDropOutsideNotify
        // turn down what follows until the release clears the flag.
        s_dragRefused = true;
    }
    Fire(EVENT_LBUTTONDOWN, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnLButtonDown(sender, client, item); });
}

// Handles the release. It acts on what the press left open: a click on the tick icon or on an item
// that was selected before. A release over empty space inside the control clears the selection.
void CZQ_ZQTLCBaseListbox::OnItemClick(POINT client, CZQ_ZQTLCViewItem* item)
{
    const CZQ_Sender sender(this, m_id);
    bool changed = false;
    if (m_view && item) {
        if (!m_clickHandled) {
            if (OnCheckIcon(item, client)) {
                const bool ticked = !m_view->IsItemChecked(item);
                SetCheck(item, ticked, true);
                m_view->RedrawItem(item);
                // Here the ticks lead and the selection follows: each item is selected or
                // unselected to match its tick, with add set so that one item's turn doesn't undo
                // the last. The focus goes to the ticked item or, after unticking, to the first
                // item still selected.
                if (m_checkFollowsSelection) {
                    for (CZQ_ZQTLCViewItem* i = m_view->GetItemAt(0); i; i = m_view->GetNextItem(i))
                        SelectItemNotify(i, m_view->IsItemChecked(i), true);
                    m_view->SetFocusItem(ticked ? item : m_view->GetFirstSelectedItem());
                    changed = true;
                }
            } else if (m_view->IsItemSelected(item)) {
                const bool shift = Held(VK_SHIFT), ctrl = Held(VK_CONTROL);
                if (m_clickMode == 0) {
                    if (shift && (m_view->GetStyle() & TLS_MULTISELECT)) {
                        // A Shift range needs a focus item other than the clicked one as its far
                        // end. Without it the clicked item alone is selected.
                        if (CZQ_ZQTLCViewItem* focus = m_view->GetFocusItem(); focus && focus != item)
                            SelectRange(item, focus);
                        else
                            SelectItemNotify(item, true, false);
                        changed = true;
                    } else {
                        // A plain click passes select true and add false, so this item alone stays
                        // selected. A Control click passes false and true, so this item is taken
                        // out and the others remain.
                        SelectAndNotify(item->m_handle, !ctrl, ctrl);
                        changed = changed || ctrl;
                    }
                }
                if (m_checkFollowsSelection)
                    TicksFollowSelection();
                // A plain click on an item that was already selected, with no drag in between, may
                // be a delayed click. The timer outlasts the double-click time: at 500 ms it fires
                // after 700 ms. A new press, a right press or a double click cancels it.
                if (!shift && !ctrl && !m_dragActive) {
                    POINT screen = client;
                    if (CZQTreeListBaseV1_16* control = Control())
                        control->ClientToScreen(&screen);
                    // Kept in screen coordinates, as the list may scroll or move before the timer
                    // fires.
                    m_delayedPoint = screen;
                    SetTimer(kTimerDelayedClick, ::GetDoubleClickTime() + 200, nullptr);
                }
            }
            m_pressRect = RECT{};
            // A plain click on the selected item leaves changed false, so the parent hears of it
            // only when the view isn't active.
            if (changed || !m_view->IsActive())
                NotifySelectionChanged();
        }
        m_clickHandled = false;
    } else if (m_view && !item && InsideControl(client)) {
        SelectItemNotify(nullptr, false, false);
        NotifySelectionChanged();
    }
    s_dragRefused = false;
    m_dragActive = false;
    Fire(EVENT_LBUTTONUP, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnLButtonUp(sender, client, item); });
}

// Moves the focus after the control reports a new selection, then fires EVENT_SELECTION once.
// After a mouse click the focus goes to the item under the cursor if that is selected; after other
// causes, or when no selected item is there, it goes to the first selected one.
void CZQ_ZQTLCBaseListbox::HandleSelectionChanged(int cause)
{
    m_selectionEventSent = false;
    if (!m_view)
        return;
    if (cause != TLSC_LEFT_CLICK && cause != TLSC_RIGHT_CLICK) {
        if (CZQ_ZQTLCViewItem* first = m_view->GetFirstSelectedItem())
            m_view->SetFocusItem(first);
        if (m_checkFollowsSelection)
            TicksFollowSelection();
    } else {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        CZQ_ZQTLCViewItem* under = nullptr;
        if (CZQTreeListBaseV1_16* control = Control()) {
            control->ScreenToClient(&cursor);
            under = m_view->HitTestItem(cursor.x, cursor.y);
        }
        if (under && m_view->IsItemSelected(under))
            m_view->SetFocusItem(under);
        else if (CZQ_ZQTLCViewItem* first = m_view->GetFirstSelectedItem())
            m_view->SetFocusItem(first);
        // Left clicks reach the parent from HandleLButtonDown and OnItemClick, so sending the
        // message for them here as well would repeat it.
        if (cause == TLSC_RIGHT_CLICK)
            NotifySelectionChanged();
    }
    if (!m_selectionEventSent) {
        const CZQ_Sender sender(this, m_id);
        Fire(EVENT_SELECTION, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnSelectionChanged(sender, cause); });
        m_selectionEventSent = true;
    }
}

void CZQ_ZQTLCBaseListbox::SetHotItem(CZQ_ZQTLCViewItem* item)
{
    if (item == m_hot || !m_view)
        return;
    CZQ_ZQTLCViewItem* old = m_hot;
    // Changed before the two redraws, so that drawing they cause already finds the new hot item.
    m_hot = item;
    m_view->RedrawItem(old);
    m_view->RedrawItem(item);
}

// The message to the parent is posted, so the parent handles it when the message loop runs again,
// not in the middle of this event. Listeners are called even without an item, the parent isn't.
void CZQ_ZQTLCBaseListbox::HandleDoubleClick(CZQ_ZQTLCViewItem* item, POINT screen)
{
    if (item)
        if (CWnd* target = GetNotifyWindow(); target && target->GetSafeHwnd())
            target->PostMessage(WM_COMMAND, MAKEWPARAM(m_id, ZQTLCLB_DBLCLK), reinterpret_cast<LPARAM>(GetSafeHwnd()));
    const CZQ_Sender sender(this, m_id);
    Fire(EVENT_DOUBLECLICK, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnDoubleClick(sender, item, screen); });
}

// Listeners come first. The column menu opens only if none of them took the event and the point
// lies in the area with code 6. True means that some menu or listener dealt with the click.
bool CZQ_ZQTLCBaseListbox::HandleRButtonUp(POINT screen)
{
    const CZQ_Sender sender(this, m_id);
    if (Fire(EVENT_CONTEXTMENU, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnContextMenu(sender, screen); }))
        return true;
    if (m_view && m_view->HitTestArea(screen) == 6) {
        ShowColumnMenu(screen);
        return true;
    }
    return false;
}

void CZQ_ZQTLCBaseListbox::ShowColumnMenu(POINT screen)
{
    if (!m_view)
        return;
    // This window is the menu's owner, so the chosen entry comes back as WM_COMMAND to WindowProc
    // and from there to OnColumnMenuCommand.
    if (CMenu* menu = PrepareColumnMenu())
        menu->TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, this);
}

// Create makes the control a child of the same parent, not of this window, so it has to be moved
// separately.
CWnd* CZQ_ZQTLCBaseListbox::SetParent(CWnd* parent)
{
    if (m_view)
        m_view->SetParent(parent);
    return CWnd::SetParent(parent);
}

// ---- ticks -------------------------------------------------------------------------------------

void CZQ_ZQTLCBaseListbox::SetCheckFollowsSelection(bool on)
{
    m_checkFollowsSelection = on;
    // Turning the mode on brings the ticks in line at once; turning it off leaves them as they
    // are.
    if (on)
        TicksFollowSelection();
}

void CZQ_ZQTLCBaseListbox::SetCheck(CZQ_ZQTLCViewItem* item, bool ticked, bool descend)
{
    if (!m_view || !item)
        return;
    // Without tree ticks the item stands alone: neither its parents, its children nor other
    // selected items are touched.
    if (!m_treeCheck) {
        SetCheckNotify(item, ticked, true);
        return;
    }
    PropagateCheck(item, ticked, descend);
    // Ticking one item of a selection ticks the whole selection. With A, B and C selected, a tick
    // on B is repeated for A and C; a tick on an unselected D changes no other selected item.
    if (m_view->IsItemSelected(item))
        for (CZQ_ZQTLCViewItem* other = m_view->GetFirstSelectedItem(); other;
             other = m_view->GetNextSelectedItem(other))
            if (other != item)
                PropagateCheck(other, ticked, descend);
}

// Sets an item, with descend also everything below it, and then works its way up so that each
// parent matches its children. If A and B are ticked under P and A is unticked, B still counts, so
// P is handled as ticked and shows the third state. If B is then unticked as well, nothing is left
// and P loses its tick too.
void CZQ_ZQTLCBaseListbox::PropagateCheck(CZQ_ZQTLCViewItem* item, bool ticked, bool descend)
{
    if (descend) {
        std::vector<CZQ_ZQTLCViewItem*> below;
        // Finds the first item past the branch in the order GetNextItem follows: the next sibling
        // or, failing that, the next sibling of the nearest parent that has one. If A is the last
        // child of X and Y follows X, the end for A is Y. It stays null when the branch is the
        // last, and the loop then runs to the end of the list.
        CZQ_ZQTLCViewItem* end = m_view->GetNextSibling(item);
        for (CZQ_ZQTLCViewItem* up = item; !end && up; up = m_view->GetParentItem(up))
            end = m_view->GetNextSibling(up);
        // Propagate is false because the whole branch is being given one value, so there is no
        // mixture to look for at this point.
        for (CZQ_ZQTLCViewItem* d = m_view->GetNextItem(item); d && d != end; d = m_view->GetNextItem(d))
            SetCheckNotify(d, ticked, false);
    }
    SetCheckNotify(item, ticked, true);
    CZQ_ZQTLCViewItem* parent = m_view->GetParentItem(item);
    if (ticked) {
        // A parent can't stay ticked unless at least one direct child is. If none took the tick,
        // the item goes back to unticked. That call takes the path for clearing, which goes on
        // only to the parents, so the recursion ends at the top.
        if (m_view->HasChildren(item)) {
            bool any = false;
            for (CZQ_ZQTLCViewItem* c = m_view->GetChildItem(item); c; c = m_view->GetNextSibling(c))
                any = any || m_view->IsItemChecked(c);
            if (!any) {
                PropagateCheck(item, false, false);
                return;
            }
        }
        if (parent)
            PropagateCheck(parent, true, false);
        return;
    }
    if (!parent)
        return;
    bool any = false;
    for (CZQ_ZQTLCViewItem* c = m_view->GetChildItem(parent); c; c = m_view->GetNextSibling(c))
        any = any || m_view->IsItemChecked(c);
    // One remaining tick among the children keeps the parent ticked, and SetCheckNotify works out
    // whether it is full or partial.
    PropagateCheck(parent, any, false);
}

// Writes one item's tick and reports it. CanCheck may refuse the item, and OnCheckStateChanged
// runs only if the state bits really changed. EVENT_CHECK goes out in each case with the value
// that was asked for, so a listener that needs the actual state must read it from the item.
void CZQ_ZQTLCBaseListbox::SetCheckNotify(CZQ_ZQTLCViewItem* item, bool ticked, bool propagate)
{
    if (m_view && CanCheck(item)) {
        const DWORD before = m_view->GetItemState(item) & (TLIS_CHECKED | TLIS_UNCHECKED | TLIS_STORED_80);
        bool third = false;
        if (m_treeCheck && propagate && ticked && m_view->HasChildren(item)) {
            int count = 0, on = 0;
            for (CZQ_ZQTLCViewItem* c = m_view->GetChildItem(item); c; c = m_view->GetNextSibling(c), ++count)
                on += m_view->IsItemChecked(c) ? 1 : 0;
            // The third state stands for some but not all direct children: 1 ticked of 3 sets it,
            // 0 of 3 or 3 of 3 doesn't.
            third = on > 0 && on < count;
        }
        m_view->SetItemThirdState(item, third);
        m_view->SetItemChecked(item, ticked);
        if ((m_view->GetItemState(item) & (TLIS_CHECKED | TLIS_UNCHECKED | TLIS_STORED_80)) != before)
            OnCheckStateChanged(item);
    }
    const CZQ_Sender sender(this, m_id);
    Fire(EVENT_CHECK,
         [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnCheckChanged(sender, item, ticked, m_treeCheck); });
}

// ---- sorting -----------------------------------------------------------------------------------

int CZQ_ZQTLCBaseListbox::CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int, bool descending)
{
    const int order = strcasecmp(a->GetText(), b->GetText());
    // strcasecmp promises just the sign of its result. Cutting it to -1, 0 or 1 makes it plain to
    // reverse, and equal texts give 0 in both directions, which lets the stable sort keep their
    // order.
    const int sign = (order > 0) - (order < 0);
    return descending ? -sign : sign;
}

// Sorts one level and, before it, the levels below that are open; a closed branch gets its turn
// when HandleItemExpanded calls Sort for it. A null parent means the top level. The control must
// exist, which Sort checks.
void CZQ_ZQTLCBaseListbox::SortChildren(HTLITEM parent)
{
    CZQTreeListBaseV1_16* control = Control();
    std::vector<CZQ_ZQTLCViewItem*> children;
    for (HTLITEM h = control->GetChildItem(parent ? parent : TLI_ROOT); h; h = control->GetNextSiblingItem(h))
        if (CZQ_ZQTLCViewItem* item = m_view->ItemOf(h)) {
            children.push_back(item);
            if ((control->GetItemState(h) & TLIS_EXPANDED) && control->ItemHasChildren(h))
                SortChildren(h);
        }
    SortKeys keys(children.size());
    bool keyed = true;
    for (size_t i = 0; i < children.size() && keyed; ++i) {
        // All children must supply a key. The first one that can't ends the loop, the keys
        // gathered so far are dropped, and the whole level is ordered by CompareItems instead, so
        // that two ways of comparing never mix within a level.
        keyed = AppendSortKey(children[i], m_sortKey, keys.Bytes());
        keys.EndKey();
    }
    if (keyed) {
        const std::vector<uint32_t> order = keys.Order(!m_sortDescending);
        std::vector<CZQ_ZQTLCViewItem*> sorted(children.size());
        // Order gives positions in the old list: if it starts with 2, the third child comes first.
        for (size_t i = 0; i < order.size(); ++i)
            sorted[i] = children[order[i]];
        children.swap(sorted);
    } else {
        std::stable_sort(children.begin(), children.end(), [&](CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b) {
            return CompareItems(a, b, m_sortKey, m_sortDescending) < 0;
        });
    }
    // The whole level is taken out before anything goes back. The items are detached, not deleted,
    // and adding them in turn without an item to stand before rebuilds the level in sorted order.
    for (CZQ_ZQTLCViewItem* item : children)
        RemoveItemQuiet(item, true);
    CZQ_ZQTLCViewItem* parentItem = parent ? m_view->ItemOf(parent) : nullptr;
    for (CZQ_ZQTLCViewItem* item : children)
        m_view->InsertItem(item, parentItem, nullptr);
}

// Sorts below the given item, or the whole list for null, by the current key. BeforeSort and
// AfterSort run in every case, even if there is nothing to sort.
void CZQ_ZQTLCBaseListbox::Sort(CZQ_ZQTLCViewItem* parent)
{
    BeforeSort();
    CZQTreeListBaseV1_16* control = Control();
    // After a one-off sort the fields already hold the lasting order again, while the rows don't.
    // SortByEx clears m_oneOff before it calls Sort, so a call that comes back that way takes the
    // other branch.
    if (m_oneOff) {
        SortBy(m_sortKey, m_sortDescending);
    } else if (control && control->GetCount() > 1) {
        // Kept as an item, and its handle is read only after the sort, because the sort removes
        // the items and inserts them again. Selecting it with add set restores it without dropping
        // other selected items.
        CZQ_ZQTLCViewItem* focus = m_view->GetFocusItem();
        m_view->SetRedraw(false);
        SortChildren(parent ? parent->m_handle : nullptr);
        if (focus)
            m_view->SelectItem(focus->m_handle, true, true);
        m_view->SetRedraw(true);
    }
    AfterSort();
}

// Makes key and direction the current order and sorts the whole list. With once set, the rows take
// the new order but the fields return to the old one: if key 3 ascending is current, a one-off
// sort by key 5 shows 5, and the next Sort goes back to 3.
void CZQ_ZQTLCBaseListbox::SortByEx(int key, bool descending, bool once)
{
    // An unchanged order needs no work, except after a one-off sort: the fields then name an order
    // that the rows don't have.
    if (key == m_sortKey && descending == m_sortDescending && !m_oneOff)
        return;
    const int oldKey = m_sortKey;
    const bool oldDescending = m_sortDescending;
    m_oneOff = false;
    m_sortKey = key;
    m_sortDescending = descending;
    Sort(nullptr);
    SetSortMarkByKey(key, descending ? HCS_SORT_DOWN : HCS_SORT_UP, 0);
    // Sorting may have carried the selected item out of sight.
    if (CZQ_ZQTLCViewItem* first = m_view ? m_view->GetFirstSelectedItem() : nullptr)
        Control()->EnsureVisible(first->m_handle);
    if (once) {
        m_sortKey = oldKey;
        m_sortDescending = oldDescending;
        m_oneOff = true;
    }
}

// Columns are known by the key in their lParam, not by their index, which shifts when columns are
// added or removed. The loop turns the key into the index that the view wants. If no column has
// the key, mark 0 is set on column 0.
void CZQ_ZQTLCBaseListbox::SetSortMarkByKey(int key, int mark, int value)
{
    if (!m_view)
        return;
    CHeadCtrlEx* header = m_view->GetHeader();
    for (int i = 0, n = header ? header->GetItemCount() : 0; i < n; ++i) {
        HDITEM info{};
        info.mask = HDI_LPARAM;
        header->GetItem(i, &info);
        if (info.lParam == key) {
            m_view->SetSortMark(i, mark, value);
            return;
        }
    }
    m_view->SetSortMark(0, 0, 0);
}

void CZQ_ZQTLCBaseListbox::OnHeaderItemClick(int position)
{
    CHeadCtrlEx* header = m_view ? m_view->GetHeader() : nullptr;
    if (!header)
        return;
    HDITEM info{};
    info.mask = HDI_LPARAM;
    if (!header->GetItem(position, &info))
        return;
    const int key = static_cast<int>(info.lParam);
    // A click on the current column reverses an ascending order; everything else starts ascending.
    // Three clicks on a new column give ascending, descending, ascending.
    SortBy(key, key == m_sortKey && !m_sortDescending);
}

void CZQ_ZQTLCBaseListbox::HandleItemExpanded(CZQ_ZQTLCViewItem* item)
{
    if (m_noSortOnExpand || !item || !m_view)
        return;
    // Sorting takes rows out and inserts them again. With the target off, the events this causes
    // don't come back to OnControlEvent, where an expand event would start another sort.
    m_view->SetNotifyTarget(0, nullptr);
    Sort(item);
    m_view->SetNotifyTarget(WM_USER, this);
}

// ---- column menu -------------------------------------------------------------------------------

CMenu* CZQ_ZQTLCBaseListbox::PrepareColumnMenu()
{
    // Readies the menu for one showing. Its entries arrive with column keys as ids; these are
    // saved in m_columnKeys and replaced by commands in the range that WindowProc accepts. Ids 4,
    // 7 and 12 become 1026, 1027 and 1028. GetColumnMenu must therefore supply column keys on
    // every call, or the replaced ids would be saved as keys the next time.
    m_columnKeys.clear();
    CMenu* menu = GetColumnMenu();
    m_columnMenu = menu;
    CHeadCtrlEx* header = m_view ? m_view->GetHeader() : nullptr;
    if (!menu)
        return nullptr;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        const UINT key = menu->GetMenuItemID(i);
        m_columnKeys.push_back(static_cast<int>(key));
        char text[128] = {};
        menu->GetMenuString(static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
        menu->ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, kFirstColumnCommand + static_cast<UINT>(i),
                         text);
    }
    // Starts at display position 2, so the columns in the first two places get no tick.
    // OnColumnMenuCommand likewise refuses to remove a column from those places.
    for (int i = 2, n = header ? header->GetItemCount() : 0; i < n; ++i) {
        std::vector<int> order(static_cast<size_t>(n));
        header->GetOrderArray(order.data(), n);
        HDITEM info{};
        info.mask = HDI_LPARAM;
        // The order array lists column indexes by display position, and GetItem wants the index,
        // so the position is translated first.
        header->GetItem(order[static_cast<size_t>(i)], &info);
        for (int k = 0; k < count; ++k)
            if (m_columnKeys[static_cast<size_t>(k)] == info.lParam)
                menu->CheckMenuItem(static_cast<UINT>(k), MF_BYPOSITION | MF_CHECKED);
    }
    return menu;
}

// Toggles a column: one that is present is removed, one that is missing is added at the end. It
// relies on m_columnKeys and m_columnMenu as PrepareColumnMenu left them.
void CZQ_ZQTLCBaseListbox::OnColumnMenuCommand(UINT id)
{
    CMenu* menu = m_columnMenu;
    CHeadCtrlEx* header = m_view ? m_view->GetHeader() : nullptr;
    if (!menu || !header || id < kFirstColumnCommand)
        return;
    const size_t position = id - kFirstColumnCommand;
    // The command range is wider than most menus, so an id can lie within it without belonging to
    // an entry.
    if (position >= m_columnKeys.size())
        return;
    const int key = m_columnKeys[position];
    for (int i = 0, n = header->GetItemCount(); i < n; ++i) {
        HDITEM info{};
        info.mask = HDI_LPARAM | HDI_ORDER;
        header->GetItem(i, &info);
        if (info.lParam != key)
            continue;
        std::vector<int> order(static_cast<size_t>(n));
        header->GetOrderArray(order.data(), n);
        // This is the place on screen, not the column index. With the order 2, 0, 1, column 0 is
        // in place 1 and stays, while column 1 is in place 2 and can be removed.
        const auto at = std::find(order.begin(), order.end(), i) - order.begin();
        if (at >= 2)
            m_view->DeleteColumn(i);
        return;
    }
    char text[256] = {};
    // The entry's text becomes the column caption; an entry without text adds no column.
    if (menu->GetMenuString(static_cast<UINT>(position), text, sizeof(text), MF_BYPOSITION) <= 0)
        return;
    HDITEM item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
    item.cxy = kNewColumnWidth;
    item.pszText = text;
    item.fmt = HDF_STRING | HDF_LEFT;
    // The key ties the new column to sorting and to this menu, which both look for it in lParam.
    item.lParam = key;
    m_view->InsertColumn(header->GetItemCount(), &item);
}

// ---- drawing requests --------------------------------------------------------------------------

HRESULT CZQ_ZQTLCBaseListbox::HandleMeasureItem(TLCMeasureInfo* record)
{
    const CZQ_Sender sender(this, m_id);
    // A listener that takes the event supplies the measurements itself, and the view isn't asked.
    // Drawing below follows the same order.
    if (Fire(EVENT_MEASURE, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnMeasureItem(sender, record); }))
        return 0;
    return m_view ? m_view->MeasureItem(record) : E_FAIL;
}

HRESULT CZQ_ZQTLCBaseListbox::HandleDrawItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item)
{
    const CZQ_Sender sender(this, m_id);
    if (Fire(EVENT_DRAW, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnDrawItem(sender, dc, rect, flags, item); }))
        return 0;
    return m_view ? m_view->DrawItem(dc, rect, flags, item) : E_FAIL;
}

// Listeners may draw the cell, then the item itself. False means that neither did, which leaves
// the cell to the caller.
bool CZQ_ZQTLCBaseListbox::DrawColumnCell(CDC* dc, const RECT& rect, int key, CZQ_ZQTLCViewItem* item)
{
    const CZQ_Sender sender(this, m_id);
    const bool selected = m_view && m_view->IsItemSelected(item);
    if (Fire(EVENT_DRAW_COLUMN,
             [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnDrawColumn(sender, dc, rect, key, selected, item); }))
        return true;
    return item && item->DrawColumn(dc, rect, key);
}

// ---- keys --------------------------------------------------------------------------------------

bool CZQ_ZQTLCBaseListbox::HandleKey(UINT key, int, int, bool selectableOnly)
{
    // True means that the key was used, even if nothing could move, as with Left when no item has
    // the focus. False leaves it to the caller.
    if (!m_view)
        return false;
    const bool shift = Held(VK_SHIFT);
    const int mode = m_view->GetViewMode();
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT: m_view->MovePage(key == VK_NEXT); return true;
    case VK_END:
    case VK_HOME: m_view->MoveToEnd(key == VK_END, shift); return true;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = key == VK_LEFT;
        if (mode == 4 || mode == 6) {
            m_view->MoveFocus(left, shift, selectableOnly);
            return true;
        }
        // In mode 5 the arrow pairs change roles: Left and Right go by row, Up and Down go item by
        // item.
        if (mode == 5) {
            m_view->MoveFocusRow(left, shift, selectableOnly);
            return true;
        }
        CZQ_ZQTLCViewItem* focus = m_view->GetFocusItem();
        if (!focus)
            return true;
        // Left closes an open item first; on a closed one it goes to the parent. Right opens a
        // closed item and stays on it, and on an open one steps to the first child. An item that
        // neither rule fits, such as a closed one at the top level for Left, moves the focus
        // instead.
        if (left && m_view->IsExpanded(focus)) {
            m_view->Expand(focus, false, false);
        } else if (left && m_view->GetParentItem(focus)) {
            CZQ_ZQTLCViewItem* parent = m_view->GetParentItem(focus);
            SelectItemNotify(parent, true, false);
            Control()->EnsureVisible(parent->m_handle);
        } else if (!left && focus->CanExpand()) {
            // Expanding may fill in the children of an item that has them on demand.
            CZQ_ZQTLCViewItem* target = focus;
            if (!m_view->IsExpanded(focus))
                m_view->Expand(focus, true, false);
            else if (CZQ_ZQTLCViewItem* child = m_view->GetChildItem(focus))
                target = child;
            SelectItemNotify(target, true, false);
            Control()->EnsureVisible(target->m_handle);
        } else {
            m_view->MoveFocus(left, shift, selectableOnly);
        }
        return true;
    }
    case VK_UP:
    case VK_DOWN:
        if (mode == 5)
            m_view->MoveFocus(key == VK_UP, shift, selectableOnly);
        else
            m_view->MoveFocusRow(key == VK_UP, shift, selectableOnly);
        return true;
    default: return false;
    }
}

// Passes a key on to the listeners and then to the notify window as an ordinary WM_KEYDOWN or
// WM_KEYUP. The listeners' answer isn't used, so they can't hold the message back. A record of
// another size is ignored, as its fields could lie elsewhere.
void CZQ_ZQTLCBaseListbox::OnKeyNotify(TLCKeyInfo* record)
{
    CWnd* target = GetNotifyWindow();
    if (!record || record->size != sizeof(TLCKeyInfo) || !target || !target->GetSafeHwnd())
        return;
    FireKey(record);
    target->SendMessage((record->flags & TLKI_DOWN) ? WM_KEYDOWN : WM_KEYUP, record->key,
                        MAKELPARAM(record->repeat, record->keyFlags));
}

// ---- control events ----------------------------------------------------------------------------

CZQ_ZQTLCViewItem* CZQ_ZQTLCBaseListbox::ItemUnder(const TLCNotifyInfo* record, POINT* client)
{
    // The record holds screen coordinates, and the hit test wants them relative to the control.
    // Callers that also need the converted point pass client; the others pass null.
    POINT p = record->point;
    if (CZQTreeListBaseV1_16* control = Control())
        control->ScreenToClient(&p);
    if (client)
        *client = p;
    return m_view->HitTestItem(p.x, p.y);
}

void CZQ_ZQTLCBaseListbox::OnLButtonDownNotify(TLCNotifyInfo* record)
{
    // A second press means that the first click was not a lone one, so the delayed click must not
    // fire.
    KillTimer(kTimerDelayedClick);
    // Without items in the record there is nothing to select or drag, and listeners don't hear of
    // the press.
    if (!record || record->count <= 0) {
        s_dragRefused = true;
        return;
    }
    m_pressRect = RECT{};
    POINT client{};
    CZQ_ZQTLCViewItem* item = ItemUnder(record, &client);
    if (item && Control()) {
        // The item's rectangle is shifted by the origin of the item area and then to the screen,
        // the coordinates in which drag records come. A row at 20 to 40 in an area starting at 25,
        // in a control whose top is at 300 on the screen, ends up at 345 to 365. HandleDragOutside
        // starts no drag while the cursor is inside it.
        Control()->GetItemRect(item->m_handle, &m_pressRect, 0);
        const RECT area = m_view->GetItemAreaRect();
        OffsetRect(&m_pressRect, area.left, area.top);
        Control()->ClientToScreen(&m_pressRect);
    }
    HandleLButtonDown(client, item);
}

// Shared by all list boxes of the program, not kept for each one.
bool CZQ_ZQTLCBaseListbox::s_dragRefused = false;

// ---- dragging onto the list ----

LRESULT CZQ_ZQTLCBaseListbox::OnDragOver(const TLCDragInfo* record)
{
    if (!record || !m_view || !Control())
        return 0;
    // Drag events call this repeatedly, so the timer is started once and noted. It drives the
    // expanding and scrolling, which must go on while the cursor rests.
    if (!m_dragTimer)
        m_dragTimer = SetTimer(kTimerDragOver, kDragOverTickMs, nullptr) != 0;
    POINT client = record->point;
    Control()->ScreenToClient(&client);
    CZQ_ZQTLCViewItem* item = m_view->HitTestItem(client.x, client.y);
    // Only a change to another closed item restarts the count; moving about within the same item
    // lets it run on.
    if (item && item->CanExpand() && !m_view->IsExpanded(item) && item != m_hoverItem) {
        m_hoverItem = item;
        m_hoverTicks = 0;
    }
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnDragLeave()
{
    ClearDropFeedback();
    KillTimer(kTimerDragOver);
    m_dragTimer = false;
    return 0;
}

void CZQ_ZQTLCBaseListbox::ClearDropFeedback()
{
    if (!m_view)
        return;
    m_view->SetDropMarkers(nullptr, nullptr);
    m_view->AddDropHighlight(nullptr);
}

// A resting drag expands the item under it after 20 ticks; near the item
// area the list scrolls towards the cursor; farther away the timer ends.
void CZQ_ZQTLCBaseListbox::OnDragTimer()
{
    CZQTreeListBaseV1_16* control = Control();
    if (!m_view || !control || !control->GetSafeHwnd())
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    control->ScreenToClient(&cursor);
    const RECT area = m_view->GetItemAreaRect();
    if (PtInRect(&area, cursor)) {
        // The count is tested before it grows: ticks 1 to 19 see 0 to 18 and return, and tick 20
        // sees 19 and goes on.
        if (m_hoverTicks++ < kHoverExpandTicks - 1)
            return;
        CZQ_ZQTLCViewItem* item = m_view->HitTestItem(cursor.x, cursor.y);
        // The cursor has come to another item since the count began, so that item starts its own
        // wait.
        if (item != m_hoverItem) {
            m_hoverItem = item;
            m_hoverTicks = 0;
        } else if (item && !m_view->IsExpanded(item) && item->CanExpand()) {
            m_view->Expand(item, true, false);
        }
        return;
    }
    // A distance of 1 is the first pixel outside. PtInRect leaves out the right and bottom edges,
    // hence the + 1 there: with bottom at 200, y = 200 gives 1 and y = 239 gives 40, which still
    // scrolls, while 240 doesn't.
    const auto near = [](int distance) { return distance > 0 && distance <= kAutoScrollMargin; };
    if (near(area.top - cursor.y) && cursor.x >= area.left && cursor.x < area.right)
        m_view->AutoScrollVertical(false);
    else if (near(cursor.y - area.bottom + 1) && cursor.x >= area.left && cursor.x < area.right)
        m_view->AutoScrollVertical(true);
    else if (near(area.left - cursor.x) && cursor.y >= area.top && cursor.y < area.bottom)
        m_view->AutoScrollHorizontal(false);
    else if (near(cursor.x - area.right + 1) && cursor.y >= area.top && cursor.y < area.bottom)
        m_view->AutoScrollHorizontal(true);
    else {
        // Clearing m_dragTimer lets OnDragOver start a new timer if the drag returns.
        KillTimer(kTimerDragOver);
        m_dragTimer = false;
    }
    // Reached on every tick outside the item area, as marks set for a row no longer fit once the
    // list has scrolled or the drag has left.
    ClearDropFeedback();
    SetHotItem(nullptr);
}

// ---- dragging items out ----

CZQ_ZQTLCDropContainer* CZQ_ZQTLCBaseListbox::CreateDropContainer(const TLCDragInfo* record)
{
    return new CZQ_ZQTLCDropContainer(record, this);
}

// The member is emptied before the reference is given back, so code that runs during the release
// finds no container, and a second call does nothing.
void CZQ_ZQTLCBaseListbox::ReleaseDropContainer()
{
    if (CZQ_ZQTLCDropContainer* container = std::exchange(m_dropContainer, nullptr))
        container->Release();
}

void CZQ_ZQTLCBaseListbox::HandleDropOutside(CZQ_ZQTLCDropContainer* container)
{
    const CZQ_Sender sender(this, m_id);
    Fire(EVENT_DROP_OUTSIDE, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnDropOutside(sender, container); });
}

// Answers each move of a drag out with the cursor to show, or -1 for none. The drag begins once
// the cursor leaves the row that was pressed; the first such move with items creates the
// container, later ones just update its point.
HCURSOR CZQ_ZQTLCBaseListbox::HandleDragOutside(const TLCDragInfo* record)
{
    const auto none = reinterpret_cast<HCURSOR>(static_cast<INT_PTR>(-1));
    if (!record || s_dragRefused || record->size != kDragRecordSize || PtInRect(&m_pressRect, record->point))
        return none;
    if (!m_dropContainer && record->count > 0) {
        m_dropContainer = CreateDropContainer(record);
        // This reference belongs to m_dropContainer and is given back by ReleaseDropContainer.
        if (m_dropContainer)
            m_dropContainer->AddRef();
    }
    UINT cursorId = 0;
    if (m_dropContainer) {
        m_dropContainer->SetPoint(record->point);
        // A temporary reference: a derived list may release the container.
        CZQ_ZQTLCDropContainer* container = m_dropContainer;
        container->AddRef();
        cursorId = GetDropCursor(container);
        // A count of 0 means that the container is gone, so the member must not go on pointing to
        // it.
        if (container->Release() == 0)
            m_dropContainer = nullptr;
    }
    // Once out, the drag goes on even when the cursor comes back over the item.
    m_pressRect = RECT{};
    // Keeps OnItemClick from starting the delayed click when the button is released after the
    // drag.
    m_dragActive = true;
    if (!cursorId)
        return none;
    // The cursor is loaded again only when the id changes or the last load gave nothing, as this
    // runs for every mouse move.
    if (cursorId != m_dragCursorId || !m_dragCursor) {
        // The id names a standard cursor or one of the program's own.
        m_dragCursor = ::LoadCursor(nullptr, MAKEINTRESOURCE(cursorId));
        m_dragCursorId = cursorId;
    }
    return m_dragCursor ? m_dragCursor : none;
}

// Ends a drag out. HandleDropOutside is called only for a record with items and an existing
// container, but the cursor id, the press rectangle and the container are reset either way, so the
// next drag starts fresh.
void CZQ_ZQTLCBaseListbox::OnDropOutsideNotify(const TLCDragInfo* record)
{
    if (!record || s_dragRefused)
        return;
    if (record->size == kDragRecordSize && record->count > 0 && !PtInRect(&m_pressRect, record->point) &&
        m_dropContainer) {
        CZQ_ZQTLCDropContainer* container = m_dropContainer;
        container->SetPoint(record->point);
        // Keeps the container alive while listeners run, even if one of them makes the list
        // release it.
        container->AddRef();
        HandleDropOutside(container);
        if (container->Release() == 0)
            m_dropContainer = nullptr;
    }
    m_dragCursorId = 0;
    m_pressRect = RECT{};
    ReleaseDropContainer();
}

// Sorts the control's events to their handlers. The meaning of data depends on the code: a record,
// a handle, a number or a flag. Most events answer -1 after being handled; drawing, measuring,
// cursor and query events return a result of their own. Without a view all of them answer -1.
LRESULT CZQ_ZQTLCBaseListbox::OnControlEvent(int code, LPARAM data)
{
    if (!m_view)
        return -1;
    // Two readings of the same value; each case uses the one that fits its code.
    auto notify = reinterpret_cast<TLCNotifyInfo*>(data);
    auto drag = reinterpret_cast<TLCDragInfo*>(data);
    switch (code) {
    case TLN_DRAG_OUTSIDE: return reinterpret_cast<LRESULT>(HandleDragOutside(drag));
    case TLN_DROP_OUTSIDE: OnDropOutsideNotify(drag); return -1;
    case TLN_LBUTTONDOWN: OnLButtonDownNotify(notify); return -1;
    case TLN_RBUTTONDOWN: OnRButtonDownNotify(notify); return -1;
    case TLN_LBUTTONUP: OnLButtonUpNotify(notify); return -1;
    case TLN_RBUTTONUP:
        if (notify)
            HandleRButtonUp(notify->point);
        return -1;
    case TLN_LBUTTONDBLCLK: OnDoubleClickNotify(notify); return -1;
    case TLN_ITEM_COLLAPSED: OnCollapsedNotify(notify); return -1;
    case TLN_ITEM_EXPANDED: OnExpandedNotify(notify); return -1;
    case TLN_SELECTION_CHANGED:
        // Here data is the cause of the change, not a pointer, and a cause of 0 is ignored.
        if (data)
            HandleSelectionChanged(static_cast<int>(data));
        return -1;
    case TLN_CONTENT_CHANGED: OnContentChangedNotify(drag); return -1;
    case TLN_DELETE_REQUEST: OnDeleteRequestNotify(drag); return -1;
    case TLN_ERASE_BACKGROUND: return OnEraseNotify(reinterpret_cast<TLCDrawInfo*>(data));
    case TLN_DRAW_ITEM: return OnDrawItemNotify(reinterpret_cast<TLCDrawInfo*>(data));
    case TLN_QUERY_CURSOR:
        if (data)
            OnMouseMove(reinterpret_cast<POINT*>(data));
        return 0;
    case TLN_QUERY_HAS_CHILDREN: return data ? HandleQueryHasChildren(reinterpret_cast<HTLITEM>(data)) : -1;
    case TLN_KEY: OnKeyNotify(reinterpret_cast<TLCKeyInfo*>(data)); return -1;
    case TLN_SIZE: OnControlSize(); return 0;
    case TLN_MEASURE_ITEM: return data ? HandleMeasureItem(reinterpret_cast<TLCMeasureInfo*>(data)) : -1;
    case TLN_FOCUS_CHANGED: HandleFocusChanged(data != 0); return -1;
    case TLN_LABEL_EDITED:
        if (notify)
            HandleLabelEdited(m_view->ItemOf(reinterpret_cast<HTLITEM>(notify->extra1)),
                              reinterpret_cast<const char*>(notify->extra2));
        return -1;
    case TLN_HEADER_ITEM_CLICK: OnHeaderClickNotify(reinterpret_cast<NMHEADER*>(data)); return -1;
    case TLN_HOVER_ITEM: FireHoverItem(m_view->ItemOf(reinterpret_cast<HTLITEM>(data))); return -1;
    case TLN_PAINT_BEGIN: HandlePaintBegin(); return -1;
    case TLN_QUERY_CLIP_REGION: HandleClipRegion(reinterpret_cast<HRGN*>(data)); return -1;
    case TLN_PAINT_OVERLAY: HandlePaintOverlay(data); return 1;
    default: return -1;
    }
}

// ---- the control's events one by one -----------------------------------------------------------

void CZQ_ZQTLCBaseListbox::OnRButtonDownNotify(TLCNotifyInfo* record)
{
    // A right press between the click and the timer also calls off the delayed click.
    KillTimer(kTimerDelayedClick);
    if (!record || !m_view)
        return;
    POINT client{};
    CZQ_ZQTLCViewItem* item = ItemUnder(record, &client);
    HandleRButtonDown(client, item);
}

void CZQ_ZQTLCBaseListbox::HandleRButtonDown(POINT client, CZQ_ZQTLCViewItem* item)
{
    const CZQ_Sender sender(this, m_id);
    Fire(EVENT_RBUTTONDOWN, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnRButtonDown(sender, client, item); });
}

void CZQ_ZQTLCBaseListbox::OnLButtonUpNotify(TLCNotifyInfo* record)
{
    if (!record || !m_view)
        return;
    POINT client{};
    CZQ_ZQTLCViewItem* item = ItemUnder(record, &client);
    OnItemClick(client, item);
}

void CZQ_ZQTLCBaseListbox::OnDoubleClickNotify(TLCNotifyInfo* record)
{
    if (!record || !m_view)
        return;
    // An item named in the record is preferred; the position is looked up only if the record lists
    // none.
    CZQ_ZQTLCViewItem* item = record->count > 0 ? m_view->ItemOf(record->items[0]) : ItemUnder(record, nullptr);
    HandleDoubleClick(item, record->point);
    // The release of the first click may have started this timer; without the stop, a double click
    // would be followed by a delayed click.
    KillTimer(kTimerDelayedClick);
}

void CZQ_ZQTLCBaseListbox::OnExpandedNotify(TLCNotifyInfo* record)
{
    // Only a record with exactly one item names the branch that was opened. Others pass null, on
    // which HandleItemExpanded does nothing.
    if (m_view)
        HandleItemExpanded(record && record->count == 1 ? m_view->ItemOf(record->items[0]) : nullptr);
}

void CZQ_ZQTLCBaseListbox::OnCollapsedNotify(TLCNotifyInfo* record)
{
    if (m_view)
        HandleItemCollapsed(record && record->count == 1 ? m_view->ItemOf(record->items[0]) : nullptr);
}

void CZQ_ZQTLCBaseListbox::OnHeaderClickNotify(NMHEADER* header)
{
    if (header)
        OnHeaderItemClick(header->iItem);
}

bool CZQ_ZQTLCBaseListbox::FireContentChanged(TLCDragInfo* record)
{
    const CZQ_Sender sender(this, m_id);
    return Fire(EVENT_CONTENT_CHANGED,
                [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnContentChanged(sender, record); });
}

bool CZQ_ZQTLCBaseListbox::FireDeleteRequest(TLCDragInfo* record)
{
    const CZQ_Sender sender(this, m_id);
    return Fire(EVENT_DELETE_REQUEST,
                [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnDeleteRequest(sender, record); });
}

void CZQ_ZQTLCBaseListbox::OnContentChangedNotify(TLCDragInfo* record)
{
    // Listeners are told first. Both remembered items are then dropped, since the change may have
    // removed them; the next mouse move or drag finds them again.
    if (record)
        FireContentChanged(record);
    m_hot = nullptr;
    m_hoverItem = nullptr;
}

void CZQ_ZQTLCBaseListbox::OnDeleteRequestNotify(TLCDragInfo* record)
{
    if (record)
        FireDeleteRequest(record);
}

LRESULT CZQ_ZQTLCBaseListbox::OnEraseNotify(TLCDrawInfo* record)
{
    if (!record)
        return -1;
    // A missing record gives -1 like an event without an answer, while a wrong size or a missing
    // view gives E_FAIL. OnDrawItemNotify keeps the same distinction.
    return record->size == sizeof(TLCDrawInfo) && m_view ? m_view->EraseBackground(record) : E_FAIL;
}

LRESULT CZQ_ZQTLCBaseListbox::OnDrawItemNotify(TLCDrawInfo* record)
{
    if (!record)
        return -1;
    CZQ_ZQTLCViewItem* item = m_view && Control() ? m_view->ItemOf(record->item) : nullptr;
    if (record->size != sizeof(TLCDrawInfo) || !item)
        return E_FAIL;
    // FromHandle lends a temporary wrapper; the device context still belongs to the control, and
    // listeners must not keep the pointer.
    return HandleDrawItem(CDC::FromHandle(record->dc), record->rect, record->kind, item);
}

// Makes the item under the cursor the hot one, or none over empty space. A listener that takes the
// event stops this, and the hot item then stays as it was.
void CZQ_ZQTLCBaseListbox::OnMouseMove(POINT* screen)
{
    const CZQ_Sender sender(this, m_id);
    if (!screen ||
        Fire(EVENT_MOUSEOVER, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnMouseOver(sender, screen); }))
        return;
    CZQTreeListBaseV1_16* control = Control();
    if (!m_view || !control)
        return;
    // Converts a copy, so the caller's point stays in screen coordinates.
    POINT client = *screen;
    control->ScreenToClient(&client);
    SetHotItem(m_view->HitTestItem(client.x, client.y));
}

// Asks the item whether it can expand, not whether it has children now, so an item that fills them
// in on demand can still be opened.
bool CZQ_ZQTLCBaseListbox::HandleQueryHasChildren(HTLITEM handle)
{
    CZQ_ZQTLCViewItem* item = m_view ? m_view->ItemOf(handle) : nullptr;
    return item && item->CanExpand();
}

void CZQ_ZQTLCBaseListbox::HandleFocusChanged(bool gotFocus)
{
    if (!gotFocus)
        ReleaseDropContainer(); // a drag out ends with the focus
}

void CZQ_ZQTLCBaseListbox::HandleLabelEdited(CZQ_ZQTLCViewItem* item, const char* text)
{
    const CZQ_Sender sender(this, m_id);
    Fire(EVENT_LABEL, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnLabelEdited(sender, item, text); });
}

bool CZQ_ZQTLCBaseListbox::FireHoverItem(CZQ_ZQTLCViewItem* item)
{
    const CZQ_Sender sender(this, m_id);
    return Fire(EVENT_HOVER, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnHoverItem(sender, item); });
}

void CZQ_ZQTLCBaseListbox::FireKey(TLCKeyInfo* record)
{
    const CZQ_Sender sender(this, m_id);
    Fire(EVENT_KEY, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnKey(sender, record); });
}

// Returns true whatever the listeners answer. WindowProc would turn false into -1, on which
// Windows gives up creating the window.
bool CZQ_ZQTLCBaseListbox::HandleCreated(CREATESTRUCT* create)
{
    const CZQ_Sender sender(this, m_id);
    Fire(EVENT_CREATED, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnCreated(sender, create); });
    return true;
}

// ---- the control's events through the listener interface ---------------------------------------

LRESULT CZQ_ZQTLCBaseListbox::OnDragOutside(const CZQ_Sender&, TLCDragInfo* record)
{
    // This and the overrides after it receive the events as typed calls and ignore the sender.
    // They share the handlers with OnControlEvent, but answer 0 where that gives -1 for a handled
    // event.
    return reinterpret_cast<LRESULT>(HandleDragOutside(record));
}

LRESULT CZQ_ZQTLCBaseListbox::OnDropOutside(const CZQ_Sender&, TLCDragInfo* record)
{
    OnDropOutsideNotify(record);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnLButtonDown(const CZQ_Sender&, TLCNotifyInfo* record)
{
    OnLButtonDownNotify(record);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnRButtonDown(const CZQ_Sender&, TLCNotifyInfo* record)
{
    OnRButtonDownNotify(record);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnLButtonUp(const CZQ_Sender&, TLCNotifyInfo* record)
{
    OnLButtonUpNotify(record);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnRButtonUp(const CZQ_Sender&, TLCNotifyInfo* record)
{
    if (record)
        HandleRButtonUp(record->point);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnLButtonDblClk(const CZQ_Sender&, TLCNotifyInfo* record)
{
    OnDoubleClickNotify(record);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnItemCollapsed(const CZQ_Sender&, TLCNotifyInfo* record)
{
    OnCollapsedNotify(record);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnItemExpanded(const CZQ_Sender&, TLCNotifyInfo* record)
{
    OnExpandedNotify(record);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnSelectionChanged(const CZQ_Sender&, int cause)
{
    HandleSelectionChanged(cause);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnContentChanged(const CZQ_Sender&, TLCDragInfo* record)
{
    OnContentChangedNotify(record);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnDeleteRequest(const CZQ_Sender&, TLCDragInfo* record)
{
    OnDeleteRequestNotify(record);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnEraseBackground(const CZQ_Sender&, TLCDrawInfo* record)
{
    return OnEraseNotify(record);
}

LRESULT CZQ_ZQTLCBaseListbox::OnPaintOverlay(const CZQ_Sender&, TLCDrawInfo* record)
{
    // The handler takes the raw message form, so the record goes back to an LPARAM.
    HandlePaintOverlay(reinterpret_cast<LPARAM>(record));
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnDrawItem(const CZQ_Sender&, TLCDrawInfo* record) { return OnDrawItemNotify(record); }

LRESULT CZQ_ZQTLCBaseListbox::OnQueryCursor(const CZQ_Sender&, POINT* screen)
{
    OnMouseMove(screen);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnQueryHasChildren(const CZQ_Sender&, TreeElement* item)
{
    // The element pointer and the item handle are the same value under two types, here and in
    // OnHoverItem.
    return HandleQueryHasChildren(reinterpret_cast<HTLITEM>(item));
}

LRESULT CZQ_ZQTLCBaseListbox::OnKey(const CZQ_Sender&, TLCKeyInfo* record)
{
    OnKeyNotify(record);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnSize(const CZQ_Sender&)
{
    OnControlSize();
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo* record)
{
    return record ? HandleMeasureItem(record) : -1;
}

LRESULT CZQ_ZQTLCBaseListbox::OnFocusChanged(const CZQ_Sender&, int gained)
{
    HandleFocusChanged(gained != 0);
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnLabelEdited(const CZQ_Sender&, TLCNotifyInfo* record)
{
    // extra1 holds the handle of the edited item and extra2 the pointer to its text, as in
    // OnControlEvent.
    if (record && m_view)
        HandleLabelEdited(m_view->ItemOf(reinterpret_cast<HTLITEM>(record->extra1)),
                          reinterpret_cast<const char*>(record->extra2));
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnHeaderItemClick(const CZQ_Sender&, void* header)
{
    OnHeaderClickNotify(static_cast<NMHEADER*>(header));
    return 0;
}

LRESULT CZQ_ZQTLCBaseListbox::OnHoverItem(const CZQ_Sender&, TreeElement* item)
{
    FireHoverItem(m_view ? m_view->ItemOf(reinterpret_cast<HTLITEM>(item)) : nullptr);
    return 0;
}

// ---- the window ---------------------------------------------------------------------------------

LRESULT CZQ_ZQTLCBaseListbox::OnMouseWheel(WPARAM wParam, LPARAM lParam)
{
    CZQTreeListBaseV1_16* control = Control();
    if (!control || !control->GetSafeHwnd())
        return -1;
    // The control is a sibling window, so wheel messages that arrive here have to be passed on for
    // the list to scroll.
    control->SendMessage(WM_MOUSEWHEEL, wParam, lParam);
    return 0;
}

void CZQ_ZQTLCBaseListbox::OnTimer(UINT_PTR id)
{
    if (id == kTimerDragOver)
        OnDragTimer();
    if (id == kTimerDelayedClick) {
        // Windows timers repeat until they are killed, and this one is meant to fire once. The
        // click goes to the item that is selected first at this moment, and is dropped if the
        // selection has become empty.
        KillTimer(kTimerDelayedClick);
        if (CZQ_ZQTLCViewItem* first = GetFirstSelectedItem())
            OnDelayedClick(first, m_delayedPoint);
    }
}

void CZQ_ZQTLCBaseListbox::OnDestroy()
{
    if (!m_view)
        return;
    // The items must go while the view is still attached, because DeleteAllItems works through
    // m_view. Detaching then makes a second call return at once.
    DeleteAllItems();
    Attach(nullptr, 0, nullptr);
}

void CZQ_ZQTLCBaseListbox::OnEnable(bool enabled)
{
    // Enabling the window brings another WM_ENABLE, this time with true, so the call doesn't
    // repeat itself.
    if (!enabled)
        EnableWindow(TRUE); // the list box window never stays disabled
}

// The visible control takes the size and place given to the list box window.
void CZQ_ZQTLCBaseListbox::FollowWindow(UINT message, LPARAM lParam)
{
    CZQTreeListBaseV1_16* control = Control();
    if (!control || !control->GetSafeHwnd())
        return;
    constexpr UINT kOnly = SWP_NOZORDER | SWP_NOACTIVATE;
    // Sizes are unsigned and read with LOWORD and HIWORD. Positions can be negative and need the
    // signed macros: x = -5 would come out of LOWORD as 65531. The flags make SetWindowPos ignore
    // the zeros in the unused pair.
    if (message == WM_SIZE)
        control->SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), kOnly | SWP_NOMOVE);
    else
        control->SetWindowPos(nullptr, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 0, 0, kOnly | SWP_NOSIZE);
}

// The entry point for the window's messages. Control events, item messages, column commands and
// the wheel are finished here; size, move, timer, destroy and enable are handled and then go on to
// the base class as well.
LRESULT CZQ_ZQTLCBaseListbox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_USER: return OnControlEvent(static_cast<int>(wParam), lParam);
    case kTreeListItemMessage: return OnItemMessage(wParam, lParam);
    case WM_COMMAND:
        if (LOWORD(wParam) >= kFirstColumnCommand && LOWORD(wParam) <= kLastColumnCommand) {
            OnColumnMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: return OnMouseWheel(wParam, lParam);
    case WM_CREATE: {
        // The base class goes first, and listeners hear of the new window only if it agreed to the
        // creation.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (result == -1)
            return -1;
        return HandleCreated(reinterpret_cast<CREATESTRUCT*>(lParam)) ? 0 : -1;
    }
    case WM_SIZE:
    case WM_MOVE: FollowWindow(message, lParam); break;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); break;
    // Runs before the base class sees the message, while the window and the view are still in
    // place for deleting the items.
    case WM_DESTROY: OnDestroy(); break;
    case WM_ENABLE: OnEnable(wParam != 0); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
