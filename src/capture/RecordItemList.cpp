#include "capture/RecordItemList.h"

#include "core/File.h"

CRecordItemList::~CRecordItemList()
{
    for (POSITION p = m_items.GetHeadPosition(); p;)
        m_items.GetNext(p)->Release();
}

void CRecordItemList::AddItem(RecordItem* item)
{
    if (!item)
        return;
    item->AddRef();
    m_items.AddHead(item);
}

bool CRecordItemList::GetItemAt(int index, RecordItem** item) const
{
    if (index < 0 || index >= m_items.GetCount())
        return false;
    POSITION p = m_items.FindIndex(index);
    *item = m_items.GetNext(p);
    return true;
}

POSITION CRecordItemList::RemoveItemAndDeleteFiles(RecordItem* item)
{
    if (!item || m_items.IsEmpty())
        return nullptr;
    POSITION found = m_items.Find(item);
    if (!found)
        return nullptr;
    if (item->filePath[0])
        RemoveFile(item->filePath, false);
    const CList<CPhysFile*>& files = item->PhysFiles();
    for (POSITION p = files.GetHeadPosition(); p;)
        if (const CPhysFile* file = files.GetNext(p); !file->path.empty())
            RemoveFile(file->path.c_str(), false);
    POSITION next = found;
    m_items.GetNext(next);
    m_items.RemoveAt(found);
    item->Release();
    return next;
}

bool CRecordItemList::IsKind8Item(const RecordItem* item) { return item && item->flags == RECORD_ITEM_HAS_FILES; }
