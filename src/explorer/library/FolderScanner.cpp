/*
 * Lists a folder or the drives one entry at a time and lets a filter drop entries by kind, name
 * prefix, extension and listener vote. GetFirstEntry closes an earlier listing and remembers the
 * path; GetNextEntry goes on from that state, so it has to follow it on the same scanner. File and
 * folder entries pass through Kept, which asks the filter's Accept, while drive entries are
 * returned unfiltered. CreateEntryForPath shares none of this state and builds a single entry from
 * a path.
 */
#include "explorer/library/FolderScanner.h"

#include "explorer/library/DirectoryScanner.h"
#include "explorer/library/FileEntry.h"
#include "platform/mmio/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr DWORD kFilterEvent = 1;

bool IsDotEntry(const char* name) { return !strcmp(name, ".") || !strcmp(name, ".."); }

// An empty path stays empty, since a slash would turn it into the root; "/home" becomes "/home/"
// and "/home/" stays as it is.
std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

} // namespace

// A listener that does not override this has no objection to an entry.
bool CZQ_FolderScannerFilterListener::OnFilterEntry(CZQ_Sender*, const char*, const char*) { return true; }

void CZQFolderScannerFilter::Configure(int32_t flags, const std::vector<std::string>* extensions,
                                       const std::vector<std::string>* prefixes)
{
    m_flags = flags;
    if (extensions) {
        // The given list replaces the old set as a whole, and empty extensions are skipped: {"",
        // "TXT"} leaves just "txt".
        m_extensions.clear();
        for (std::string extension : *extensions) {
            if (extension.empty())
                continue;
            CString lower(extension.c_str());
            m_extensions.insert(lower.MakeLower().GetString());
        }
    }
    if (prefixes && prefixes != &m_prefixes)
        m_prefixes = *prefixes;
}

void CZQFolderScannerFilter::CopyFrom(const CZQFolderScannerFilter& other)
{
    // Without this return, copying a filter onto itself would remove the very listeners that are
    // about to be walked.
    if (&other == this)
        return;
    RemoveAllListeners();
    const_cast<CZQFolderScannerFilter&>(other).Walk([this, &other](CZQ_Listener* listener) {
        AddListener(listener, other.GetListenerMask(listener));
        return true;
    });
    m_flags = other.m_flags;
    m_extensions = other.m_extensions;
    m_prefixes = other.m_prefixes;
}

bool CZQFolderScannerFilter::SetFlags(int32_t flags)
{
    m_flags = flags;
    return true;
}

bool CZQFolderScannerFilter::Accept(const CZQExplorerFileEntry& entry)
{
    // Conflicting flags are settled in this order, and the result stays in m_flags, so GetFlags
    // answers differently after the first call. For example 2 + 8 + 16 = 26 loses 2 in the second
    // test and 8 in the third, which leaves 16.
    if (m_flags & AcceptByExtension)
        m_flags &= ~AcceptFiles;
    if (m_flags & AcceptFoldersByPrefix)
        m_flags &= ~AcceptFolders;
    if (m_flags & RejectFolders)
        m_flags &= ~(AcceptFolders | AcceptFoldersByPrefix);
    const bool folder = entry.IsDirectory();
    bool kept = (m_flags & AcceptFolders) && folder;
    if ((m_flags & RejectFolders) && folder)
        kept = false;
    if ((m_flags & AcceptFoldersByPrefix) && !kept && folder) {
        // The prefixes exclude: a folder is kept when its name starts with none of them. With
        // "tmp" in the list "tmp1" goes, while "atmp" and "Tmp1" stay, as case counts. An empty
        // prefix matches any name and so drops the folders tested here.
        const CString name = entry.GetColumnText(1);
        kept = std::none_of(m_prefixes.begin(), m_prefixes.end(), [&name](const std::string& prefix) {
            return strncmp(name.GetString(), prefix.c_str(), prefix.size()) == 0;
        });
    }
    if ((m_flags & AcceptFiles) && !kept && entry.IsFile())
        kept = true;
    // What the flags did not keep can still get in by its extension; otherwise it is rejected here
    // and the listeners are not asked.
    if (!kept) {
        if (!(m_flags & AcceptByExtension) || !m_extensions.contains(entry.GetExtension().GetString()))
            return false;
    }
    // The listeners decide last; a nested call answers from the flags and lists alone.
    CZQ_Sender sender(this);
    const std::string folderPath = entry.GetFolderPath().GetString();
    const std::string name = entry.GetFileName().GetString();
    return Dispatch<CZQ_FolderScannerFilterListener>(
        m_notifying, ~DWORD{0}, kFilterEvent, EListenerRule::All, [&](CZQ_FolderScannerFilterListener* listener) {
            return listener->OnFilterEntry(&sender, folderPath.c_str(), name.c_str());
        });
}

CZQWin32FolderScanner::~CZQWin32FolderScanner() { CloseListing(); }

void CZQWin32FolderScanner::CloseListing()
{
    if (m_find)
        FindClose(m_find);
    // The null handle ends the loop in GetNextEntry and keeps a later call from closing the same
    // search twice.
    m_find = nullptr;
}

bool CZQWin32FolderScanner::ListsDrives() const { return m_path.empty() || m_path == kDriveListPath; }

CZQExplorerFileEntry* CZQWin32FolderScanner::DriveEntry(int index)
{
    // The drives are read anew on each call, so an index past the end, perhaps because a drive has
    // gone meanwhile, gives null.
    const std::vector<DriveRoot> drives = ListDriveRoots();
    if (index < 0 || static_cast<size_t>(index) >= drives.size())
        return nullptr;
    auto* entry = new CZQExplorerFileEntry;
    entry->Set(drives[static_cast<size_t>(index)].root.c_str(), WIN32_FIND_DATA{},
               drives[static_cast<size_t>(index)].kind);
    return entry;
}

CZQExplorerFileEntry* CZQWin32FolderScanner::ListedEntry()
{
    WIN32_FIND_DATA findData;
    // The end of the search closes the listing at once; callers tell the end from a rejected entry
    // by m_find being null.
    if (!FindNextFile(m_find, &findData)) {
        CloseListing();
        return nullptr;
    }
    auto* entry = new CZQExplorerFileEntry;
    entry->Set(m_path.c_str(), findData, findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Folder : File);
    return entry;
}

CZQExplorerFileEntry* CZQWin32FolderScanner::Kept(CZQExplorerFileEntry* entry)
{
    // Takes over the entry: it is either handed back to the caller or deleted here. Without a
    // filter it is handed back.
    if (!m_filter || m_filter->Accept(*entry))
        return entry;
    delete entry;
    return nullptr;
}

CZQExplorerFileEntry* CZQWin32FolderScanner::GetFirstEntry(std::string path, int* driveCounter)
{
    CloseListing();
    m_path = path;
    if (ListsDrives()) {
        if (driveCounter)
            *driveCounter = 0;
        return DriveEntry(0);
    }
    // With the slash added, m_path no longer reads as the drive list, so GetNextEntry takes the
    // folder branch. Entries also get this form as their folder.
    m_path = WithSlash(m_path);
    WIN32_FIND_DATA findData;
    HANDLE find = FindFirstFile((m_path + "*.*").c_str(), &findData);
    if (find == INVALID_HANDLE_VALUE)
        return nullptr;
    m_find = find;
    while (IsDotEntry(findData.cFileName))
        if (!FindNextFile(m_find, &findData)) {
            CloseListing();
            return nullptr;
        }
    auto* entry = new CZQExplorerFileEntry;
    entry->Set(m_path.c_str(), findData, findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Folder : File);
    if (CZQExplorerFileEntry* kept = Kept(entry))
        return kept;
    // The filter refused the first entry and Kept deleted it, so the search goes on to the next
    // one that passes; null then means that none did.
    return GetNextEntry(driveCounter);
}

CZQExplorerFileEntry* CZQWin32FolderScanner::GetNextEntry(int* driveCounter)
{
    if (ListsDrives()) {
        // Without the caller's counter there is no place in the list to go on from.
        if (!driveCounter)
            return nullptr;
        // The counter holds the index of the drive returned last. After GetFirstEntry it is 0, so
        // this asks for drive 1 and moves the counter to 1 only if there is one; at the end it
        // stays put.
        CZQExplorerFileEntry* entry = DriveEntry(*driveCounter + 1);
        if (entry)
            ++*driveCounter;
        return entry;
    }
    // A null from Kept leaves m_find set and the loop tries the next entry; a null from
    // ListedEntry comes with m_find cleared and ends it.
    while (m_find)
        if (CZQExplorerFileEntry* entry = ListedEntry(); entry && (entry = Kept(entry)))
            return entry;
    return nullptr;
}

// Uses a search of its own, so a listing in progress keeps its place.
bool CZQWin32FolderScanner::CanOpenFolder(const std::string& path)
{
    WIN32_FIND_DATA findData;
    HANDLE find = FindFirstFile((WithSlash(path) + "*.*").c_str(), &findData);
    const bool opened = find != INVALID_HANDLE_VALUE;
    FindClose(find);
    return opened;
}

CZQExplorerFileEntry* CreateEntryForPath(const std::string& path, bool offline)
{
    std::string copy = path;
    // Paths of one character, the root and the computer, stay as they are; the comparison with
    // kDriveListPath below relies on that.
    if (copy.size() > 1)
        copy += '/';
    WIN32_FIND_DATA findData{};
    // The computer is no file-system thing to look up.
    if (!offline && copy != kDriveListPath) {
        HANDLE find = FindFirstFile(copy.c_str(), &findData);
        if (find == INVALID_HANDLE_VALUE)
            findData = WIN32_FIND_DATA{};
        FindClose(find);
    }
    CString folder;
    CString name;
    CString extension;
    SplitExplorerPath(CString(path.c_str()), &folder, &name, &extension);
    int32_t kind = Computer;
    if (copy == kDriveListPath) {
        folder = kDriveListPath;
    } else {
        // A record that was not looked up or not found has attributes 0, which makes the path a
        // File unless it turns out to be a drive.
        kind = findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Folder : File;
        // A drive is its mount point alone, with a zeroed record.
        for (const DriveRoot& drive : ListDriveRoots())
            if (WithSlash(drive.root) == WithSlash(path)) {
                // Both sides are compared with a final slash, so "/mnt/usb" matches a root given
                // as "/mnt/usb/". Name and extension are cleared too, which leaves an offline
                // drive with an empty file name below.
                findData = WIN32_FIND_DATA{};
                folder = drive.root.c_str();
                kind = drive.kind;
                name = extension = CString();
            }
    }
    auto* entry = new CZQExplorerFileEntry;
    entry->SetFlags(GetDriveType(path.c_str()) == DRIVE_REMOTE ? 1 : 0);
    // The record is zeroed when offline, so copying one byte less than the field holds keeps a
    // long name terminated, though cut.
    if (offline)
        strncpy(findData.cFileName, (name + extension).GetString(), sizeof findData.cFileName - 1);
    entry->Set(folder, findData, kind);
    return entry;
}
