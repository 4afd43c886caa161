// The item tree of a tree-list control: insertion, detaching, deleting and
// moving items, expanding and collapsing, walks in sibling, child and
// display order, state bits (alone, over subtrees and display-order
// ranges), items by index and sorting by text or by column. Bad handles never
// raise: they push a result code into the ten-entry error history and the
// operation answers 0, null or -1. What the control must do when the tree
// changes (relayout, redraw, events) it hears through TreeItemTreeHost.
#pragma once

#include "gui/composite/SortKeys.h"
#include "gui/composite/TreeElementPool.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

using HTLITEM = TreeElement*;

// Handle values that are never items.
inline const HTLITEM TLI_ROOT = reinterpret_cast<HTLITEM>(uintptr_t{0xFFFF0000});
inline const HTLITEM TLI_FIRST = reinterpret_cast<HTLITEM>(uintptr_t{0xFFFF0001});
inline const HTLITEM TLI_LAST = reinterpret_cast<HTLITEM>(uintptr_t{0xFFFF0002});
inline const HTLITEM TLI_SORT = reinterpret_cast<HTLITEM>(uintptr_t{0xFFFF0003});
bool IsRealItem(HTLITEM item);

// Codes of GetNextItem.
constexpr int TLGN_ROOT = 0;
constexpr int TLGN_NEXT = 1;
constexpr int TLGN_PREVIOUS = 2;
constexpr int TLGN_PARENT = 3;
constexpr int TLGN_CHILD = 4;
constexpr int TLGN_FIRSTVISIBLE = 5;
constexpr int TLGN_NEXTVISIBLE = 6;
constexpr int TLGN_FIRSTSELECTED = 9;

// Codes of Expand.
constexpr int TLE_COLLAPSE = 1;
constexpr int TLE_EXPAND = 2;
constexpr int TLE_TOGGLE = 3;
constexpr int TLE_COLLAPSERESET = 0x8000;

// Codes of GetRelatedItem.
constexpr int TLRI_NEXT_OR_CHILD = 1;
constexpr int TLRI_CHILD_OR_NEXT = 2;
constexpr int TLRI_PREVIOUS_SUBTREE_END = 4;
constexpr int TLRI_SELECTION_END_UP = 8;
constexpr int TLRI_SELECTION_END_DOWN = 16;

// Item events of the tree.
constexpr int TLN_COLLAPSED = 8;
constexpr int TLN_EXPANDED = 9;

// Style bit: whether an item has children is asked of the owner.
constexpr DWORD TLS_CHILDREN_ON_DEMAND = 0x800;

// The column text of an item: (data, buffer, size, column key as decimal
// text, DrawText flags in and out).
using TLCTextCallback = void (*)(DWORD_PTR data, char* buffer, int size, const char* column, UINT* format);
// Compares the data values of two items for a column.
using TLCCompareFunc = int (*)(DWORD_PTR first, DWORD_PTR second, int column);

class TreeListErrorHistory {
public:
    static constexpr int kEntries = 10;
    void Push(HRESULT code);
    // Entry 0 is the newest; E_FAIL for 10 and above.
    HRESULT Get(int index) const;

private:
    std::array<HRESULT, kEntries> m_codes{};
};

// What the control does when the tree changes; each entry does nothing by
// default.
class TreeItemTreeHost {
public:
    virtual ~TreeItemTreeHost() = default;
    virtual void InvalidateLayout() {}
    // After a change of shown or expanded items: keeps the scroll position
    // inside the content.
    virtual void ClampScrollPosition() {}
    virtual void RedrawItems() {}
    // Forgets the items found while drawing (top, above the top, bottom,
    // pressed) and the drop target of the selection snapshot.
    virtual void ResetDrawingState() {}
    virtual void ScrollToOrigin() {}
    // Events 8 (collapsed) and 9 (expanded).
    virtual void ItemEvent(int event, HTLITEM item)
    {
        (void)event;
        (void)item;
    }
    // Event 15: the content changed (sent with the selection snapshot).
    virtual void ContentChanged() {}
    // The topmost drawn item; without a layout the first shown item.
    virtual HTLITEM TopDrawnItem() { return nullptr; }
};

class CZQTreeItemTree {
public:
    explicit CZQTreeItemTree(TreeItemTreeHost* host = nullptr);
    ~CZQTreeItemTree(); // deletes every item
    CZQTreeItemTree(const CZQTreeItemTree&) = delete;
    CZQTreeItemTree& operator=(const CZQTreeItemTree&) = delete;

    void SetHost(TreeItemTreeHost* host) { m_host = host ? host : &m_noHost; }
    TreeListErrorHistory& Errors() { return m_errors; }
    HRESULT GetLastError(int index) const { return m_errors.Get(index); }
    int GetCount() const { return m_count; }
    TreeElement* Root() { return &m_root; }
    void SetStyle(DWORD style) { m_style = style; }
    DWORD GetStyle() const { return m_style; }
    void SetViewMode(int mode) { m_viewMode = mode; }
    int GetViewMode() const { return m_viewMode; }
    TLCTextCallback SetTextCallback(TLCTextCallback callback);
    TLCTextCallback GetTextCallback() const { return m_textCallback; }

    // ---- insertion and removal ----
    HTLITEM InsertItem(const char* text, DWORD_PTR data, HTLITEM parent, HTLITEM after);
    HTLITEM InsertDataItem(DWORD_PTR data, HTLITEM parent, HTLITEM after);
    HTLITEM InsertTextItem(const char* text, HTLITEM parent, HTLITEM after);
    HTLITEM InsertItemWithState(const char* text, DWORD_PTR data, DWORD state, HTLITEM parent, HTLITEM after);
    HTLITEM InsertDataItemWithState(DWORD_PTR data, DWORD state, HTLITEM parent, HTLITEM after);
    HTLITEM InsertTextItemWithState(const char* text, DWORD state, HTLITEM parent, HTLITEM after);
    // Links a detached element (with its subtree) in a new place.
    HTLITEM InsertElement(HTLITEM element, HTLITEM parent, HTLITEM after);
    int DetachItem(HTLITEM item);
    int DetachItemQuiet(HTLITEM item);
    int DeleteItem(HTLITEM item);
    int DeleteAllItems();

    // ---- expansion ----
    int Expand(HTLITEM item, int code) { return ExpandEx(item, code, false); }
    int ExpandEx(HTLITEM item, int code, bool recursive);

    // ---- walks ----
    HTLITEM GetChildItem(HTLITEM item);
    HTLITEM GetNextSiblingItem(HTLITEM item);
    HTLITEM GetPrevSiblingItem(HTLITEM item);
    HTLITEM GetParentItem(HTLITEM item);
    HTLITEM GetRootItem() const { return m_root.FirstChild(); }
    HTLITEM GetNextVisibleItem(HTLITEM item);
    HTLITEM GetPrevVisibleItem(HTLITEM item);
    HTLITEM GetSelectedItem();
    HTLITEM GetNextSelectedItem(HTLITEM item);
    HTLITEM GetNextItem(HTLITEM item, int code);
    HTLITEM GetRelatedItem(HTLITEM item, int code);
    bool ItemHasChildren(HTLITEM item);

    // ---- item fields ----
    std::string GetItemText(HTLITEM item);
    int SetItemText(HTLITEM item, const char* text);
    DWORD_PTR GetItemData(HTLITEM item); // -1 when not a real item
    int SetItemData(HTLITEM item, DWORD_PTR data);

    // ---- state ----
    DWORD GetItemState(HTLITEM item);
    DWORD SetItemState(HTLITEM item, DWORD state);
    DWORD ModifyItemState(HTLITEM item, DWORD add, DWORD remove);
    int GetSelectedCount();
    // Sets or clears the bits in every descendant of the item.
    void SetSubtreeBits(HTLITEM item, DWORD bits, bool set);
    // Sets or clears the bits of every item from one to the other (either
    // order, both included) in display order below the root.
    void SetRangeBits(HTLITEM root, DWORD bits, bool set, HTLITEM first, HTLITEM second);
    // Position in display order below the parent (into expanded items
    // only, shown or not); -1 when the item is not there, 0 (and
    // E_POINTER) for no item.
    int DisplayIndex(HTLITEM parent, HTLITEM item);
    HTLITEM ItemAtIndex(HTLITEM parent, int index);
    // Pre-order below the item: the first whose state has any of the bits
    // (or, with `without`, none of them).
    HTLITEM FindFirstWithBits(HTLITEM below, DWORD bits, bool without, bool expandedOnly);
    bool IsBelow(HTLITEM item, HTLITEM ancestor) const;

    // ---- sorting ----
    int SortChildren(HTLITEM parent, bool ascending, bool recursive)
    {
        return SortChildrenEx(parent, ascending, recursive, 0);
    }
    int SortChildrenEx(HTLITEM parent, bool ascending, bool recursive, int ignored);
    int SortChildrenByColumn(HTLITEM parent, int column, bool ascending, bool recursive)
    {
        return SortChildrenByColumnEx(parent, column, ascending, recursive, nullptr);
    }
    int SortChildrenByColumnEx(HTLITEM parent, int column, bool ascending, bool recursive, TLCCompareFunc compare);

private:
    HTLITEM Insert(HTLITEM element, const char* text, DWORD_PTR data, HTLITEM parent, HTLITEM after);
    HTLITEM Resolve(HTLITEM parent) { return (!parent || parent == TLI_ROOT) ? &m_root : parent; }
    // The item when real; else records E_POINTER and answers null.
    HTLITEM Checked(HTLITEM item);
    int Detach(HTLITEM item, bool announce);
    void DeleteSubtree(HTLITEM item);
    void AfterRemoval(bool announce);
    bool CanExpand(HTLITEM item) const;
    void ExpandOne(HTLITEM item, int code, bool recursive, std::vector<HTLITEM>* collected);
    void CollapseDescendants(HTLITEM top, HTLITEM item, bool recursive, std::vector<HTLITEM>* collected);
    void Report(int event, HTLITEM item, std::vector<HTLITEM>* collected);
    HTLITEM NextInPreOrder(HTLITEM item, HTLITEM within, bool descend) const;
    bool DescendsInDisplayWalk(HTLITEM item) const;
    void SortList(HTLITEM parent, const std::function<int(HTLITEM, HTLITEM)>& compare);
    // Sorts the children by the folded texts textOf gives (null: the item
    // keeps its place).
    void SortByKeys(HTLITEM parent, bool ascending, const std::function<const char*(HTLITEM)>& textOf);
    void SortListByColumnText(HTLITEM parent, const char* column, bool ascending);
    // Fills m_sorting.children with the parent's children in list order;
    // kept from the last sort when the links still match it.
    void CollectChildren(HTLITEM parent);
    void WalkChildren(HTLITEM parent);
    bool HoldsChildrenOf(HTLITEM parent) const;
    // Whether the last sort's order has the parent's count and first item;
    // it is the list when each item follows the one before it (the count
    // then leaves no room for others). Each item is read only once the link
    // before it proved it in the list: items deleted since the sort may
    // have given their memory back.
    bool MayHoldChildrenOf(HTLITEM parent) const;
    bool IsLinkedAfterPrevious(size_t i) const;
    // The keys of the kept order's items; false, and the keys unfinished,
    // when `checkLinks` finds the order is no longer the list's.
    bool MakeKeys(const std::function<const char*(HTLITEM)>& textOf, bool checkLinks);
    // Links the parent's children in the order of m_sorting.children.
    void RelinkChildren(HTLITEM parent);
    static void CopyText(HTLITEM item, const char* text);

    TreeItemTreeHost m_noHost;
    TreeItemTreeHost* m_host;
    TreeElement m_root;
    int m_count = 0;
    DWORD m_style = 0;
    int m_viewMode = 0;
    TLCTextCallback m_textCallback = nullptr;
    TreeListErrorHistory m_errors;
    // What a sort keeps for the next: a list relinked by a sort lies in
    // memory in no order, and walking it again waits on a cache miss per
    // item, so its order is kept to be read item by item independently once
    // the links confirm it; and the buffers, so that no fresh memory is
    // paged in each time.
    struct Sorting {
        HTLITEM parent = nullptr; // whose children `children` held after the last sort
        std::vector<HTLITEM> children, keyed;
        std::vector<uint32_t> keyedSlots; // where the keyed items stand in `children`
        SortKeys keys;
    } m_sorting;
};
