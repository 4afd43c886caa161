// The plain file-system level: one folder, or the drive list. Folder paths
// are native and end in "/"; the single backslash names the drive list,
// which holds the mapped drive roots and the mounts of real file systems.
#pragma once

#include "explorer/library/Scanner.h"
#include "platform/mmio/Find.h"

#include <string>
#include <vector>

// The path of the drive list.
inline constexpr const char* kDriveListPath = "\\";

struct DriveRoot {
    std::string root; // the mount point, "/" or "/media/stick"
    ExplorerItemKind kind;
};
// The drives the explorer shows, mapped roots first: fixed, network,
// removable and optical ones, each mount point once.
std::vector<DriveRoot> ListDriveRoots();
// The explorer kind of a drive type (DRIVE_FIXED...), 0 for one not shown.
int32_t DriveKind(UINT driveType);

class Win32FileResult : public IFileResultBase, public IScannerResult {
public:
    // A null folder is the empty one; the record is copied whole.
    Win32FileResult(const char* folder, const WIN32_FIND_DATA& findData, ExplorerItemKind kind);

    bool GetSize(uint64_t& size) override;
    std::string GetPath() override;
    FILETIME* GetTime(FILETIME* time) override;
    bool IsCdDrive() override { return m_kind == CdDrive; }
    bool IsDirectory() override { return m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY; }
    bool IsFile() override;
    bool IsFixedDrive() override { return m_kind == FixedDrive; }
    bool IsNetworkDrive() override { return m_kind == NetworkDrive; }
    bool IsRemovableDrive() override { return m_kind == RemovableDrive; }
    bool IsComputer() override { return m_kind == Computer; }
    bool IsAvailable(bool) override { return true; }
    bool GetVolumeName(std::string&) override { return false; }
    bool GetNetworkPath(std::string&) override { return false; }

    IScanner* GetSubScanner() override;
    const char* GetName() override;
    CZQ_AlphaDIB* GetThumbnail() override { return nullptr; }

private:
    bool IsDrive() const;
    WIN32_FIND_DATA m_findData;
    std::string m_folder;
    ExplorerItemKind m_kind;
};

// A name of a folder as its listing gives it, without the facts a stat
// would add; `kind` is what the listing knows of it.
struct ListedName {
    enum Kind : uint8_t { Unknown, Folder, File, Link };
    std::string name;
    Kind kind;
};

class Win32DirectoryScanner : public IScanner {
public:
    // A path other than the drive list gets its final "/".
    explicit Win32DirectoryScanner(const char* path);
    ~Win32DirectoryScanner() override;
    Win32DirectoryScanner(const Win32DirectoryScanner&) = delete;
    Win32DirectoryScanner& operator=(const Win32DirectoryScanner&) = delete;

    IScannerResult* GetFirst() override;
    IScannerResult* GetNext() override;
    IScanner* GetParentScanner() override;
    virtual std::string GetPath() { return m_path; }
    // The names of the listed folder, "." and ".." passed over, each fact
    // left unread: a refresh reads the facts of only the names it needs.
    // False for the drive list or a folder that cannot be listed.
    bool ListNames(std::vector<ListedName>& names);
    // A new item for one name of the listed folder, as GetNext would give
    // it; null when it went meanwhile.
    IScannerResult* ResultFor(const std::string& name);
    // The previous tag; the scanner never reads it.
    virtual int32_t SetTag(int32_t tag);

private:
    bool IsFolderListing() const;
    IScannerResult* DriveResult(size_t index);
    IScannerResult* FolderResult();
    void CloseListing();

    std::string m_path;
    HANDLE m_find = nullptr;
    WIN32_FIND_DATA m_findData{};
    int32_t m_tag = 0;
    int32_t m_drivesReturned = 0;
};

// A symbolic link's target (a relative one taken from beside the link)
// into the buffer: its length, the size needed
// (length + 1, nothing written) when the buffer is smaller, 0 for no link.
int GetJunctionTarget(const char* path, char* buffer, int size);
// Removes every "\??\" of the text, in place.
void StripNtPathPrefix(std::string& text);
