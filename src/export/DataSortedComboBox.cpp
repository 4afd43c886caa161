/*
 * Finds the place for a new item by comparing its datum with those in the list, then attaches the
 * datum to it. The box can also take over the position, style and font of a dialog's template
 * control.
 */
#include "export/DataSortedComboBox.h"

CZQ_DataSortedComboBox::~CZQ_DataSortedComboBox() = default;

int CZQ_DataSortedComboBox::InsertSorted(const char* text, uint32_t datum)
{
    int index = CB_ERR;
    if (!m_compare) {
        index = AddString(text);
    } else {
        int after = GetCount() - 1;
        // Searches from the end: with data 10, 20, 30 a new 20 passes 30 and 20, stops at 10 and
        // gets index 1.
        while (after >= 0 && m_compare(datum, static_cast<uint32_t>(GetItemData(after))) <= 0)
            --after;
        index = InsertString(after + 1, text);
    }
    return index >= 0 ? index : InsertString(0, text);
}

int CZQ_DataSortedComboBox::AddItem(const char* text, uint32_t datum)
{
    const int index = InsertSorted(text, datum);
    // The datum must be attached, since later insertions compare against it.
    if (index >= 0 && SetItemData(index, datum) == CB_ERR)
        return CB_ERR;
    return index;
}

void CZQ_DataSortedComboBox::CreateInPlaceOf(CWnd* dialog, int id)
{
    CWnd* placeholder = dialog->GetDlgItem(id);
    if (!placeholder)
        return;
    // The box is made as tall as the placeholder's open list, or the new
    // box would drop down a list of no rows.
    RECT r;
    if (!placeholder->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r)))
        placeholder->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    // Style and font are read before the placeholder is destroyed, which also frees its id for the
    // new box.
    const DWORD style = placeholder->GetStyle();
    CFont* font = placeholder->GetFont();
    placeholder->DestroyWindow();
    if (Create(style, r, dialog, UINT(id)) && font)
        CWnd::SetFont(font, FALSE);
}
