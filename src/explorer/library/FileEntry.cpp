/*
 * Turns what a scanner found into the record that lists show. FillFromResult copies path, size,
 * time and kind out of a scanner item and keeps the item, while Set takes the facts directly. The
 * base class works out name, extension, size and column texts from the full path and the record.
 * Whether an entry is a directory is read from the record's attributes, whether it is a drive from
 * m_kind, so the two must be set to agree. Free functions tell prefixed explorer paths apart by
 * kind, which GetParentPath needs to step up one level.
 */
#include "explorer/library/FileEntry.h"

#include "explorer/library/Config.h"
#include "explorer/library/FolderScanner.h"
#include "platform/mmio/FileSystem.h"
#include "platform/win32/Time.h"
#include "platform/win32/UserLocale.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// Indexed by ExplorerPathKind, so the order must follow the enum. The empty text at 0 stands for
// no kind; PathKindOf starts behind it and compares four characters, the length of every other
// prefix.
constexpr const char* kPrefixes[] = {"", "fs::", "db::", "oa::", "cl::", "vb::", "vi::"};

// Digits grouped by three with a comma, whatever the locale.
CString GroupedSize(uint64_t size)
{
    char digits[32];
    snprintf(digits, sizeof digits, "%.0f", static_cast<double>(size));
    std::string text = digits;
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 and
    // then 1,234,567. With three digits or fewer the loop does not run.
    for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3)
        text.insert(static_cast<size_t>(at), ",");
    return CString(text.c_str());
}

// In the user's own date and time formats, as the file manager shows them.
CString LocalDateText(const FILETIME& time)
{
    const ULONGLONG ticks = (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    const time_t seconds = FileTimeTicksToUnixSeconds(ticks);
    tm local{};
    if (!localtime_r(&seconds, &local))
        return CString();
    return CString((FormatUserDate(local) + " " + FormatUserTime(local)).c_str());
}

std::string MountSource(const std::string& root)
{
    std::string source;
    // The final slash that LocationText adds is taken off again for the comparison, except from
    // "/" itself. The loop below runs to the end so that the last mount on a point wins, the one
    // that hides the others.
    std::string point = root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    for (const MountEntry& mount : ListMounts())
        if (mount.mountPoint == point)
            source = mount.source;
    return source;
}

} // namespace

ExplorerPathKind PathKindOf(const char* path)
{
    for (int kind = FileSystemPath; kind <= VideoImagePath; ++kind)
        if (path && strncmp(path, kPrefixes[kind], 4) == 0)
            return static_cast<ExplorerPathKind>(kind);
    return NoPathKind;
}

const char* PathKindPrefix(ExplorerPathKind kind) { return kPrefixes[kind]; }

char PathKindSeparator(ExplorerPathKind kind)
{
    return kind == DatabasePath || kind == AlbumPath || kind == VideoDiscPath ? '\n' : '/';
}

void SplitExplorerPath(const CString& path, CString* folder, CString* name, CString* extension)
{
    // Without a slash ReverseFind gives -1, so the folder is empty and the whole text is the last
    // part. The dot is sought in that part alone: "/a.b/c" has no extension, and "/a/b.tar.gz"
    // gives "/a/", "b.tar" and ".gz".
    const int slash = path.ReverseFind('/');
    const CString last = path.Mid(slash + 1);
    const int dot = last.ReverseFind('.');
    if (folder)
        *folder = path.Left(slash + 1);
    if (name)
        *name = dot < 0 ? last : last.Left(dot);
    if (extension)
        *extension = dot < 0 ? CString() : last.Mid(dot);
}

CString CZQExplorerFileEntryBase::GetFileName() const
{
    CString name;
    CString extension;
    SplitExplorerPath(GetFullPath(), nullptr, &name, &extension);
    return name + extension;
}

CString CZQExplorerFileEntryBase::GetExtension() const
{
    CString extension;
    SplitExplorerPath(GetFullPath(), nullptr, nullptr, &extension);
    return extension.MakeLower();
}

uint64_t CZQExplorerFileEntryBase::GetFileSize() const
{
    WIN32_FIND_DATA findData;
    GetFindData(&findData);
    return (uint64_t{findData.nFileSizeHigh} << 32) | findData.nFileSizeLow;
}

FILETIME CZQExplorerFileEntryBase::GetLastWriteTime() const
{
    WIN32_FIND_DATA findData;
    GetFindData(&findData);
    return findData.ftLastWriteTime;
}

bool CZQExplorerFileEntryBase::IsDirectory() const
{
    WIN32_FIND_DATA findData;
    GetFindData(&findData);
    return findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
}

bool CZQExplorerFileEntryBase::IsFile() const { return !IsDirectory() && !IsDrive(); }

bool CZQExplorerFileEntryBase::IsDrive() const
{
    return IsFixedDrive() || IsNetworkDrive() || IsRemovableDrive() || IsCdDrive();
}

bool CZQExplorerFileEntryBase::IsContainer() const
{
    return GetFlagBit1() || IsDrive() || IsDirectory() || GetFlagBit2();
}

CString CZQExplorerFileEntryBase::LocationText() const
{
    CString root = GetFullPath();
    if (root.IsEmpty() || root[root.GetLength() - 1] != '/')
        root += '/';
    std::string more;
    if (m_kind == FixedDrive)
        more = GetVolumeLabel(root);
    else if (m_kind == NetworkDrive)
        more = MountSource(root.GetString());
    // Removable and optical media are never asked, so listing never waits for a medium.
    return more.empty() ? root : root + " - " + more.c_str();
}

CString CZQExplorerFileEntryBase::GetColumnText(int column) const
{
    CString name;
    CString extension;
    switch (column) {
    case 1:
    case 4:
        // A folder's name is shown whole, as a dot in it starts no extension; a file's name loses
        // its extension here and shows it in column 2.
        if (m_kind == Folder)
            return GetFileName();
        if (IsDrive())
            return GetFullPath();
        SplitExplorerPath(ItemName(), nullptr, &name, nullptr);
        return name;
    case 2:
        if (m_kind == Folder)
            return FolderTypeText();
        SplitExplorerPath(ItemName(), nullptr, nullptr, &extension);
        return extension;
    case 3: return GetFileName();
    case 5: return m_kind == File ? GroupedSize(GetFileSize()) : CString();
    case 6: return IsFile() ? LocalDateText(GetLastWriteTime()) : CString();
    case 7: return IsDrive() ? LocationText() : CString();
    default: return CString();
    }
}

CZQExplorerFileEntry::~CZQExplorerFileEntry() { delete m_scannerItem; }

CString CZQExplorerFileEntry::GetFolderPath() const
{
    // The stored folder path keeps its final slash because GetFullPath simply appends the name.
    // Only this view drops it, so "/media/" gives "/media" and "/" gives an empty text.
    const int length = m_folderPath.GetLength();
    if (length > 0 && m_folderPath[length - 1] == '/')
        return m_folderPath.Left(length - 1);
    return m_folderPath;
}

CString CZQExplorerFileEntry::FolderTypeText() const
{
    CString text;
    if (m_pConfig)
        m_pConfig->GetFolderTypeText(&text);
    return text;
}

CString CZQExplorerFileEntry::ItemName() const
{
    if (m_scannerItem)
        return CString(m_scannerItem->GetName());
    return GetFullPath();
}

int CZQExplorerFileEntry::Clear()
{
    m_folderPath = CString();
    m_findData = WIN32_FIND_DATA{};
    return 0;
}

void CZQExplorerFileEntry::Set(const CString& folderPath, const WIN32_FIND_DATA& findData, int32_t kind)
{
    m_folderPath = folderPath;
    m_findData = findData;
    m_kind = kind;
}

void CZQExplorerFileEntry::FillFromResult(IFileResultBase* result, const char* displayPath)
{
    Clear();
    if (displayPath)
        m_displayPath = displayPath;
    if (!result)
        return;
    // The cast goes across to the item's other base class. Ownership passes here, and the
    // comparison keeps an entry that is refilled from its own item from deleting the object still
    // being read below.
    auto* item = dynamic_cast<IScannerResult*>(result);
    if (item != m_scannerItem) {
        delete m_scannerItem;
        m_scannerItem = item;
    }
    CString name;
    CString extension;
    SplitExplorerPath(CString(result->GetPath().c_str()), &m_folderPath, &name, &extension);
    // Clear has zeroed the record, so the last byte, which strncpy is kept from reaching, stays as
    // the terminator; a longer name is cut.
    strncpy(m_findData.cFileName, (name + extension).GetString(), sizeof m_findData.cFileName - 1);
    uint64_t size = 0;
    if (result->GetSize(size)) {
        m_findData.nFileSizeLow = static_cast<DWORD>(size);
        m_findData.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    result->GetTime(&m_findData.ftLastWriteTime);
    // The order of the questions matters: a database file answers the drive questions by the
    // volume it lies on, so one on a fixed drive says yes to both IsFile and IsFixedDrive and must
    // be caught as a file first. When no question gets a yes, the earlier kind stays.
    if (result->IsDirectory()) {
        m_kind = Folder;
        m_findData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    } else if (result->IsFile()) {
        m_kind = File;
    } else if (result->IsCdDrive()) {
        m_kind = CdDrive;
    } else if (result->IsFixedDrive()) {
        m_kind = FixedDrive;
    } else if (result->IsNetworkDrive()) {
        m_kind = NetworkDrive;
    } else if (result->IsRemovableDrive()) {
        m_kind = RemovableDrive;
    } else if (result->IsComputer()) {
        m_kind = Computer;
    }
}

bool CZQExplorerFileEntry::HasSubfolders(bool check)
{
    if (IsComputer() || IsDrive()) {
        m_subfoldersKnown = 1;
        return true;
    }
    if (!check)
        return m_subfoldersKnown != 0;
    CString path = GetFullPath();
    // Network folders are never scanned.
    if (GetDriveType(path.GetString()) == DRIVE_REMOTE) {
        m_subfoldersKnown = 1;
        return true;
    }
    if (!IsDirectory())
        return false;
    if (path.IsEmpty() || path[path.GetLength() - 1] != '/')
        path += '/';
    CZQWin32FolderScanner scanner;
    CZQFolderScannerFilter filter;
    // One accepted folder answers the question, so only the first entry is fetched, and the
    // unique_ptr deletes it.
    filter.Configure(CZQFolderScannerFilter::AcceptFolders, nullptr, nullptr);
    scanner.SetFilter(&filter);
    std::unique_ptr<CZQExplorerFileEntry> first(scanner.GetFirstEntry(path.GetString(), nullptr));
    return first != nullptr;
}

bool CZQExplorerFileEntry::IsSamePath(const char* path) const
{
    CString own = GetFullPath();
    CString other = path ? path : "";
    if (!IsFile()) {
        // A folder may be given with or without its final slash, so both sides get one before the
        // comparison. Files are compared as they stand, and an empty text stays empty.
        for (CString* text : {&own, &other})
            if (!text->IsEmpty() && (*text)[text->GetLength() - 1] != '/')
                *text += '/';
    }
    return own == other;
}

bool CZQExplorerFileEntry::GetParentPath(CString* out) const
{
    CString path = GetFullPath();
    if (path == "\\")
        return false;
    const ExplorerPathKind kind = PathKindOf(path.GetString());
    if (kind == NoPathKind || kind == VideoImagePath)
        return false;
    const char separator = PathKindSeparator(kind);
    // The length test keeps the four characters of the prefix. From "fs::/media/stick/" this
    // leaves "fs::/media/stick", whose last separator is at 10, so the parent is "fs::/media". In
    // "db::A" no separator is found and the parent is "db::".
    while (path.GetLength() > 4 && path[path.GetLength() - 1] == separator)
        path = path.Left(path.GetLength() - 1);
    const int last = path.ReverseFind(separator);
    // A folder path's own root keeps its separator: the parent of "fs::/media" is "fs::/".
    if (last > 4 || (last == 4 && separator == '\n'))
        *out = path.Left(last);
    else
        *out = CString(PathKindPrefix(kind)) + (separator == '/' ? "/" : "");
    return true;
}
