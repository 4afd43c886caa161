#include "capture/RecordItem.h"

#include "tvcapture/CaptureFilters.h"

#include <cstring>
#include <new>

namespace {

// A text field up to its terminating zero, which a creator may have left out.
template <size_t N>
void CopyRecordItemText(char (&to)[N], const char (&from)[N])
{
    const size_t length = strnlen(from, N - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

} // namespace

CPhysFile::~CPhysFile()
{
    for (POSITION p = markers.GetHeadPosition(); p;)
        delete markers.GetNext(p);
}

RecordItem::RecordItem() : RecordItemBaseInfo{} {}

RecordItem::~RecordItem() { RemoveAllPhysFiles(); }

HRESULT RecordItem::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // The sample receivers' identifier names the item too (the batch hands
    // it with the item when it asks for a recording).
    if (iid == IID_IZQRecordItem || iid == IID_IUnknown || iid == IID_IJYBufferCallback) {
        *object = static_cast<IZQRecordItem*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT RecordItem::GetInfo(RecordItemInfo* info)
{
    if (!info)
        return E_POINTER;
    info->start = start;
    info->end = end;
    info->flags = flags;
    CopyRecordItemText(info->filePath, filePath);
    CopyRecordItemText(info->secondPath, secondPath);
    info->recordFlags = recordFlags;
    info->freeSpace = freeSpace;
    CopyRecordItemText(info->title, title);
    return S_OK;
}

HRESULT RecordItem::GetBaseInfo(RecordItemBaseInfo** base)
{
    if (!base || *base)
        return E_FAIL;
    *base = this;
    return S_OK;
}

HRESULT RecordItem::SetFlag4()
{
    flags = (flags & ~RECORD_ITEM_STATE_MASK) | RECORD_ITEM_FLAG4;
    return S_OK;
}

HRESULT RecordItem::AddPhysFile(const char* path, uint32_t value)
{
    auto* file = new (std::nothrow) CPhysFile(value, path ? path : "");
    if (!file)
        return E_FAIL;
    m_files.AddTail(file);
    return S_OK;
}

HRESULT RecordItem::RemoveAllPhysFiles()
{
    // No caller keeps the entries, so they go with the list.
    for (POSITION p = m_files.GetHeadPosition(); p;)
        delete m_files.GetNext(p);
    m_files.RemoveAll();
    return S_OK;
}

HRESULT RecordItem::UpdateFileFlag()
{
    flags = m_files.IsEmpty() ? 0 : (flags & ~(RECORD_ITEM_STATE_MASK | RECORD_ITEM_FLAG4)) | RECORD_ITEM_HAS_FILES;
    return S_OK;
}

HRESULT RecordItem::GetStart(uint32_t* value)
{
    if (!value || !HasRange())
        return E_FAIL;
    *value = start;
    return S_OK;
}

HRESULT RecordItem::GetEnd(uint32_t* value)
{
    if (!value || !HasRange())
        return E_FAIL;
    *value = end;
    return S_OK;
}
