/*
 * Gives view items their default column drawing and their messages to the owner window, and keeps
 * the list of items being dragged. Column text runs from GetColumnTextPtr through GetColumnText to
 * DrawColumn, so an item may override whichever step suits it. The drop container copies the list
 * box's selection once, as plain pointers it does not own, and walks it with a position shared by
 * GetFirst, GetNext and RemoveItem.
 */
#include "gui/composite/TreeListViewItem.h"

#include "gui/composite/TreeListEvents.h"
#include "gui/composite/TreeListListBox.h"
#include "platform/mfc/DC.h"
#include "platform/user/MessageQueue.h"

#include <algorithm>
#include <cstdio>

bool CZQ_ZQTLCViewItem::DrawIcon(CDC*, int, int, int, int, UINT, RECT*) { return false; }

bool CZQ_ZQTLCViewItem::GetColumnText(int key, char* buffer, int size)
{
    const char* text = GetColumnTextPtr(key);
    if (!text || !buffer || size <= 0)
        return false;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
    return true;
}

bool CZQ_ZQTLCViewItem::DrawColumn(CDC* dc, const RECT& rect, int key)
{
    constexpr int kColumnText = 260;
    const UINT format = GetColumnFormat(key);
    // The buffer limits a column to 259 characters; longer text is cut by GetColumnText.
    char text[kColumnText] = {};
    if (!GetColumnText(key, text, kColumnText) || !text[0])
        return false;
    RECT r{rect.left + 3, rect.top, rect.right - 3, rect.bottom};
    dc->DrawText(text, -1, &r, format | DT_NOPREFIX);
    return true;
}

void CZQ_ZQTLCViewItem::SendToOwner(WPARAM wParam, LPARAM lParam)
{
    if (m_owner)
        ::SendMessage(m_owner, kTreeListItemMessage, wParam, lParam);
}

void CZQ_ZQTLCViewItem::PostToOwner(WPARAM wParam, LPARAM lParam)
{
    if (m_owner)
        ::PostMessage(m_owner, kTreeListItemMessage, wParam, lParam);
}

// ---- drop container ----------------------------------------------------------------------------

CZQ_ZQTLCDropContainer::CZQ_ZQTLCDropContainer(const TLCDragInfo* record, CZQ_ZQTLCBaseListbox* listbox)
{
    if (listbox) {
        for (CZQ_ZQTLCViewItem* item = listbox->GetFirstSelectedItem(); item; item = listbox->GetNextSelectedItem(item))
            m_items.push_back(item);
        m_senderId = listbox->GetControlId();
    }
    if (record)
        m_point = record->point;
}

long CZQ_ZQTLCDropContainer::Release()
{
    // The count starts at 0, so a holder must call AddRef before its Release. The result is kept
    // in a local because the object may be gone by the return.
    const long count = --m_references;
    if (count == 0)
        delete this;
    return count;
}

void CZQ_ZQTLCDropContainer::RemoveItem(CZQ_ZQTLCViewItem* item)
{
    if (!item || m_items.empty())
        return;
    // Going backwards keeps the indexes still to be visited valid after an erase, and removes
    // duplicates too. With A, B, C and the position at C, removing A moves the position from 2 to
    // 1, still at C.
    for (size_t i = m_items.size(); i-- > 0;) {
        if (m_items[i] != item)
            continue;
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
        if (static_cast<int>(i) < m_position)
            --m_position;
    }
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCDropContainer::GetFirst()
{
    m_position = m_items.empty() ? -1 : 0;
    return m_items.empty() ? nullptr : m_items[0];
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCDropContainer::GetNext(CZQ_ZQTLCViewItem* item)
{
    // The quick path for a walk in order. Any other item makes the loop below search again from
    // the start, which moves the shared position.
    if (m_position >= 0 && m_position < GetCount() && m_items[static_cast<size_t>(m_position)] == item) {
        ++m_position;
        if (m_position >= GetCount())
            return nullptr;
        return m_items[static_cast<size_t>(m_position)];
    }
    for (CZQ_ZQTLCViewItem* at = GetFirst(); at; at = GetNext(at))
        if (at == item)
            return GetNext(at);
    return nullptr;
}
