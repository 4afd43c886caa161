// Change signals of folders for the explorer's one-second poll: names made,
// removed or renamed anywhere below a folder, and mount points that went.
#pragma once

#include "platform/win32/Types.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>

// What folder watches saw between two polls. A path that lies in a watched
// folder and is not named here is as it was; anything else may have changed.
struct FolderChanges {
    // Native paths of the things made, removed, renamed, written or touched.
    std::set<std::string> paths;
    // The watched folders, native and without their final "/".
    std::set<std::string> folders;
    // An overflowed queue lost changes: every path may have changed.
    bool overflowed = false;

    bool MayHaveChanged(const std::string& path) const;
    void Merge(const FolderChanges& other);
};

// An inotify instance watching a folder and its sub-folders (symlinked
// folders are not followed), read without blocking.
class CFolderWatch {
public:
    // Sub-folders watched at most; deeper changes beyond go unseen.
    static constexpr size_t kMaximumWatches = 4096;

    CFolderWatch() = default;
    ~CFolderWatch() { Close(); }
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // False when the folder cannot be watched.
    bool Open(const std::string& folder);
    // Whether anything changed since the last call: a name, or the content
    // or facts of a file; an overflowed queue counts as a change. The paths
    // and the watched folders go into `changes` when given. Folders made
    // meanwhile are watched from now on.
    bool TakeChange(FolderChanges* changes = nullptr);
    // False when closing the instance failed.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    size_t GetWatchCount() const { return m_folders.size(); }

private:
    void AddTree(std::string folder);

    int m_fd = -1;
    std::map<int, std::string> m_folders; // by watch descriptor, without the final "/"
};

// The mount table of the process, asked without blocking for mount points
// that went away since the last call.
class CMountWatch {
public:
    CMountWatch();
    ~CMountWatch();
    CMountWatch(const CMountWatch&) = delete;
    CMountWatch& operator=(const CMountWatch&) = delete;

    std::set<std::string> TakeRemovedMountPoints();

private:
    static std::set<std::string> ReadMountPoints();

    int m_fd = -1;
    std::set<std::string> m_mounted;
};

// The arrival and removal of a volume as the explorer's configuration hears
// of them, and the message that tells a window of them.
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT DBT_DEVICEARRIVAL = 0x8000;
constexpr UINT DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr DWORD DBT_DEVTYP_VOLUME = 2;
struct DEV_BROADCAST_HDR {
    DWORD dbch_size = sizeof(DEV_BROADCAST_HDR);
    DWORD dbch_devicetype = 0;
    DWORD dbch_reserved = 0;
};
// The volume's drive letters (bit 0 = A:) and the mount point of the first.
struct DEV_BROADCAST_VOLUME : DEV_BROADCAST_HDR {
    DWORD dbcv_unitmask = 0;
    std::string mountPoint;
};
