/*
 * Carries a file choice from an OPENFILENAME settings record to ChooseFiles and keeps the chosen
 * paths for the caller. DoModal reads the record when it runs, so changes made after construction
 * count. Results are read afterwards, either the first path alone or by stepping through
 * positions, and each DoModal discards the earlier ones.
 */
#include "platform/mfc/ZqFileDialog.h"

#include "platform/mfc/Wnd.h"

CZqFileDialog::CZqFileDialog(BOOL open, LPCSTR, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent)
    : m_open(open), m_fileName(fileName ? fileName : ""), m_filter(filter ? filter : ""),
      m_parent(parent ? parent->GetSafeHwnd() : nullptr)
{
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = m_parent;
    m_ofn.nFilterIndex = 1;
    m_ofn.Flags = flags;
}

void CZqFileDialog::AddDirectory(const char* folder, tagZQFDAP)
{
    if (folder && *folder)
        m_places.emplace_back(folder);
}

INT_PTR CZqFileDialog::DoModal()
{
    FileDialogRequest request;
    request.kind = m_open ? FileDialogRequest::Kind::Open : FileDialogRequest::Kind::Save;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    request.folder = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    request.fileName = m_fileName;
    request.flags = m_ofn.Flags;
    request.places = m_places;
    request.filters = SplitFilterText(m_filter);
    const int index = int(m_ofn.nFilterIndex);
    // The record counts filters from 1, the request from 0: with three filters, 2 becomes 1, while
    // 0 or 4 falls back to the first entry.
    request.filterIndex = index >= 1 && size_t(index) <= request.filters.size() ? index - 1 : 0;
    m_chosen.clear();
    if (!ChooseFiles(m_ofn.hwndOwner ? m_ofn.hwndOwner : m_parent, request, &m_chosen) || m_chosen.empty())
        return IDCANCEL;
    m_ofn.nFilterIndex = DWORD(request.filterIndex + 1);
    return IDOK;
}

CString CZqFileDialog::GetPathName() const { return CString(m_chosen.empty() ? "" : m_chosen[0].c_str()); }

POSITION CZqFileDialog::GetStartPosition() const
{
    return m_chosen.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t{1});
}

// A position is the path's index plus one, so null can mean the end. With two paths, position 1
// yields the first and becomes 2; 2 yields the second and becomes null.
CString CZqFileDialog::GetNextPathName(POSITION& position) const
{
    const size_t index = reinterpret_cast<uintptr_t>(position) - 1;
    if (!position || index >= m_chosen.size()) {
        position = nullptr;
        return CString("");
    }
    position = index + 1 < m_chosen.size() ? reinterpret_cast<POSITION>(uintptr_t(index + 2)) : nullptr;
    return CString(m_chosen[index].c_str());
}
