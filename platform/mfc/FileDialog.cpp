/*
 * Wraps the open and save choosers around one OPENFILENAME whose pointers lead into the object's
 * own strings. The constructor prepares the filter and the file buffer, DoModal lets the chooser
 * write its result into that buffer, and the getters parse the buffer anew at each call. Before
 * DoModal they therefore see the suggested name, if one was given.
 */
#include "platform/mfc/FileDialog.h"

#include <cstring>

namespace {

constexpr size_t kFileBuffer = 16384; // several names when OFN_ALLOWMULTISELECT

// The path at `index` of what the chooser wrote: the path itself, or the
// folder and then the names.
std::string PathAt(const std::string& buffer, size_t index, size_t* count)
{
    // Parts end at a NUL and the list at an empty part. "/d", "a", "b" gives a count of 2, and
    // index 1 yields "/d/b".
    std::vector<std::string> parts;
    for (size_t at = 0; at < buffer.size() && buffer[at];) {
        size_t end = buffer.find('\0', at);
        parts.push_back(buffer.substr(at, end - at));
        at = end + 1;
    }
    if (parts.size() <= 1) {
        *count = parts.size();
        // A lone part is already the full path, so only index 0 has a result.
        return parts.empty() || index > 0 ? std::string() : parts[0];
    }
    *count = parts.size() - 1;
    return index + 1 < parts.size() ? parts[0] + "/" + parts[index + 1] : std::string();
}

} // namespace

CFileDialog::CFileDialog(BOOL open, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent)
    : m_open(open), m_defaultExtension(defaultExtension ? defaultExtension : ""), m_parent(parent)
{
    // "A|*.a|B|*.b||" becomes "A\0*.a\0B\0*.b\0\0".
    for (const char* p = filter; p && *p; ++p)
        m_filter += *p == '|' ? '\0' : *p;
    // With the NUL that c_str adds, this ends the list with two NULs even when the filter lacks
    // its closing bars.
    m_filter += '\0';
    m_file.assign(kFileBuffer, '\0');
    // The last byte stays NUL, so a longer name is cut but still terminated.
    if (fileName)
        std::strncpy(m_file.data(), fileName, kFileBuffer - 1);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFilter = filter ? m_filter.c_str() : nullptr;
    m_ofn.nFilterIndex = 1;
    // The chooser writes through this pointer, so m_file must not be resized or reassigned
    // afterwards.
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
    m_ofn.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
    m_ofn.Flags = flags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = m_parent ? m_parent->m_hWnd : ::GetActiveWindow();
    BOOL ok = m_open ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
    // Every false result from the chooser becomes IDCANCEL.
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    size_t count;
    return CString(PathAt(m_file, 0, &count).c_str());
}

CString CFileDialog::GetFileName() const
{
    std::string path = GetPathName().GetString();
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is the name.
    return CString(path.substr(path.rfind('/') + 1).c_str());
}

CString CFileDialog::GetFileExt() const
{
    std::string name = GetFileName().GetString();
    size_t dot = name.rfind('.');
    return CString(dot == std::string::npos ? "" : name.substr(dot + 1).c_str());
}

CString CFileDialog::GetFileTitle() const
{
    std::string name = GetFileName().GetString();
    // Only the last extension goes: "a.tar.gz" gives "a.tar"; without a dot the whole name stays.
    return CString(name.substr(0, name.rfind('.')).c_str());
}

CString CFileDialog::GetFolderPath() const
{
    std::string path = GetPathName().GetString();
    size_t slash = path.rfind('/');
    return CString(slash == std::string::npos ? "" : path.substr(0, slash).c_str());
}

POSITION CFileDialog::GetStartPosition() const
{
    size_t count;
    PathAt(m_file, 0, &count);
    return count ? reinterpret_cast<POSITION>(uintptr_t{1}) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& position) const
{
    // A position is the index plus 1, leaving null free to mean the end, so pass only a non-null
    // one. With three files, position 3 is index 2 and the next becomes null.
    size_t index = reinterpret_cast<uintptr_t>(position) - 1, count;
    std::string path = PathAt(m_file, index, &count);
    position = index + 1 < count ? reinterpret_cast<POSITION>(index + 2) : nullptr;
    return CString(path.c_str());
}
