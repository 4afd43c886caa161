// The skinned combo box whose items stay in ascending order of their item
// data: a new item goes after the last item whose datum compares below it,
// so it lands before items with an equal datum. Without a compare function
// the box appends like a plain one.
#pragma once

#include "gui/controls/ComboBox.h"

#include <cstdint>

// Negative, 0 or positive as the new datum is below, equal to or above the
// existing one.
using DataCompareFunction = int (*)(uint32_t newDatum, uint32_t existingDatum);

class CZQ_DataSortedComboBox : public CZQ_ComboBox {
public:
    ~CZQ_DataSortedComboBox() override;
    // The item count (the listener base has a count of its own).
    using CComboBox::GetCount;

    // The new item's index (negative on failure); the datum is attached.
    int AddItem(const char* text, uint32_t datum);
    // Made in the place of the dialog's template control with that id
    // (rather than subclassed: a subclassed skinned box keeps an enable
    // flag in its item data, where these boxes keep their values).
    void CreateInPlaceOf(CWnd* dialog, int id);

    // Null: the box is unsorted. The owner sets it directly.
    DataCompareFunction m_compare = nullptr;

private:
    int InsertSorted(const char* text, uint32_t datum);
};
