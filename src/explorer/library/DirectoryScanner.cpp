/*
 * Walks one folder, or the list of drives, and hands each entry out as a new item that the caller
 * owns. GetFirst starts the walk and GetNext carries it on, sharing one find handle and one
 * record, of which each item takes its own copy. The drive list has no handle: it keeps a position
 * and looks the drives up again at each step. ListNames and ResultFor work beside the walk without
 * moving its handle. Scanners for a subfolder or the parent are made from the path text.
 */
#include "explorer/library/DirectoryScanner.h"

#include "platform/mmio/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

int32_t DriveKind(UINT driveType)
{
    switch (driveType) {
    // A RAM disk is a fixed drive to the lists; its icon tells it apart.
    case DRIVE_FIXED:
    case DRIVE_RAMDISK: return FixedDrive;
    case DRIVE_REMOTE: return NetworkDrive;
    case DRIVE_REMOVABLE: return RemovableDrive;
    case DRIVE_CDROM: return CdDrive;
    default: return 0;
    }
}

std::vector<DriveRoot> ListDriveRoots()
{
    std::vector<DriveRoot> drives;
    auto add = [&drives](std::string root, UINT type) {
        // Trailing slashes go first, since duplicates are found by comparing text: "/media/stick/"
        // and "/media/stick" must count as one. The size test keeps "/" itself.
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        const int32_t kind = DriveKind(type);
        struct stat facts {};
        if (!kind || stat(root.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode))
            return;
        if (std::none_of(drives.begin(), drives.end(), [&root](const DriveRoot& d) { return d.root == root; }))
            drives.push_back({root, static_cast<ExplorerItemKind>(kind)});
    };
    // The letters come before the mounts because the first entry for a root wins: a mount point
    // already added under a letter keeps the kind of that letter.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char drive[] = {letter, ':', 0};
        if (std::string root = GetDriveRoot(letter); !root.empty())
            add(root, GetDriveType(drive));
    }
    // Real file systems lie on a device or a server; a later mount on the
    // same point hides the earlier ones.
    const std::vector<MountEntry> mounts = ListMounts();
    for (auto mount = mounts.begin(); mount != mounts.end(); ++mount)
        if ((mount->type == DRIVE_REMOTE || mount->source.starts_with("/dev/")) &&
            std::none_of(mount + 1, mounts.end(),
                         [&mount](const MountEntry& m) { return m.mountPoint == mount->mountPoint; }))
            add(mount->mountPoint, GetDriveType(mount->mountPoint.c_str()));
    return drives;
}

Win32FileResult::Win32FileResult(const char* folder, const WIN32_FIND_DATA& findData, ExplorerItemKind kind)
    : m_findData(findData), m_folder(folder ? folder : ""), m_kind(kind)
{
}

bool Win32FileResult::IsDrive() const
{
    return m_kind == FixedDrive || m_kind == NetworkDrive || m_kind == RemovableDrive || m_kind == CdDrive;
}

bool Win32FileResult::GetSize(uint64_t& size)
{
    size = (uint64_t{m_findData.nFileSizeHigh} << 32) | m_findData.nFileSizeLow;
    return true;
}

std::string Win32FileResult::GetPath() { return IsDrive() ? m_folder : m_folder + m_findData.cFileName; }

FILETIME* Win32FileResult::GetTime(FILETIME* time)
{
    *time = m_findData.ftLastWriteTime;
    return time;
}

bool Win32FileResult::IsFile() { return !IsDirectory() && !IsDrive(); }

IScanner* Win32FileResult::GetSubScanner()
{
    if (!IsDirectory())
        return nullptr;
    return new Win32DirectoryScanner((m_folder + m_findData.cFileName + "/").c_str());
}

const char* Win32FileResult::GetName() { return IsDrive() ? m_folder.c_str() : m_findData.cFileName; }

Win32DirectoryScanner::Win32DirectoryScanner(const char* path) : m_path(path ? path : "")
{
    // An empty path gets no slash, as that would turn it into the root folder; it stays a path
    // that lists nothing.
    if (!m_path.empty() && m_path != kDriveListPath && m_path.back() != '/')
        m_path += '/';
}

Win32DirectoryScanner::~Win32DirectoryScanner() { CloseListing(); }

void Win32DirectoryScanner::CloseListing()
{
    if (m_find)
        FindClose(m_find);
    m_find = nullptr;
}

bool Win32DirectoryScanner::IsFolderListing() const
{
    // A relative path and the drive list's backslash both fail here. The size is tested first
    // because front() must not be called on an empty path.
    return m_path.size() > 1 ? m_path.front() == '/' : m_path == "/";
}

IScannerResult* Win32DirectoryScanner::FolderResult()
{
    const bool folder = m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    return new Win32FileResult(m_path.c_str(), m_findData, folder ? Folder : File);
}

IScannerResult* Win32DirectoryScanner::DriveResult(size_t index)
{
    const std::vector<DriveRoot> drives = ListDriveRoots();
    if (index >= drives.size())
        return nullptr;
    return new Win32FileResult(drives[index].root.c_str(), WIN32_FIND_DATA{}, drives[index].kind);
}

IScannerResult* Win32DirectoryScanner::GetFirst()
{
    if (m_path == kDriveListPath) {
        // This is the index of the drive handed out last, not a count: it is 0 after the first
        // drive, so GetNext asks for 1.
        m_drivesReturned = 0;
        return DriveResult(0);
    }
    CloseListing();
    if (!IsFolderListing())
        return nullptr;
    HANDLE find = FindFirstFile((m_path + "*.*").c_str(), &m_findData);
    if (find == INVALID_HANDLE_VALUE)
        return nullptr;
    m_find = find;
    while (!strcmp(m_findData.cFileName, ".") || !strcmp(m_findData.cFileName, "..")) {
        if (!FindNextFile(m_find, &m_findData)) {
            CloseListing();
            return nullptr;
        }
    }
    return FolderResult();
}

IScannerResult* Win32DirectoryScanner::GetNext()
{
    if (m_path == kDriveListPath) {
        IScannerResult* drive = DriveResult(static_cast<size_t>(m_drivesReturned) + 1);
        if (drive)
            ++m_drivesReturned;
        return drive;
    }
    if (!m_find)
        return nullptr;
    if (!FindNextFile(m_find, &m_findData)) {
        CloseListing();
        return nullptr;
    }
    return FolderResult();
}

bool Win32DirectoryScanner::ListNames(std::vector<ListedName>& names)
{
    names.clear();
    DIR* listing = IsFolderListing() ? opendir(m_path.c_str()) : nullptr;
    if (!listing)
        return false;
    while (const dirent* item = readdir(listing)) {
        if (!strcmp(item->d_name, ".") || !strcmp(item->d_name, ".."))
            continue;
        // Links are reported as links whatever they point to, and a file system that does not fill
        // in the type gives Unknown. Devices, pipes and sockets count as File.
        const ListedName::Kind kind = item->d_type == DT_DIR       ? ListedName::Folder
                                      : item->d_type == DT_LNK     ? ListedName::Link
                                      : item->d_type == DT_UNKNOWN ? ListedName::Unknown
                                                                   : ListedName::File;
        names.push_back({item->d_name, kind});
    }
    closedir(listing);
    return true;
}

IScannerResult* Win32DirectoryScanner::ResultFor(const std::string& name)
{
    // This overwrites m_findData but leaves the find handle alone. A running listing can go on,
    // since FindNextFile fills the record again and the items hold copies.
    if (!IsFolderListing() || !FillFindData((m_path + name).c_str(), name.c_str(), &m_findData))
        return nullptr;
    return FolderResult();
}

IScanner* Win32DirectoryScanner::GetParentScanner()
{
    if (m_path.size() <= 1 || !IsFolderListing())
        return nullptr;
    // The search starts before the final slash: in "/media/stick/" it finds position 6, and the
    // constructor adds the slash to "/media". In "/media/" it finds 0, where the cut text would be
    // empty, so the root is named outright.
    const size_t slash = m_path.rfind('/', m_path.size() - 2);
    if (slash == std::string::npos)
        return nullptr;
    return new Win32DirectoryScanner(slash == 0 ? "/" : m_path.substr(0, slash).c_str());
}

int32_t Win32DirectoryScanner::SetTag(int32_t tag)
{
    std::swap(m_tag, tag);
    return tag;
}

int GetJunctionTarget(const char* path, char* buffer, int size)
{
    struct stat facts {};
    if (!path || lstat(path, &facts) != 0 || !S_ISLNK(facts.st_mode))
        return 0;
    char read[4096];
    // readlink cuts a long target without notice, so a full buffer may hold only part of one and
    // counts as no link. It writes no terminator either, hence the string built with the length.
    const ssize_t length = readlink(path, read, sizeof read);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof read))
        return 0;
    // A relative target lies beside the link, not below the working folder.
    std::string target(read, static_cast<size_t>(length));
    if (target.front() != '/')
        target = (std::filesystem::path(path).parent_path() / target).lexically_normal().string();
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    const int needed = static_cast<int>(target.size()) + 1;
    // The two results differ by the terminator: for a target of 12 characters, a size of 12 gives
    // 13 and writes nothing, while a size of 13 copies it and gives 12.
    if (size < needed)
        return needed;
    memcpy(buffer, target.c_str(), target.size() + 1);
    return needed - 1;
}

void StripNtPathPrefix(std::string& text)
{
    // Each search resumes where the text was cut, so a second prefix directly behind the first is
    // found too.
    for (size_t at = text.find("\\??\\"); at != std::string::npos; at = text.find("\\??\\", at))
        text.erase(at, 4);
}
