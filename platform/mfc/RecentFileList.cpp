/*
 * Maintains a list of paths with a fixed number of slots, unused ones being empty strings, and
 * builds the shortened names shown for them. Add and Remove both leave the vector's length
 * unchanged, which the index checks against m_nSize rely on.
 */
#include "platform/mfc/RecentFileList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

CRecentFileList::CRecentFileList(UINT start, const char* section, const char* entryFormat, int size,
                                 int maxDisplayLength)
    : m_nStart(start), m_strSectionName(section), m_strEntryFormat(entryFormat), m_nSize(std::max(size, 0)),
      m_nMaxDisplayLength(maxDisplayLength), m_arrNames(static_cast<size_t>(std::max(size, 0)))
{
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_nSize)
        return;
    m_arrNames.erase(m_arrNames.begin() + index);
    // Refills the freed slot at the end with an empty name.
    m_arrNames.emplace_back();
}

void CRecentFileList::Add(const char* path)
{
    if (!path || !*path || m_nSize == 0)
        return;
    // Paths name the same file whatever their letters' case on the systems the lists come from.
    auto same = std::find_if(m_arrNames.begin(), m_arrNames.end(),
                             [&](const CString& name) { return strcasecmp(name.GetString(), path) == 0; });
    // Without a match the last slot is reused, dropping its path: adding D to A, B, C gives D, A,
    // B. The earlier check for size 0 keeps end() - 1 valid.
    if (same == m_arrNames.end())
        same = m_arrNames.end() - 1;
    std::rotate(m_arrNames.begin(), same, same + 1);
    // Also written on a match, so the newest spelling's letter case wins.
    m_arrNames.front() = path;
}

BOOL CRecentFileList::GetDisplayName(CString& name, int index, const char* currentFolder, int currentFolderLength,
                                     BOOL atLeastName) const
{
    if (index < 0 || index >= m_nSize || m_arrNames[static_cast<size_t>(index)].IsEmpty())
        return FALSE;
    std::string path = m_arrNames[static_cast<size_t>(index)].str();
    if (currentFolder && currentFolderLength > 0 &&
        strncasecmp(path.c_str(), currentFolder, static_cast<size_t>(currentFolderLength)) == 0)
        path.erase(0, static_cast<size_t>(currentFolderLength));
    const size_t maximum = static_cast<size_t>(std::max(m_nMaxDisplayLength, 0));
    if (path.size() > maximum) {
        const size_t slash = path.find_last_of("/\\");
        const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        // Starting at 1 skips a leading separator, so "/home/user/docs/a.txt" has the head
        // "/home/".
        const size_t root = path.find_first_of("/\\", 1);
        const std::string head = root == std::string::npos || root >= slash ? "" : path.substr(0, root + 1);
        // The 4 counts ".../". With a maximum of 20, 6 + 4 + 5 = 15 fits and gives
        // "/home/.../a.txt".
        if (!head.empty() && head.size() + 4 + file.size() <= maximum)
            path = head + ".../" + file;
        else if (atLeastName || file.size() <= maximum)
            path = file;
        else
            path = file.substr(0, maximum);
    }
    name = path.c_str();
    return TRUE;
}
