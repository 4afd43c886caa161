// The recent-file list of an application: the most recent path first, each
// path once, at most `size` entries; the names shown in a menu are shortened
// to a display length. Where the list is kept (ReadList, WriteList) and how
// the menu shows it (UpdateMenu) belong to the program, which derives from it.
#pragma once

#include "platform/mfc/String.h"

#include <vector>

class CCmdUI;

class CRecentFileList {
public:
    // start: the first entry's offset from ID_FILE_MRU_FILE1; section and
    // entryFormat ("File%d") name where the program keeps the list.
    CRecentFileList(UINT start, const char* section, const char* entryFormat, int size, int maxDisplayLength);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return m_nSize; }
    CString& operator[](int index) { return m_arrNames[static_cast<size_t>(index)]; }
    const CString& operator[](int index) const { return m_arrNames[static_cast<size_t>(index)]; }

    // The entry goes, the ones after it move up.
    virtual void Remove(int index);
    // The path becomes the first entry (moved there when it was already in).
    virtual void Add(const char* path);
    // The entry as a menu shows it: without the current folder (given with
    // its separator), shortened to the display length by leaving out folders
    // in the middle, never shorter than the file name when atLeastName. False
    // for an empty entry.
    BOOL GetDisplayName(CString& name, int index, const char* currentFolder, int currentFolderLength,
                        BOOL atLeastName = TRUE) const;

    virtual void UpdateMenu(CCmdUI* state) = 0;
    virtual void ReadList() = 0;
    virtual void WriteList() = 0;

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    CString m_strOriginal; // the menu text of the first recent-file item before the list filled it
    std::vector<CString> m_arrNames;
};
