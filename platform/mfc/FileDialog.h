// CFileDialog: the layer's open and save choosers, with the filter written
// as "Label|*.a;*.b|Label|*.c||".
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/FileDialogs.h"

#include <string>

class CFileDialog : public CObject {
public:
    CFileDialog(BOOL open, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK or IDCANCEL.
    virtual INT_PTR DoModal();
    CString GetPathName() const;  // the (first) file chosen
    CString GetFileName() const;  // its name with extension
    CString GetFileExt() const;   // without the dot
    CString GetFileTitle() const; // its name without extension
    CString GetFolderPath() const;
    // Several files (OFN_ALLOWMULTISELECT): walk them with a position.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& position) const;

    OPENFILENAME m_ofn{};

private:
    BOOL m_open;
    std::string m_filter; // NUL-separated
    std::string m_defaultExtension;
    std::string m_file; // the buffer lpstrFile points into
    std::string m_title;
    CWnd* m_parent;
};
