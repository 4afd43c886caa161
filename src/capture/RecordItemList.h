// The recordings the capture engine and the capture dialog keep: a list of
// record items, newest first, holding one reference on each.
#pragma once

#include "capture/RecordItem.h"
#include "platform/mfc/Collections.h"

class CRecordItemList {
public:
    CRecordItemList() = default;
    ~CRecordItemList();
    CRecordItemList(const CRecordItemList&) = delete;
    CRecordItemList& operator=(const CRecordItemList&) = delete;

    // Puts the item at index 0 and takes a reference; null is ignored.
    void AddItem(RecordItem* item);
    // The item without a further reference; false outside the list.
    bool GetItemAt(int index, RecordItem** item) const;
    INT_PTR GetCount() const { return m_items.GetCount(); }
    // Deletes the item's main file and its part files from the disk and
    // drops it from the list. The position of the item that followed it,
    // null at the end or when the item is not listed.
    POSITION RemoveItemAndDeleteFiles(RecordItem* item);

    // Whether the item is of kind 8 (its state word says: files listed).
    static bool IsKind8Item(const RecordItem* item);

private:
    CList<RecordItem*> m_items;
};
