// The program's list box on the tree list: an invisible 1 x 1 child window
// that takes the events of a tree-list view's control (WM_USER) and turns
// them into list-box rules: selection by clicks with Ctrl and Shift, ticks
// that may follow the selection or propagate through a tree, sorting by a
// header column with sort marks, keyboard moves, WM_COMMAND notifications
// to the parent (1 sent when the selection changed, 2 posted on a double
// click) and events of its own to masked listeners. Derived lists (media,
// recorder, channel and album lists) override its virtual operations.
#pragma once

#include "gui/composite/TreeListEvents.h"
#include "gui/composite/TreeListView.h"
#include "gui/core/ListenerAccu.h"
#include "platform/mfc/Wnd.h"

#include <memory>
#include <type_traits>
#include <vector>

class CDC;
struct tagsZQTLCViewTemplate;
struct NMHEADER;
class CMenu;

// WM_COMMAND notification codes of the list box.
constexpr WORD ZQTLCLB_SELCHANGE = 1;
constexpr WORD ZQTLCLB_DBLCLK = 2;

class CZQ_ZQTLCBaseListboxListener : public virtual CZQ_Listener {
public:
    virtual bool OnCreated(const CZQ_Sender&, CREATESTRUCT*) { return false; }
    virtual bool OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo*) { return false; }
    virtual bool OnDrawItem(const CZQ_Sender&, CDC*, const RECT&, DWORD, CZQ_ZQTLCViewItem*) { return false; }
    virtual bool OnDrawColumn(const CZQ_Sender&, CDC*, const RECT&, int, bool, CZQ_ZQTLCViewItem*) { return false; }
    virtual bool OnSelectionChanged(const CZQ_Sender&, int /*cause*/) { return false; }
    virtual bool OnItemSelect(const CZQ_Sender&, CZQ_ZQTLCViewItem*, bool, bool) { return false; }
    virtual bool OnItemSelectionChanged(const CZQ_Sender&, CZQ_ZQTLCViewItem*, bool, bool) { return false; }
    virtual bool OnLButtonDown(const CZQ_Sender&, POINT, CZQ_ZQTLCViewItem*) { return false; }
    virtual bool OnLButtonUp(const CZQ_Sender&, POINT, CZQ_ZQTLCViewItem*) { return false; }
    virtual bool OnDoubleClick(const CZQ_Sender&, CZQ_ZQTLCViewItem*, POINT) { return false; }
    virtual bool OnContextMenu(const CZQ_Sender&, POINT) { return false; }
    virtual bool OnRButtonDown(const CZQ_Sender&, POINT, CZQ_ZQTLCViewItem*) { return false; }
    virtual bool OnAfterMouseMove(const CZQ_Sender&, LPARAM) { return false; }
    virtual bool OnKey(const CZQ_Sender&, TLCKeyInfo*) { return false; }
    virtual bool OnHoverItem(const CZQ_Sender&, CZQ_ZQTLCViewItem*) { return false; }
    virtual bool OnLabelEdited(const CZQ_Sender&, CZQ_ZQTLCViewItem*, const char*) { return false; }
    virtual bool OnCheckChanged(const CZQ_Sender&, CZQ_ZQTLCViewItem*, bool /*ticked*/, bool /*treeCheck*/)
    {
        return false;
    }
    virtual bool OnMouseOver(const CZQ_Sender&, POINT*) { return false; }
    virtual bool OnDropOutside(const CZQ_Sender&, CZQ_ZQTLCDropContainer*) { return false; }
    virtual bool OnDeleteRequest(const CZQ_Sender&, TLCDragInfo*) { return false; }
    virtual bool OnContentChanged(const CZQ_Sender&, TLCDragInfo*) { return false; }
};

class CZQ_ZQTLCBaseListboxListenerAccu : public CZQ_ListenerAccu {
public:
    enum Event : DWORD {
        EVENT_CREATED = 0x1,
        EVENT_MEASURE = 0x2,
        EVENT_DRAW = 0x4,
        EVENT_SELECTION = 0x8,
        EVENT_ITEM_SELECT = 0x10,
        EVENT_LBUTTONDOWN = 0x20,
        EVENT_LBUTTONUP = 0x40,
        EVENT_DOUBLECLICK = 0x80,
        EVENT_CONTEXTMENU = 0x100,
        EVENT_AFTER_MOUSEMOVE = 0x200,
        EVENT_KEY = 0x400,
        EVENT_HOVER = 0x800,
        EVENT_LABEL = 0x1000,
        EVENT_CHECK = 0x2000,
        EVENT_DRAW_COLUMN = 0x4000,
        EVENT_MOUSEOVER = 0x8000,
        EVENT_RBUTTONDOWN = 0x10000,
        EVENT_ITEM_SELECTION_CHANGED = 0x20000,
        EVENT_DROP_OUTSIDE = 0x40000,
        EVENT_DELETE_REQUEST = 0x80000,
        EVENT_CONTENT_CHANGED = 0x100000,
    };
    // One dispatch per event: listeners in order until one answers true.
    template <class Call>
    bool Fire(Event event, Call&& call)
    {
        return Dispatch<CZQ_ZQTLCBaseListboxListener>(m_guard, event, event, EListenerRule::First,
                                                      std::forward<Call>(call));
    }

private:
    DWORD m_guard = 0;
};

class CZQ_ZQTLCBaseListbox : public CWnd, public CZQ_ZQTLCBaseListboxListenerAccu, public CZQTreeListCtrlListener {
public:
    CZQ_ZQTLCBaseListbox();
    ~CZQ_ZQTLCBaseListbox() override;

    // 0 on success, else the view's failure result.
    int Create(CWnd* parent, UINT id, const RECT& rect);
    CZQ_ZQTLCView* GetView() const { return m_view; }
    // True when there is a view and it took the template over.
    bool ApplyViewSettings(const tagsZQTLCViewTemplate* settings);
    DWORD GetControlId() const { return m_id; }
    CWnd* GetNotifyWindow() const;
    void SetNotifyWindow(CWnd* window) { m_notify = window; }
    void SetCheckFollowsSelection(bool on);
    void SetTreeCheck(bool on) { m_treeCheck = on; }
    void SetClickMode(int mode) { m_clickMode = mode; }
    void SetNoSortOnExpand(bool on) { m_noSortOnExpand = on; }
    CZQ_ZQTLCViewItem* GetHotItem() const { return m_hot; }
    int GetSortKey() const { return m_sortKey; }
    bool IsSortDescending() const { return m_sortDescending; }
    CZQ_ZQTLCViewItem* HitTestItem(int x, int y) { return m_view ? m_view->HitTestItem(x, y) : nullptr; }
    void SelectAndNotify(HTLITEM handle, bool select, bool add);
    void SelectRange(CZQ_ZQTLCViewItem* clicked, CZQ_ZQTLCViewItem* anchor);
    void SetHotItem(CZQ_ZQTLCViewItem* item);
    void SetSortMarkByKey(int key, int mark, int value);

    // ---- virtual operations ----
    virtual void Attach(CZQ_ZQTLCView* view, UINT id, CWnd* parent);
    virtual bool AddItem(CZQ_ZQTLCViewItem* item);
    virtual bool InsertItemAt(CZQ_ZQTLCViewItem* item, CZQ_ZQTLCViewItem* parent, int n);
    virtual bool InsertItem(CZQ_ZQTLCViewItem* item, CZQ_ZQTLCViewItem* parent, CZQ_ZQTLCViewItem* before);
    virtual void RemoveItem(CZQ_ZQTLCViewItem* item, bool detach);
    virtual void RemoveItemQuiet(CZQ_ZQTLCViewItem* item, bool detach);
    virtual void DeleteItem(CZQ_ZQTLCViewItem* item);
    virtual void DeleteAllItems();
    virtual void ClearControl() { OnView(&CZQ_ZQTLCView::ClearControl); }
    virtual void DeleteSelectedItems();
    virtual void DeleteChildren(CZQ_ZQTLCViewItem* item) { OnView(&CZQ_ZQTLCView::DeleteChildren, item); }
    virtual CZQ_ZQTLCViewItem* GetItemAt(int n) { return OnView(nullptr, &CZQ_ZQTLCView::GetItemAt, n); }
    virtual int GetCount();
    virtual CZQ_ZQTLCViewItem* GetFocusItem() { return OnView(nullptr, &CZQ_ZQTLCView::GetFocusItem); }
    virtual CZQ_ZQTLCViewItem* GetFirstSelectedItem() { return OnView(nullptr, &CZQ_ZQTLCView::GetFirstSelectedItem); }
    virtual CZQ_ZQTLCViewItem* GetNextSelectedItem(CZQ_ZQTLCViewItem* item)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::GetNextSelectedItem, item);
    }
    virtual CZQ_ZQTLCViewItem* GetChildItem(CZQ_ZQTLCViewItem* item)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::GetChildItem, item);
    }
    virtual CZQ_ZQTLCViewItem* GetLastItem() { return OnView(nullptr, &CZQ_ZQTLCView::GetLastItem); }
    virtual CZQ_ZQTLCViewItem* GetNextItem(CZQ_ZQTLCViewItem* item)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::GetNextItem, item);
    }
    virtual CZQ_ZQTLCViewItem* GetPrevItem(CZQ_ZQTLCViewItem* item)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::GetPrevItem, item);
    }
    virtual CZQ_ZQTLCViewItem* GetNextSibling(CZQ_ZQTLCViewItem* item)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::GetNextSibling, item);
    }
    virtual CZQ_ZQTLCViewItem* GetPrevSibling(CZQ_ZQTLCViewItem* item)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::GetPrevSibling, item);
    }
    virtual CZQ_ZQTLCViewItem* GetTopItem() { return OnView(nullptr, &CZQ_ZQTLCView::GetTopItem); }
    virtual CZQ_ZQTLCViewItem* GetNextVisibleItem(CZQ_ZQTLCViewItem* item)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::GetNextVisibleItem, item);
    }
    virtual CZQ_ZQTLCViewItem* GetPrevVisibleItem(CZQ_ZQTLCViewItem* item)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::GetPrevVisibleItem, item);
    }
    virtual CZQ_ZQTLCViewItem* GetParentItem(CZQ_ZQTLCViewItem* item)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::GetParentItem, item);
    }
    virtual bool HasChildren(CZQ_ZQTLCViewItem* item) { return OnView(false, &CZQ_ZQTLCView::HasChildren, item); }
    virtual int FindItemIndex(CZQ_ZQTLCViewItem* item) { return OnView(-1, &CZQ_ZQTLCView::FindItemIndex, item); }
    virtual int GetItemIndex(CZQ_ZQTLCViewItem* item) { return OnView(-1, &CZQ_ZQTLCView::GetItemIndex, item); }
    virtual void RedrawItem(CZQ_ZQTLCViewItem* item) { OnView(&CZQ_ZQTLCView::RedrawItem, item); }
    virtual int SelectItem(CZQ_ZQTLCViewItem* item, bool select, bool add);
    virtual CZQ_ZQTLCViewItem* MoveFocus(bool previous, bool extend, bool selectableOnly)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::MoveFocus, previous, extend, selectableOnly);
    }
    virtual CZQ_ZQTLCViewItem* MoveFocusRow(bool previous, bool extend, bool selectableOnly)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::MoveFocusRow, previous, extend, selectableOnly);
    }
    virtual void SelectAll(bool on) { OnView(&CZQ_ZQTLCView::SelectAll, on); }
    virtual void SetCheck(CZQ_ZQTLCViewItem* item, bool ticked, bool descend);
    virtual void HideItem(CZQ_ZQTLCViewItem* item, bool hide) { OnView(&CZQ_ZQTLCView::HideItem, item, hide); }
    virtual void SetItemInactive(CZQ_ZQTLCViewItem* item, bool on)
    {
        OnView(&CZQ_ZQTLCView::SetItemInactive, item, on);
    }
    virtual bool HandleKey(UINT key, int, int, bool selectableOnly);
    virtual CZQ_LabelDlg* EditLabel(CZQ_ZQTLCViewItem* item, int column)
    {
        return OnView(nullptr, &CZQ_ZQTLCView::EditLabel, item, column);
    }
    virtual void HandleLabelEdited(CZQ_ZQTLCViewItem* item, const char* text);
    virtual int Reserved86(int value) { return OnView(0, &CZQ_ZQTLCView::Reserved3, value); }
    virtual int CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending);
    // Appends the item's key for the sort by `key`, whose bytes compare as
    // CompareItems orders ascending; false where only CompareItems can tell.
    // A sort of items that all have keys compares each key's bytes.
    virtual bool AppendSortKey(CZQ_ZQTLCViewItem*, int /*key*/, std::string& /*bytes*/) { return false; }
    virtual void SortBy(int key, bool descending) { SortByEx(key, descending, false); }
    virtual void SortByEx(int key, bool descending, bool once);
    virtual void Sort(CZQ_ZQTLCViewItem* parent);
    virtual int SelectItemNotify(CZQ_ZQTLCViewItem* item, bool select, bool add);
    virtual void SetCheckNotify(CZQ_ZQTLCViewItem* item, bool ticked, bool propagate);
    virtual bool CanCheck(CZQ_ZQTLCViewItem*) { return true; }
    virtual LRESULT OnControlEvent(int code, LPARAM data);
    virtual LRESULT OnItemMessage(WPARAM, LPARAM) { return 0; }
    // WM_MOUSEWHEEL goes on to the control window (-1 without one).
    virtual LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnDestroy();
    virtual void OnEnable(bool enabled);
    virtual void OnControlSize() { OnView(&CZQ_ZQTLCView::OnSize); }
    virtual void OnColumnMenuCommand(UINT id);
    virtual void OnDelayedClick(CZQ_ZQTLCViewItem*, POINT) {}
    virtual void OnCheckStateChanged(CZQ_ZQTLCViewItem*) {}
    virtual bool HandleRButtonUp(POINT screen);
    virtual void HandleRButtonDown(POINT client, CZQ_ZQTLCViewItem* item);
    virtual void HandleItemExpanded(CZQ_ZQTLCViewItem* item);
    virtual void HandleItemCollapsed(CZQ_ZQTLCViewItem*) {}
    virtual HRESULT HandleDrawItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item);
    virtual bool DrawColumnCell(CDC* dc, const RECT& rect, int key, CZQ_ZQTLCViewItem* item);
    virtual void OnItemClick(POINT client, CZQ_ZQTLCViewItem* item);
    virtual void HandleLButtonDown(POINT client, CZQ_ZQTLCViewItem* item);
    virtual bool FireHoverItem(CZQ_ZQTLCViewItem* item);
    // The control's cursor query (a screen point): event 18, else the
    // item under the point becomes the hot item.
    virtual void OnMouseMove(POINT* screen);
    virtual void HandleDoubleClick(CZQ_ZQTLCViewItem* item, POINT screen);
    virtual void SetFocusItem(CZQ_ZQTLCViewItem* item) { OnView(&CZQ_ZQTLCView::SetFocusItem, item); }
    virtual void HandleSelectionChanged(int cause);
    virtual void FireKey(TLCKeyInfo* record);
    // Losing the focus ends a drag out.
    virtual void HandleFocusChanged(bool gotFocus);
    virtual void BeforeSort() {}
    virtual int AfterSort() { return 0; }
    virtual HRESULT HandleMeasureItem(TLCMeasureInfo* record);
    // Event 1; false ends the window's creation with failure.
    virtual bool HandleCreated(CREATESTRUCT* create);
    virtual void HandlePaintBegin() {}
    // The control's clip region (its owner sets its shape) when it asks for one.
    virtual void HandleClipRegion(HRGN*) {}
    virtual bool FireContentChanged(TLCDragInfo* record);
    virtual bool FireDeleteRequest(TLCDragInfo* record);
    virtual LRESULT OnDrawItemNotify(TLCDrawInfo* record);
    virtual LRESULT OnEraseNotify(TLCDrawInfo* record);
    virtual void HandlePaintOverlay(LPARAM) {}
    virtual void OnRButtonDownNotify(TLCNotifyInfo* record);
    virtual void OnLButtonUpNotify(TLCNotifyInfo* record);
    virtual void OnKeyNotify(TLCKeyInfo* record);
    virtual void OnLButtonDownNotify(TLCNotifyInfo* record);
    virtual bool HandleQueryHasChildren(HTLITEM handle);
    virtual void OnExpandedNotify(TLCNotifyInfo* record);
    virtual void OnCollapsedNotify(TLCNotifyInfo* record);
    virtual void OnHeaderClickNotify(NMHEADER* header);
    virtual void OnDoubleClickNotify(TLCNotifyInfo* record);
    virtual void OnDeleteRequestNotify(TLCDragInfo* record);
    virtual void OnContentChangedNotify(TLCDragInfo* record);
    virtual CMenu* GetColumnMenu() { return nullptr; }

    // ---- dragging onto the list and items out of it ----
    // A drag record (screen point) over the list: hover-to-expand and
    // auto-scroll run on timer 1 until the drag leaves.
    virtual LRESULT OnDragOver(const TLCDragInfo* record);
    virtual LRESULT OnDragLeave();
    // The cursor resource id for a drag out of the list; 0: no own cursor.
    virtual UINT GetDropCursor(CZQ_ZQTLCDropContainer*) { return 0; }
    virtual void HandleDropOutside(CZQ_ZQTLCDropContainer* container);
    // The control's reports of a drag that left it: the cursor to show
    // (-1: none) and the drop.
    virtual HCURSOR HandleDragOutside(const TLCDragInfo* record);
    virtual void OnDropOutsideNotify(const TLCDragInfo* record);
    virtual CZQ_ZQTLCDropContainer* CreateDropContainer(const TLCDragInfo* record);
    virtual void ReleaseDropContainer();
    CZQ_ZQTLCDropContainer* GetDropContainer() const { return m_dropContainer; }
    CZQ_ZQTLCViewItem* GetHoverItem() const { return m_hoverItem; }
    static bool IsDragRefused() { return s_dragRefused; }
    // The column menu with command ids from 1026 and check marks on the
    // columns shown from header position 2 on; null when there is none.
    CMenu* PrepareColumnMenu();
    // The column menu tracked at a screen point.
    void ShowColumnMenu(POINT screen);
    // The list box window and its control move into another parent window.
    CWnd* SetParent(CWnd* parent);
    virtual void OnHeaderItemClick(int position);

    // The control's events as a listener (when the control sends to its
    // listeners instead of the window) reach the same handlers.
    LRESULT OnDragOutside(const CZQ_Sender&, TLCDragInfo* record) override;
    LRESULT OnDropOutside(const CZQ_Sender&, TLCDragInfo* record) override;
    LRESULT OnLButtonDown(const CZQ_Sender&, TLCNotifyInfo* record) override;
    LRESULT OnRButtonDown(const CZQ_Sender&, TLCNotifyInfo* record) override;
    LRESULT OnLButtonUp(const CZQ_Sender&, TLCNotifyInfo* record) override;
    LRESULT OnRButtonUp(const CZQ_Sender&, TLCNotifyInfo* record) override;
    LRESULT OnLButtonDblClk(const CZQ_Sender&, TLCNotifyInfo* record) override;
    LRESULT OnItemCollapsed(const CZQ_Sender&, TLCNotifyInfo* record) override;
    LRESULT OnItemExpanded(const CZQ_Sender&, TLCNotifyInfo* record) override;
    LRESULT OnSelectionChanged(const CZQ_Sender&, int cause) override;
    LRESULT OnContentChanged(const CZQ_Sender&, TLCDragInfo* record) override;
    LRESULT OnDeleteRequest(const CZQ_Sender&, TLCDragInfo* record) override;
    LRESULT OnEraseBackground(const CZQ_Sender&, TLCDrawInfo* record) override;
    LRESULT OnPaintOverlay(const CZQ_Sender&, TLCDrawInfo* record) override;
    LRESULT OnDrawItem(const CZQ_Sender&, TLCDrawInfo* record) override;
    LRESULT OnQueryCursor(const CZQ_Sender&, POINT* screen) override;
    LRESULT OnQueryHasChildren(const CZQ_Sender&, TreeElement* item) override;
    LRESULT OnKey(const CZQ_Sender&, TLCKeyInfo* record) override;
    LRESULT OnSize(const CZQ_Sender&) override;
    LRESULT OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo* record) override;
    LRESULT OnFocusChanged(const CZQ_Sender&, int gained) override;
    LRESULT OnLabelEdited(const CZQ_Sender&, TLCNotifyInfo* record) override;
    LRESULT OnHeaderItemClick(const CZQ_Sender&, void* header) override;
    LRESULT OnHoverItem(const CZQ_Sender&, TreeElement* item) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The view's operation, or `none` without a view.
    template <class R, class... P, class... A>
    R OnView(std::type_identity_t<R> none, R (CZQ_ZQTLCView::*op)(P...), A... args)
    {
        return m_view ? (m_view->*op)(args...) : none;
    }
    template <class... P, class... A>
    void OnView(void (CZQ_ZQTLCView::*op)(P...), A... args)
    {
        if (m_view)
            (m_view->*op)(args...);
    }
    CZQTreeListBaseV1_16* Control() const { return m_view ? m_view->GetControl() : nullptr; }
    void NotifySelectionChanged();
    void TicksFollowSelection();
    void PropagateCheck(CZQ_ZQTLCViewItem* item, bool ticked, bool descend);
    bool OnCheckIcon(CZQ_ZQTLCViewItem* item, POINT client);
    bool InsideControl(POINT client) const;
    void FollowWindow(UINT message, LPARAM lParam);
    void SortChildren(HTLITEM parent);
    CZQ_ZQTLCViewItem* ItemUnder(const TLCNotifyInfo* record, POINT* client);
    bool Held(int key) const;
    void OnDragTimer();
    void ClearDropFeedback();

    CZQ_ZQTLCView* m_view = nullptr;
    UINT m_id = 0;
    std::unique_ptr<CZQ_ZQTLCView> m_ownedView;
    RECT m_pressRect{};
    bool m_checkFollowsSelection = false;
    bool m_clickHandled = false;
    bool m_treeCheck = false;
    bool m_selectionEventSent = false;
    POINT m_delayedPoint{};
    CZQ_ZQTLCViewItem* m_hot = nullptr;
    int m_clickMode = 0;
    int m_sortKey = 0;
    bool m_sortDescending = false;
    bool m_oneOff = false;
    bool m_noSortOnExpand = false;
    bool m_dragActive = false;
    CWnd* m_notify = nullptr;
    std::vector<int> m_columnKeys;
    CMenu* m_columnMenu = nullptr;                     // the last menu shown, owned by the derived list
    CZQ_ZQTLCDropContainer* m_dropContainer = nullptr; // one reference held
    UINT m_dragCursorId = 0;
    HCURSOR m_dragCursor = nullptr;
    CZQ_ZQTLCViewItem* m_hoverItem = nullptr;
    int m_hoverTicks = 0;
    bool m_dragTimer = false;
    // Set by a press on no item, cleared by a press on one: drag-out
    // requests are ignored meanwhile (one flag for every list box).
    static bool s_dragRefused;
};
