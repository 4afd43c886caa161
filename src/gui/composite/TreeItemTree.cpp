/*
 * Keeps a tree of list items under a hidden root element and tells a host object when layout,
 * scrolling or drawing must follow a change. The public inserts funnel into one routine that links
 * the element and counts it, and the walks share one pre-order step that differs only in when it
 * descends. Handles pass a check that records an error for null or marker values, while parent
 * arguments go through a resolver that turns null and TLI_ROOT into the hidden root. Sorting
 * reorders a vector of children and then rewrites the links from it; that vector and its buffers
 * are shared by all sorts of one tree.
 */
#include "gui/composite/TreeItemTree.h"

#include "platform/win32/Errors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

// Compares only against null and the marker values and never reads the item, so a handle to an
// item already freed still passes. Callers must drop such handles themselves.
bool IsRealItem(HTLITEM item)
{
    return item && item != TLI_ROOT && item != TLI_FIRST && item != TLI_LAST && item != TLI_SORT;
}

void TreeListErrorHistory::Push(HRESULT code)
{
    // The source and target ranges overlap by one place, so the copy runs from the back: entry 8
    // goes to 9 first, then 7 to 8, down to 0 to 1. The old entry 9 is lost.
    std::copy_backward(m_codes.begin(), m_codes.end() - 1, m_codes.end());
    m_codes[0] = code;
}

HRESULT TreeListErrorHistory::Get(int index) const
{
    // Negative indexes answer E_FAIL too. Entries not yet filled are zero, which reads as S_OK.
    return index >= 0 && index < kEntries ? m_codes[static_cast<size_t>(index)] : E_FAIL;
}

namespace {

// The state bits SetItemState stores: everything but expanded and the
// change-shown argument bit.
constexpr DWORD kSettableState = 0x5FB;

} // namespace

// A null host is replaced by the do-nothing member, so m_host is never null and the calls through
// it need no test.
CZQTreeItemTree::CZQTreeItemTree(TreeItemTreeHost* host) : m_host(host ? host : &m_noHost)
{
    // The root counts as shown and expanded so that code testing an item's state can treat it like
    // an open item.
    m_root.state = TLIS_SHOWN | TLIS_EXPANDED;
}

CZQTreeItemTree::~CZQTreeItemTree()
{
    // Only DeleteSubtree is used, which makes no host calls, so the host may already be gone here.
    // Items detached earlier are not reached from the root and remain with whoever detached them.
    while (HTLITEM child = m_root.FirstChild())
        DeleteSubtree(child);
}

TLCTextCallback CZQTreeItemTree::SetTextCallback(TLCTextCallback callback)
{
    m_textCallback = callback;
    return callback;
}

// Gate for handles from callers: the item comes back unchanged when it is real, so callers can
// test the result and go on using their own variable.
HTLITEM CZQTreeItemTree::Checked(HTLITEM item)
{
    if (IsRealItem(item))
        return item;
    m_errors.Push(E_POINTER);
    return nullptr;
}

void CZQTreeItemTree::CopyText(HTLITEM item, const char* text)
{
    // strncpy writes no terminator when the text fills the space, hence the explicit one in the
    // last byte. Longer text is cut without an error.
    std::strncpy(item->text, text, kTreeElementTextSize - 1);
    item->text[kTreeElementTextSize - 1] = '\0';
}

// ---- insertion and removal ----

HTLITEM CZQTreeItemTree::Insert(HTLITEM element, const char* text, DWORD_PTR data, HTLITEM parent, HTLITEM after)
{
    // A real `after` must be a child of the resolved parent: the element is linked beside `after`,
    // but it is the parent's child list that is passed along to be counted.
    parent = Resolve(parent);
    // Null and TLI_LAST both mean the end. For a parent without children the lookup finds no last
    // child, and the element goes in at the head.
    if (!after || after == TLI_LAST)
        after = parent->LastChild();
    if (!element && !(element = CreateTreeElement(TLIS_SHOWN)))
        return nullptr;
    // Counted only after creation has succeeded, so a failed allocation leaves the count alone. An
    // element linked back in adds one, matching the one that Detach took off; its descendants
    // stayed counted all along.
    ++m_count;
    // Zero data and null text mean "leave as is". InsertElement relies on this so that a detached
    // element keeps its own data and text.
    if (data)
        element->data = data;
    if (text)
        CopyText(element, text);
    if (after == TLI_FIRST || !after || parent->children.IsEmpty() || !IsRealItem(after))
        ListAddHead(&parent->children, element);
    else
        ListInsert(&parent->children, element, after);
    element->parent = parent;
    m_host->InvalidateLayout();
    return element;
}

HTLITEM CZQTreeItemTree::InsertItem(const char* text, DWORD_PTR data, HTLITEM parent, HTLITEM after)
{
    if (!text) {
        m_errors.Push(E_POINTER);
        return nullptr;
    }
    return Insert(nullptr, text, data, parent, after);
}

HTLITEM CZQTreeItemTree::InsertDataItem(DWORD_PTR data, HTLITEM parent, HTLITEM after)
{
    return Insert(nullptr, "", data, parent, after);
}

HTLITEM CZQTreeItemTree::InsertTextItem(const char* text, HTLITEM parent, HTLITEM after)
{
    return InsertItem(text, 0, parent, after);
}

HTLITEM CZQTreeItemTree::InsertItemWithState(const char* text, DWORD_PTR data, DWORD state, HTLITEM parent,
                                             HTLITEM after)
{
    // A new item starts out shown, and SetItemState keeps that bit unless TLIS_CHANGE_SHOWN is in
    // the state. To insert a hidden item, pass TLIS_CHANGE_SHOWN without TLIS_SHOWN.
    HTLITEM item = InsertItem(text, data, parent, after);
    if (item)
        SetItemState(item, state);
    return item;
}

HTLITEM CZQTreeItemTree::InsertDataItemWithState(DWORD_PTR data, DWORD state, HTLITEM parent, HTLITEM after)
{
    return InsertItemWithState("", data, state, parent, after);
}

HTLITEM CZQTreeItemTree::InsertTextItemWithState(const char* text, DWORD state, HTLITEM parent, HTLITEM after)
{
    return InsertItemWithState(text, 0, state, parent, after);
}

// The element must have been detached before: it is linked into the new list without being taken
// out of an old one.
HTLITEM CZQTreeItemTree::InsertElement(HTLITEM element, HTLITEM parent, HTLITEM after)
{
    if (!Checked(element))
        return nullptr;
    return Insert(element, nullptr, 0, parent, after);
}

// Drawing state is reset first because the host may still hold handles to the items just removed,
// which a later layout or event could otherwise use.
void CZQTreeItemTree::AfterRemoval(bool announce)
{
    m_host->ResetDrawingState();
    m_host->InvalidateLayout();
    if (announce)
        m_host->ContentChanged();
}

// Takes the item out with its subtree still attached and frees nothing. The caller then owns it
// and either links it back with InsertElement or frees it with DeleteItem. An item that has no
// parent answers 0 without recording an error.
int CZQTreeItemTree::Detach(HTLITEM item, bool announce)
{
    if (!Checked(item) || !item->parent)
        return 0;
    --m_count;
    // The item is unlinked while its parent pointer is still set, since the count to lower is
    // reached through it.
    ListRemove(item, &item->parent->children.count);
    item->parent = nullptr;
    AfterRemoval(announce);
    return 1;
}

int CZQTreeItemTree::DetachItem(HTLITEM item) { return Detach(item, true); }

int CZQTreeItemTree::DetachItemQuiet(HTLITEM item) { return Detach(item, false); }

void CZQTreeItemTree::DeleteSubtree(HTLITEM item)
{
    // Depth first without recursion: deep trees must not exhaust the stack.
    HTLITEM current = item;
    // Each round goes down to a leaf, frees it and resumes at its parent, so children go before
    // their parents. For an item with children A (holding A1) and B the order is A1, A, B, item.
    while (true) {
        while (HTLITEM child = current->FirstChild())
            current = child;
        // A detached item was counted out when it left the tree.
        HTLITEM parent = current->parent;
        // The parent is read before the element is freed because the climb needs it afterwards.
        // Only a detached top item has none, and then the loop must end there.
        if (parent) {
            ListRemove(current, &parent->children.count);
            --m_count;
        }
        current->parent = nullptr;
        FreeTreeElement(current);
        if (current == item || !parent)
            return;
        current = parent;
    }
}

int CZQTreeItemTree::DeleteItem(HTLITEM item)
{
    if (!Checked(item))
        return 0;
    DeleteSubtree(item);
    AfterRemoval(true);
    return 1;
}

int CZQTreeItemTree::DeleteAllItems()
{
    while (HTLITEM child = m_root.FirstChild())
        DeleteSubtree(child);
    m_sorting = Sorting(); // an emptied list gives back what its sorts kept
    m_host->ScrollToOrigin();
    AfterRemoval(true);
    return 1;
}

// ---- expansion ----

bool CZQTreeItemTree::CanExpand(HTLITEM item) const
{
    // With the on-demand style an item without children can still be expanded, so its TLN_EXPANDED
    // event reaches the owner.
    return item->children.count > 0 || (m_style & TLS_CHILDREN_ON_DEMAND);
}

// With a vector the event is only noted and ExpandEx sends it later; without one it goes to the
// host at once, and a collapse also brings the scroll position back into range.
void CZQTreeItemTree::Report(int event, HTLITEM item, std::vector<HTLITEM>* collected)
{
    if (collected) {
        collected->push_back(item);
        return;
    }
    m_host->ItemEvent(event, item);
    if (event == TLN_COLLAPSED)
        m_host->ClampScrollPosition();
}

void CZQTreeItemTree::CollapseDescendants(HTLITEM top, HTLITEM item, bool recursive, std::vector<HTLITEM>* collected)
{
    // The walk covers the whole subtree even when not recursive, because a selected item at any
    // depth must hand its selection to `top`. The flag decides only whether expanded descendants
    // are closed as well.
    for (HTLITEM child = item->FirstChild(); child; child = child->NextSibling()) {
        if (recursive && (child->state & TLIS_EXPANDED)) {
            child->state &= ~TLIS_EXPANDED;
            Report(TLN_COLLAPSED, child, collected);
        }
        if (child->state & TLIS_SELECTED) {
            // The selection moves up to the collapsed item.
            child->state &= ~TLIS_SELECTED;
            top->state |= TLIS_SELECTED;
        }
        CollapseDescendants(top, child, recursive, collected);
    }
}

void CZQTreeItemTree::ExpandOne(HTLITEM item, int code, bool recursive, std::vector<HTLITEM>* collected)
{
    switch (code) {
    case TLE_EXPAND:
        if (!CanExpand(item))
            return;
        if (!(item->state & TLIS_EXPANDED)) {
            item->state |= TLIS_EXPANDED;
            Report(TLN_EXPANDED, item, collected);
        }
        // Descends even if the item was already open, so closed items further down are reached.
        // Descendants without children are skipped, also in the on-demand style.
        if (recursive)
            for (HTLITEM child = item->FirstChild(); child; child = child->NextSibling())
                if (child->children.count > 0)
                    ExpandOne(child, TLE_EXPAND, true, collected);
        return;
    case TLE_COLLAPSE:
        if (item->state & TLIS_EXPANDED) {
            item->state &= ~TLIS_EXPANDED;
            Report(TLN_COLLAPSED, item, collected);
        }
        CollapseDescendants(item, item, recursive, collected);
        return;
    case TLE_TOGGLE:
        // The direction is chosen once from the top item; its descendants then all follow that
        // direction instead of each flipping its own state.
        ExpandOne(item, (item->state & TLIS_EXPANDED) ? TLE_COLLAPSE : TLE_EXPAND, recursive, collected);
        return;
    case TLE_COLLAPSERESET:
        // DeleteItem is used per child, so the host gets a content-changed call for each one,
        // before the collapse is reported.
        while (HTLITEM child = item->FirstChild())
            DeleteItem(child);
        m_host->RedrawItems();
        Report(TLN_COLLAPSED, item, collected);
        return;
    default: return;
    }
}

int CZQTreeItemTree::ExpandEx(HTLITEM item, int code, bool recursive)
{
    // The root itself is never opened or closed; the code is applied to each top-level item, and
    // the result is 1 if any of them succeeded. The next sibling is read first, so the loop does
    // not need the child's links after handling it.
    if (item == TLI_ROOT) {
        int any = 0;
        for (HTLITEM child = m_root.FirstChild(); child;) {
            HTLITEM next = child->NextSibling();
            any |= ExpandEx(child, code, recursive);
            child = next;
        }
        return any ? 1 : 0;
    }
    if (!Checked(item))
        return 0;
    m_host->InvalidateLayout();
    if (!recursive) {
        ExpandOne(item, code, false, nullptr);
    } else {
        // Events are held back until the whole subtree has its new state, so a handler never sees
        // it half changed. The scroll position is then adjusted once rather than per item.
        std::vector<HTLITEM> collected;
        collected.reserve(500);
        ExpandOne(item, code, true, &collected);
        int event = (code == TLE_EXPAND) ? TLN_EXPANDED : TLN_COLLAPSED;
        // The toggle has already been carried out, so the item's present state tells which way it
        // went and which event fits all collected items.
        if (code == TLE_TOGGLE)
            event = (item->state & TLIS_EXPANDED) ? TLN_EXPANDED : TLN_COLLAPSED;
        for (HTLITEM reported : collected)
            m_host->ItemEvent(event, reported);
        if (event == TLN_COLLAPSED && !collected.empty())
            m_host->ClampScrollPosition();
    }
    m_host->RedrawItems();
    return 1;
}

// ---- walks ----

HTLITEM CZQTreeItemTree::GetChildItem(HTLITEM item)
{
    if (item == TLI_ROOT)
        return m_root.FirstChild();
    return Checked(item) ? item->FirstChild() : nullptr;
}

HTLITEM CZQTreeItemTree::GetNextSiblingItem(HTLITEM item) { return Checked(item) ? item->NextSibling() : nullptr; }

HTLITEM CZQTreeItemTree::GetPrevSiblingItem(HTLITEM item) { return Checked(item) ? item->PrevSibling() : nullptr; }

HTLITEM CZQTreeItemTree::GetParentItem(HTLITEM item)
{
    if (!Checked(item))
        return nullptr;
    // Top-level items answer null, which keeps the hidden root from reaching callers as if it were
    // an item.
    return item->parent == &m_root ? nullptr : item->parent;
}

HTLITEM CZQTreeItemTree::GetNextVisibleItem(HTLITEM item)
{
    // A hidden item that is expanded is still entered, so its shown children are found. Ancestors
    // of the starting item are not checked for being collapsed.
    HTLITEM found = nullptr;
    if (item == TLI_ROOT)
        found = m_root.FirstChild();
    else if (Checked(item))
        found = NextInPreOrder(item, &m_root, (item->state & TLIS_EXPANDED) != 0);
    // A hidden item is passed over, the walk going on from it.
    while (found && !(found->state & TLIS_SHOWN))
        found = NextInPreOrder(found, &m_root, (found->state & TLIS_EXPANDED) != 0);
    return found;
}

HTLITEM CZQTreeItemTree::GetPrevVisibleItem(HTLITEM item)
{
    if (item == TLI_ROOT)
        return m_root.FirstChild();
    if (!Checked(item))
        return nullptr;
    HTLITEM found = item;
    do {
        // The item before this one is the deepest last item of the previous sibling's open part,
        // or else the parent. With A open over A1 and A2, followed by B, the step from B gives A2
        // and the step from A1 gives A.
        if (HTLITEM previous = found->PrevSibling()) {
            found = previous;
            while ((found->state & TLIS_EXPANDED) && found->children.count > 0)
                found = found->LastChild();
        } else {
            found = found->parent == &m_root ? nullptr : found->parent;
        }
    } while (found && !(found->state & TLIS_SHOWN));
    return found;
}

HTLITEM CZQTreeItemTree::NextInPreOrder(HTLITEM item, HTLITEM within, bool descend) const
{
    if (descend && item->children.count > 0)
        return item->FirstChild();
    // Climbs until some level has a next sibling, stopping at `within` so that the walk never
    // leaves its subtree. `within` must therefore be an ancestor of the item or the item itself.
    for (HTLITEM up = item; up && up != within; up = up->parent)
        if (HTLITEM next = up->NextSibling())
            return next;
    return nullptr;
}

HTLITEM CZQTreeItemTree::FindFirstWithBits(HTLITEM below, DWORD bits, bool without, bool expandedOnly)
{
    below = Resolve(below);
    for (HTLITEM item = below->FirstChild(); item;
         item = NextInPreOrder(item, below, !expandedOnly || (item->state & TLIS_EXPANDED))) {
        const bool has = (item->state & bits) != 0;
        // One comparison serves both searches: with `without` false it accepts an item having any
        // of the bits, with it true an item having none.
        if (has != without)
            return item;
    }
    return nullptr;
}

HTLITEM CZQTreeItemTree::GetSelectedItem() { return FindFirstWithBits(TLI_ROOT, TLIS_SELECTED, false, true); }

HTLITEM CZQTreeItemTree::GetNextSelectedItem(HTLITEM item)
{
    if (!Checked(item))
        return nullptr;
    for (HTLITEM next = GetNextVisibleItem(item); next; next = GetNextVisibleItem(next))
        if (next->state & TLIS_SELECTED)
            return next;
    return nullptr;
}

// Counts hidden selected items too, as long as their ancestors are open, whereas
// GetNextSelectedItem passes over hidden ones.
int CZQTreeItemTree::GetSelectedCount()
{
    int count = 0;
    for (HTLITEM item = m_root.FirstChild(); item;
         item = NextInPreOrder(item, &m_root, (item->state & TLIS_EXPANDED) != 0))
        count += (item->state & TLIS_SELECTED) != 0;
    return count;
}

HTLITEM CZQTreeItemTree::GetNextItem(HTLITEM item, int code)
{
    switch (code) {
    case TLGN_ROOT: return GetChildItem(nullptr);
    case TLGN_NEXT: return GetNextSiblingItem(item);
    case TLGN_PREVIOUS: return GetPrevSiblingItem(item);
    case TLGN_PARENT: return GetParentItem(item);
    case TLGN_CHILD: return GetChildItem(item);
    case TLGN_FIRSTVISIBLE: {
        HTLITEM top = m_host->TopDrawnItem();
        return top ? top : GetNextVisibleItem(TLI_ROOT);
    }
    case TLGN_NEXTVISIBLE: return GetNextVisibleItem(item);
    // Unlike GetSelectedItem, this search also enters collapsed items.
    case TLGN_FIRSTSELECTED: return FindFirstWithBits(TLI_ROOT, TLIS_SELECTED, false, false);
    default: return nullptr;
    }
}

HTLITEM CZQTreeItemTree::GetRelatedItem(HTLITEM item, int code)
{
    // Bad handles answer null here without an entry in the error history.
    if (!IsRealItem(item))
        return nullptr;
    switch (code) {
    case TLRI_NEXT_OR_CHILD: {
        HTLITEM next = item->NextSibling();
        return next ? next : item->FirstChild();
    }
    case TLRI_CHILD_OR_NEXT: {
        HTLITEM child = item->FirstChild();
        return child ? child : item->NextSibling();
    }
    case TLRI_PREVIOUS_SUBTREE_END: {
        HTLITEM previous = item->PrevSibling();
        if (!previous)
            return nullptr;
        HTLITEM last = previous;
        // Stepping to the next sibling, or to the first child when there is none, ends at the
        // bottom of the last branch, whether open or not. If the previous sibling holds P1 and P2,
        // and P2 holds P21, the steps are P1, P2, P21.
        for (HTLITEM step = previous->FirstChild(); step; step = GetRelatedItem(step, TLRI_NEXT_OR_CHILD))
            last = step;
        return last;
    }
    case TLRI_SELECTION_END_UP:
    case TLRI_SELECTION_END_DOWN: {
        const int step = code == TLRI_SELECTION_END_UP ? TLRI_PREVIOUS_SUBTREE_END : TLRI_CHILD_OR_NEXT;
        HTLITEM last = item;
        // The starting item's own selection is not tested, so it is the answer when its neighbour
        // is unselected. Neither step climbs to a parent, so a run also ends at the first sibling
        // going up, or at a childless last sibling going down.
        for (HTLITEM next = GetRelatedItem(last, step); next && (next->state & TLIS_SELECTED);
             next = GetRelatedItem(last, step))
            last = next;
        return last;
    }
    default: return nullptr;
    }
}

bool CZQTreeItemTree::ItemHasChildren(HTLITEM item) { return Checked(item) && item->children.count > 0; }

bool CZQTreeItemTree::IsBelow(HTLITEM item, HTLITEM ancestor) const
{
    if (!IsRealItem(item) || !ancestor)
        return false;
    // Starts at the parent, so an item is not below itself. The ancestor is compared as given: for
    // the root pass Root(), not TLI_ROOT.
    for (HTLITEM up = item->parent; up; up = up->parent)
        if (up == ancestor)
            return true;
    return false;
}

// ---- item fields ----

std::string CZQTreeItemTree::GetItemText(HTLITEM item) { return Checked(item) ? item->text : ""; }

int CZQTreeItemTree::SetItemText(HTLITEM item, const char* text)
{
    if (!Checked(item) || !text)
        return 0;
    CopyText(item, text);
    m_host->RedrawItems();
    return 1;
}

DWORD_PTR CZQTreeItemTree::GetItemData(HTLITEM item) { return Checked(item) ? item->data : static_cast<DWORD_PTR>(-1); }

int CZQTreeItemTree::SetItemData(HTLITEM item, DWORD_PTR data)
{
    if (!Checked(item))
        return 0;
    item->data = data;
    m_host->RedrawItems();
    return 1;
}

// ---- state ----

DWORD CZQTreeItemTree::GetItemState(HTLITEM item) { return Checked(item) ? item->state : 0; }

DWORD CZQTreeItemTree::SetItemState(HTLITEM item, DWORD state)
{
    if (!Checked(item))
        return 0;
    const DWORD old = item->state;
    // Without TLIS_CHANGE_SHOWN the caller's shown bit is replaced by the current one, so a state
    // built only for selection cannot hide the item by accident.
    if (!(state & TLIS_CHANGE_SHOWN))
        state = (state & ~TLIS_SHOWN) | (old & TLIS_SHOWN);
    // Bits outside the mask keep their old value, which leaves opening and closing to the
    // expansion code with its events.
    item->state = (old & ~kSettableState) | (state & kSettableState);
    if ((state ^ old) & (TLIS_SHOWN | TLIS_EXPANDED)) {
        m_host->InvalidateLayout();
        m_host->ClampScrollPosition();
    }
    m_host->RedrawItems();
    return old;
}

DWORD CZQTreeItemTree::ModifyItemState(HTLITEM item, DWORD add, DWORD remove)
{
    if (!Checked(item))
        return 0;
    // A bit in both masks ends up cleared. To hide an item, put TLIS_CHANGE_SHOWN in `add` and
    // TLIS_SHOWN in `remove`.
    return SetItemState(item, (item->state | add) & ~remove);
}

void CZQTreeItemTree::SetSubtreeBits(HTLITEM item, DWORD bits, bool set)
{
    item = Resolve(item);
    // The bits are written directly, without the mask of SetItemState and without events, and the
    // item itself is left as it is.
    for (HTLITEM d = item->FirstChild(); d; d = NextInPreOrder(d, item, true))
        d->state = set ? (d->state | bits) : (d->state & ~bits);
    if (bits & (TLIS_SHOWN | TLIS_EXPANDED))
        m_host->InvalidateLayout();
}

bool CZQTreeItemTree::DescendsInDisplayWalk(HTLITEM item) const
{
    // Any view mode other than 0 makes the walk enter collapsed items as well.
    return m_viewMode != 0 || (item->state & TLIS_EXPANDED);
}

int CZQTreeItemTree::DisplayIndex(HTLITEM parent, HTLITEM item)
{
    if (!item) {
        m_errors.Push(E_POINTER);
        return 0;
    }
    parent = Resolve(parent);
    // Counts in pre-order from 0: with A open over A1 and A2, followed by B, the index of B is 3.
    // ItemAtIndex is the inverse in view mode 0.
    int index = 0;
    for (HTLITEM d = parent->FirstChild(); d; d = NextInPreOrder(d, parent, (d->state & TLIS_EXPANDED) != 0), ++index)
        if (d == item)
            return index;
    return -1;
}

HTLITEM CZQTreeItemTree::ItemAtIndex(HTLITEM parent, int index)
{
    if (index < 0) {
        m_errors.Push(E_INVALIDARG);
        return nullptr;
    }
    parent = Resolve(parent);
    for (HTLITEM d = parent->FirstChild(); d; d = NextInPreOrder(d, parent, DescendsInDisplayWalk(d)))
        if (index-- == 0)
            return d;
    return nullptr;
}

void CZQTreeItemTree::SetRangeBits(HTLITEM root, DWORD bits, bool set, HTLITEM first, HTLITEM second)
{
    // A single given end makes a range of one item; with neither there is nothing to do and no
    // redraw.
    if (!first)
        first = second;
    if (!second)
        second = first;
    if (!first)
        return;
    root = Resolve(root);
    // The walk runs forward only and starts marking at `first`, so the ends are put in display
    // order beforehand.
    if (DisplayIndex(root, second) < DisplayIndex(root, first))
        std::swap(first, second);
    bool inside = false;
    for (HTLITEM d = root->FirstChild(); d; d = NextInPreOrder(d, root, DescendsInDisplayWalk(d))) {
        inside = inside || d == first;
        if (inside)
            d->state = set ? (d->state | bits) : (d->state & ~bits);
        if (d == second)
            break;
    }
    m_host->RedrawItems();
}

// ---- sorting ----

void CZQTreeItemTree::SortList(HTLITEM parent, const std::function<int(HTLITEM, HTLITEM)>& compare)
{
    CollectChildren(parent);
    // Stable: items without data compare equal to every other, which is no
    // strict order, and std::sort may then run past the range.
    std::stable_sort(m_sorting.children.begin(), m_sorting.children.end(),
                     [&](HTLITEM a, HTLITEM b) { return compare(a, b) < 0; });
    RelinkChildren(parent);
}

void CZQTreeItemTree::RelinkChildren(HTLITEM parent)
{
    // Each item's links are written outright, reading nothing of the item,
    // so that its cache misses overlap.
    const std::vector<HTLITEM>& order = m_sorting.children;
    // The vector must hold exactly the children already in the list, since the count is not
    // touched. For the order B, A the links become head, B, A, tail, in both directions.
    TreeListHeader& list = parent->children;
    TreeListNode* before = &list.head;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 16 < order.size())
            __builtin_prefetch(order[i + 16], 1);
        before->next = order[i];
        order[i]->prev = before;
        before = order[i];
    }
    before->next = &list.tail;
    list.tail.prev = before;
    // Marks the vector as this parent's order, which lets the next sort try it before walking the
    // list.
    m_sorting.parent = parent;
}

namespace {

// A sort key: the text folded to lower case (as strcasecmp compares), so that
// the sort compares bytes.
void AppendFolded(std::string& keys, const char* text)
{
    const size_t at = keys.size(), length = std::strlen(text);
    keys.resize(at + length);
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // Only A to Z are folded, 'B' (66) becoming 'b' (98); other bytes, including those of
        // accented letters, are compared as they are.
        keys[at + i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
}

} // namespace

bool CZQTreeItemTree::MayHoldChildrenOf(HTLITEM parent) const
{
    const std::vector<HTLITEM>& order = m_sorting.children;
    // Looks only at the vector and the parent, never into a kept item, because those may have been
    // freed since the last sort.
    return parent == m_sorting.parent && order.size() == static_cast<size_t>(parent->children.count) &&
           !order.empty() && order.front() == parent->FirstChild();
}

bool CZQTreeItemTree::IsLinkedAfterPrevious(size_t i) const
{
    // Reads the item at i - 1, so calls must go upwards from 0 and stop at the first false. Index
    // 0 needs no read, its place having been settled by MayHoldChildrenOf.
    return i == 0 || m_sorting.children[i - 1]->next == m_sorting.children[i];
}

bool CZQTreeItemTree::HoldsChildrenOf(HTLITEM parent) const
{
    if (!MayHoldChildrenOf(parent))
        return false;
    const std::vector<HTLITEM>& order = m_sorting.children;
    for (size_t i = 1; i < order.size(); ++i) {
        // The prefetched item may no longer exist. That is allowed because a prefetch is only a
        // hint and does not fault on a bad address.
        if (i + 16 < order.size())
            __builtin_prefetch(order[i + 16]);
        if (!IsLinkedAfterPrevious(i))
            return false;
    }
    return true;
}

void CZQTreeItemTree::WalkChildren(HTLITEM parent)
{
    // The claim is withdrawn until RelinkChildren has written the links in the new order. Clearing
    // the vector keeps its memory for reuse.
    m_sorting.parent = nullptr;
    m_sorting.children.clear();
    for (HTLITEM child = parent->FirstChild(); child; child = child->NextSibling())
        m_sorting.children.push_back(child);
}

void CZQTreeItemTree::CollectChildren(HTLITEM parent)
{
    if (!HoldsChildrenOf(parent))
        WalkChildren(parent);
}

bool CZQTreeItemTree::MakeKeys(const std::function<const char*(HTLITEM)>& textOf, bool checkLinks)
{
    // An item without a text keeps its place and the others sort around it.
    const std::vector<HTLITEM>& slots = m_sorting.children;
    m_sorting.keyed.clear();
    m_sorting.keyedSlots.clear();
    m_sorting.keys.Clear(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i + 8 < slots.size())
            __builtin_prefetch(slots[i + 8]);
        // The link is tested before textOf sees the item, so a stale item is never read.
        if (checkLinks && !IsLinkedAfterPrevious(i))
            return false;
        if (const char* text = textOf(slots[i])) {
            // The text is copied straight away, which allows textOf to return the same buffer each
            // time. Each key needs its entry in both `keyed` and `keyedSlots`, as all three are
            // matched by position.
            AppendFolded(m_sorting.keys.Bytes(), text);
            m_sorting.keys.EndKey();
            m_sorting.keyed.push_back(slots[i]);
            m_sorting.keyedSlots.push_back(static_cast<uint32_t>(i));
        }
    }
    return true;
}

void CZQTreeItemTree::SortByKeys(HTLITEM parent, bool ascending, const std::function<const char*(HTLITEM)>& textOf)
{
    // The last sort's order is checked link by link as the keys are made,
    // each item's line read once; a list changed since is walked again.
    const bool held = MayHoldChildrenOf(parent);
    if (!held)
        WalkChildren(parent);
    // When a link fails midway, the keys are made anew from a fresh walk, so textOf can be called
    // twice for an item in one sort.
    if (!MakeKeys(textOf, held)) {
        WalkChildren(parent);
        MakeKeys(textOf, false);
    }
    std::vector<HTLITEM>& slots = m_sorting.children;
    const std::vector<uint32_t>& order = m_sorting.keys.Order(ascending);
    // The sorted items are dealt out to the places that keyed items held. With x (no text), "pear"
    // and "Fig", `keyedSlots` is 1, 2 and the ascending order is 1, 0, giving x, "Fig", "pear".
    // `keyed` is a separate copy because the slots are overwritten meanwhile.
    for (size_t i = 0; i < order.size(); ++i)
        slots[m_sorting.keyedSlots[i]] = m_sorting.keyed[order[i]];
    RelinkChildren(parent);
}

void CZQTreeItemTree::SortListByColumnText(HTLITEM parent, const char* column, bool ascending)
{
    char buffer[1024];
    SortByKeys(parent, ascending, [&](HTLITEM item) -> const char* {
        if (!item->data)
            return nullptr;
        // Buffer and format are set afresh for each item, so a callback that writes nothing yields
        // an empty text and not the previous item's.
        buffer[0] = '\0';
        UINT format = 0x800;
        m_textCallback(item->data, buffer, sizeof buffer, column, &format);
        return buffer;
    });
}

int CZQTreeItemTree::SortChildrenEx(HTLITEM parent, bool ascending, bool recursive, int)
{
    parent = Resolve(parent);
    if (parent->children.count > 0) {
        SortByKeys(parent, ascending, [](HTLITEM item) -> const char* { return item->text; });
        // The text sort goes down level by level when asked to.
        if (recursive)
            for (HTLITEM child = parent->FirstChild(); child; child = child->NextSibling())
                if (child->children.count > 0)
                    SortChildrenEx(child, ascending, true, 0);
    }
    m_host->InvalidateLayout();
    return 1;
}

int CZQTreeItemTree::SortChildrenByColumnEx(HTLITEM parent, int column, bool ascending, bool recursive,
                                            TLCCompareFunc compare)
{
    // This test also guarantees a text callback for the branch below that sorts without a compare
    // function.
    if (!m_textCallback && !compare)
        return 0;
    parent = Resolve(parent);
    char key[16];
    std::snprintf(key, sizeof key, "%d", column);
    // Items without data compare equal to everything, and descending order only flips the sign, so
    // ties keep their order in both directions.
    const auto byData = [&](HTLITEM a, HTLITEM b) {
        if (!a->data || !b->data)
            return 0;
        const int order = compare(a->data, b->data, column);
        return ascending ? order : -order;
    };
    // The parent's own children stay in place; what gets sorted is the list below each of them.
    // The first entry of such a list decides for all: without data there, the list and everything
    // under it are skipped.
    for (HTLITEM child = parent->FirstChild(); child; child = child->NextSibling()) {
        HTLITEM first = child->FirstChild();
        if (!first || !first->data)
            continue;
        if (compare)
            SortList(child, byData);
        else
            SortListByColumnText(child, key, ascending);
        if (recursive)
            SortChildrenByColumnEx(child, column, ascending, true, compare);
    }
    m_host->InvalidateLayout();
    return 1;
}
