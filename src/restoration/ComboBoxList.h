// CComboBoxList: a list of names with a current selection that answers the
// questions of a combo box (selection, item text, find, add, insert,
// delete). The denoiser panel exists without a window, so the list keeps
// its own strings, in a guarded list of heap copies that it owns. The
// operations take the id of the combo box the list stands for, as the
// callers name it; the list answers them itself.
#pragma once

#include "audiofx/MRList.h"

#include <cstddef>
#include <cstdint>

class CComboBoxList {
public:
    CComboBoxList() = default;
    virtual ~CComboBoxList();
    CComboBoxList(const CComboBoxList&) = delete;
    CComboBoxList& operator=(const CComboBoxList&) = delete;

    int32_t GetCount() const { return m_List.GetCount(); }
    int GetCurSel(int id) const;
    // -1 and the selection unchanged for an index outside the list.
    int SetCurSel(int id, int index);
    // Null past the end.
    const char* GetAt(int index);
    // The item's text, or "" past the end, cut to the buffer; its length.
    int GetLBText(int id, int index, char* buffer, size_t size);
    // The first string equal to text ignoring case, searched from start to
    // the end and then from the first string on (the whole list for a
    // negative start); -1 when none.
    int FindStringExact(int id, int start, const char* text);
    int AddString(int id, const char* text);
    // Index 0 puts it first, 1 to count - 1 before the string of that
    // index, any other index at the end; returns the index passed.
    int InsertString(int id, int index, const char* text);
    // Removes the first string equal to text ignoring case; its index or -1.
    int DeleteString(int id, const char* text);
    void RemoveAll();
    void CopyFrom(CComboBoxList& other);

private:
    int32_t m_nCurSel = 0;
    CMRList<char> m_List{true};
};
