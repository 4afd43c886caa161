// CZqFileDialog: the maker's file-dialog library, a class of its own beside
// the system dialog. The caller fills the settings record (owner, start
// folder, title, file type, flags), adds places (folders offered to choose
// from) and reads the chosen paths; a multiple choice has no length limit.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "platform/user/FileDialogs.h"

#include <string>
#include <vector>

class CWnd;

// Where a place is put among the places (the program passes 0).
enum tagZQFDAP { ZQFDAP_DEFAULT = 0 };

class CZqFileDialog {
public:
    // filter: entries separated by '|' ("Label|*.a;*.b|...").
    CZqFileDialog(BOOL open, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent);

    // The settings record; lpstrInitialDir and lpstrTitle point into the
    // caller's strings, which must live until DoModal returns.
    OPENFILENAME& GetOpenFileNameA() { return m_ofn; }
    void AddDirectory(const char* folder, tagZQFDAP position);
    // 1 for OK.
    INT_PTR DoModal();
    CString GetPathName() const;
    // 1-based.
    int GetFileTypeIndex() const { return int(m_ofn.nFilterIndex); }
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& position) const;
    const std::vector<std::string>& GetPlaces() const { return m_places; }

private:
    BOOL m_open;
    std::string m_fileName;
    std::string m_filter;
    std::vector<std::string> m_places;
    std::vector<std::string> m_chosen;
    HWND m_parent = nullptr;
    OPENFILENAME m_ofn{};
};
