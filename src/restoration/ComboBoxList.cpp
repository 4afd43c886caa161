/*
 * Keeps combo box entries as heap copies in a list that has its own cursor. Find walks that cursor
 * to an entry, and the calls that read, insert or remove at the cursor follow it. Each such pair
 * runs under one ListLock, since another walk in between would move the cursor to a different
 * string.
 */
#include "restoration/ComboBoxList.h"

#include "core/TextFormat.h"

#include <cstring>
#include <strings.h>

namespace {

char* CopyOf(const char* text)
{
    const size_t length = std::strlen(text);
    // The parentheses zero the array, which supplies the terminator that the memcpy leaves out.
    char* copy = new char[length + 1]();
    std::memcpy(copy, text, length);
    return copy;
}

// Holds the list's lock, so that a walk and what follows it are one step
// for other threads.
class ListLock {
public:
    explicit ListLock(CMRList<char>& list) : m_list(list) { m_list.PushPosition(); }
    ~ListLock() { m_list.PopPosition(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    CMRList<char>& m_list;
};

// Walks the list from its first string and stops at the string for which
// `stop` holds, leaving the cursor on it; its index, or -1.
template <typename Stop>
int Find(CMRList<char>& list, Stop stop)
{
    int index = 0;
    for (char* s = list.GetFirst(); s; s = list.GetNext(), ++index)
        if (stop(s, index))
            return index;
    return -1;
}

} // namespace

CComboBoxList::~CComboBoxList() { RemoveAll(); }

int CComboBoxList::GetCurSel(int) const { return m_nCurSel; }

int CComboBoxList::SetCurSel(int, int index)
{
    // An empty list refuses every index, 0 included.
    if (index < 0 || index >= GetCount())
        return -1;
    m_nCurSel = index;
    return index;
}

const char* CComboBoxList::GetAt(int index)
{
    ListLock lock(m_List);
    // The cursor rests on the match only while the lock is held, so GetCurrent belongs to the same
    // statement as the walk.
    return Find(m_List, [&](char*, int i) { return i == index; }) >= 0 ? m_List.GetCurrent() : nullptr;
}

int CComboBoxList::GetLBText(int, int index, char* buffer, size_t size)
{
    const char* text = GetAt(index);
    StrCopySafe(buffer, text ? text : "", size);
    return static_cast<int>(std::strlen(buffer));
}

int CComboBoxList::FindStringExact(int, int start, const char* text)
{
    ListLock lock(m_List);
    const int found = Find(m_List, [&](char* s, int i) { return i >= start && strcasecmp(s, text) == 0; });
    if (found >= 0 || start <= 0)
        return found;
    // Second pass for the entries skipped before: with five strings and start 3, the order is 3,
    // 4, then 0, 1, 2.
    return Find(m_List, [&](char* s, int i) { return i < start && strcasecmp(s, text) == 0; });
}

int CComboBoxList::AddString(int, const char* text)
{
    m_List.AddTail(CopyOf(text));
    return GetCount() - 1;
}

int CComboBoxList::InsertString(int, int index, const char* text)
{
    if (index == 0) {
        m_List.AddHead(CopyOf(text));
    } else if (index > 0 && index < GetCount()) {
        ListLock lock(m_List);
        // Stops one short, as insertion goes behind the cursor: for index 2 the cursor rests on
        // string 1 and the new one becomes string 2.
        Find(m_List, [&](char*, int i) { return i == index - 1; });
        m_List.InsertAfterCurrent(CopyOf(text));
    } else {
        m_List.AddTail(CopyOf(text));
    }
    return index;
}

int CComboBoxList::DeleteString(int, const char* text)
{
    ListLock lock(m_List);
    const int found = Find(m_List, [&](char* s, int) { return strcasecmp(s, text) == 0; });
    // Find left the cursor on the match; RemoveCurrent unlinks it and hands back the copy, which
    // is freed here.
    if (found >= 0)
        delete[] m_List.RemoveCurrent();
    return found;
}

void CComboBoxList::RemoveAll()
{
    ListLock lock(m_List);
    while (char* s = m_List.RemoveHead())
        delete[] s;
}

void CComboBoxList::CopyFrom(CComboBoxList& other)
{
    // Without this test, RemoveAll would empty the source before it is read.
    if (&other == this)
        return;
    RemoveAll();
    m_nCurSel = other.m_nCurSel;
    ListLock lock(other.m_List);
    // Each string is duplicated, so both lists can free their own entries.
    for (char* s = other.m_List.GetFirst(); s; s = other.m_List.GetNext())
        m_List.AddTail(CopyOf(s));
}
