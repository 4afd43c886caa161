// The entries of the tree-list views: the view item every list item of the
// program derives from (text, comment, the control item it is linked to,
// where its text was last painted, and the questions the view asks it),
// and the reference-counted container of the items a list box hands out
// while they are dragged to another window.
#pragma once

#include "gui/composite/TreeItemTree.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/String.h"
#include "platform/user/UserTypes.h"

#include <atomic>
#include <vector>

class CDC;
class CWnd;

// The message view items send and post to their list box.
constexpr UINT kTreeListItemMessage = 0x401;

// Text-format bit of a view item: the text's end stays visible.
constexpr UINT TLV_LEFT_ELLIPSIS = 0x80000000;

class CZQ_ZQTLCViewItem {
public:
    CZQ_ZQTLCViewItem() = default;
    explicit CZQ_ZQTLCViewItem(const char* text) : m_text(text) {}
    virtual ~CZQ_ZQTLCViewItem() = default;
    CZQ_ZQTLCViewItem(const CZQ_ZQTLCViewItem&) = delete;
    CZQ_ZQTLCViewItem& operator=(const CZQ_ZQTLCViewItem&) = delete;

    virtual CString GetText() { return m_text; }
    virtual void SetText(const char* text) { m_text = text ? text : ""; }
    // DrawText flags, or with TLV_LEFT_ELLIPSIS a text too wide for its row
    // shows "..." and its end; 0: the view's default.
    virtual UINT GetTextFormat() { return DT_END_ELLIPSIS; }
    virtual CString GetComment() { return m_comment; }
    virtual bool DrawIcon(CDC* dc, int left, int top, int right, int bottom, UINT flags, RECT* drawn);
    virtual void OnDrawn(CDC*, int, int, int, int, int /*viewMode*/) {}
    virtual bool IsSelectable() { return true; }
    virtual SIZE GetIconSize() { return SIZE{16, 16}; }
    // Copies the column's text (at most size - 1 characters); false when
    // the item has none for that column.
    virtual bool GetColumnText(int key, char* buffer, int size);
    virtual const char* GetColumnTextPtr(int /*key*/) { return nullptr; }
    virtual UINT GetColumnFormat(int /*key*/) { return 0; }
    virtual bool CanExpand() { return true; }
    virtual bool HasCheckBox(bool* /*ticked*/) { return WantsCheckBox(); }
    virtual bool WantsCheckBox() { return true; }
    virtual bool DrawColumn(CDC* dc, const RECT& rect, int key);
    virtual int Reserved16(int) { return 0; }
    // May replace the background colour of the item's row or cell.
    virtual bool GetBackgroundColor(COLORREF* /*colour*/, bool /*selected*/) { return false; }
    virtual void SendToOwner(WPARAM wParam, LPARAM lParam);
    virtual void PostToOwner(WPARAM wParam, LPARAM lParam);
    virtual bool Reserved20() { return true; }

    void SetComment(const char* comment) { m_comment = comment ? comment : ""; }

    // Kept by the view and the list box.
    HTLITEM m_handle = nullptr;
    short m_textStart = 0;
    short m_textStartAfterIcon = 0;
    RECT m_textRect{};
    HWND m_owner = nullptr;

private:
    CString m_comment;
    CString m_text;
};

class CZQ_ZQTLCBaseListbox;
struct TLCDragInfo;

class CZQ_ZQTLCDropContainer {
public:
    // The list box's selected items, in their order.
    CZQ_ZQTLCDropContainer(const TLCDragInfo* record, CZQ_ZQTLCBaseListbox* listbox);
    virtual ~CZQ_ZQTLCDropContainer() = default;
    CZQ_ZQTLCDropContainer(const CZQ_ZQTLCDropContainer&) = delete;
    CZQ_ZQTLCDropContainer& operator=(const CZQ_ZQTLCDropContainer&) = delete;

    virtual void RemoveItem(CZQ_ZQTLCViewItem* item);
    virtual long AddRef() { return ++m_references; }
    // Deletes the container when the count reaches 0.
    virtual long Release();

    CZQ_ZQTLCViewItem* GetFirst();
    CZQ_ZQTLCViewItem* GetNext(CZQ_ZQTLCViewItem* item);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    DWORD GetSenderId() const { return m_senderId; }
    POINT GetPoint() const { return m_point; }
    void SetPoint(POINT point) { m_point = point; }

private:
    std::vector<CZQ_ZQTLCViewItem*> m_items;
    int m_position = -1;
    DWORD m_senderId = 0;
    POINT m_point{};
    std::atomic<long> m_references{0};
};
