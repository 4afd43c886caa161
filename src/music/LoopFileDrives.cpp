/*
 * Answers questions about the drive, mount or network share that holds a path: its type, its label
 * and the part of the path below it. A cached label lookup first tests the path's folder, then
 * asks for the label, where a share or network mount is answered before the drive's own label. The
 * cached entry is static and takes no lock, so its callers must not overlap.
 */
#include "music/LoopFileDrives.h"

#include "music/LoopFileHelpers.h"

#include "platform/mmio/FileSystem.h"
#include "platform/win32/Time.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr DWORD kLabelCacheMs = 2000;

bool IsShare(const std::string& path) { return path.size() > 2 && path[0] == '/' && path[1] == '/'; }

std::string FolderOfEitherSlash(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The source of the network mount holding a path; empty for any other.
std::string NetworkSourceOf(const std::string& path)
{
    const std::string root = GetVolumeRoot(path.c_str());
    if (root.empty())
        return {};
    for (const MountEntry& mount : ListMounts())
        if (mount.mountPoint == root && mount.type == DRIVE_REMOTE)
            return mount.source;
    return {};
}

} // namespace

UINT GetDriveTypeOfPath(const std::string& path)
{
    if (path.size() < 3)
        return 0;
    if (IsShare(path))
        return DRIVE_REMOTE;
    return GetDriveType(path.c_str());
}

bool PathExistsQuietly(const std::string& path)
{
    if (path.empty())
        return false;
    // Only the folder is looked up, so "/media/disc/a.wav" passes without a.wav being there, while
    // a bare "a.wav" has no folder and fails.
    const std::string folder = FolderOfEitherSlash(path);
    struct stat info {};
    return !folder.empty() && stat(ToNativePath(folder.c_str()).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string GetVolumeLabelOfPath(const std::string& path)
{
    const std::string root = GetRootOfPath(path);
    if (root.empty())
        return {};
    // The root of a share ends in a separator, which is cut: "//server/share/" becomes
    // "//server/share".
    if (IsShare(path))
        return root.substr(0, root.size() - 1);
    if (std::string source = NetworkSourceOf(path); !source.empty())
        return source;
    return GetVolumeLabel(path.c_str());
}

std::string GetVolumeLabelCached(const std::string& path)
{
    static std::string s_path, s_label;
    static DWORD s_time = 0;
    const DWORD now = GetTickCount();
    // The unsigned difference survives a wrap of the tick count: from 0xFFFFFF00 to 0x100 it is
    // 0x200, or 512 ms.
    if (!s_path.empty() && SameText(path, s_path) && now - s_time < kLabelCacheMs)
        return s_label;
    if (!PathExistsQuietly(path))
        return {};
    s_label = GetVolumeLabelOfPath(path);
    s_path = path;
    s_time = now;
    return s_label;
}

std::string PathBelowItsDrive(const std::string& path)
{
    std::string root;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        root = path.substr(0, 2);
    } else {
        // The longest declared root holding the path, else its mount.
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            std::string declared = GetDriveRoot(letter);
            while (declared.size() > 1 && declared.back() == '/')
                declared.pop_back();
            // The added separator keeps "/media/disc" from claiming "/media/disc2/a.wav".
            if (declared.size() > root.size() && declared != "/" && path.rfind(declared + "/", 0) == 0)
                root = declared;
        }
        if (root.empty())
            root = GetVolumeRoot(path.c_str());
    }
    if (root.empty() || path.rfind(root, 0) != 0)
        return path;
    // Every separator after the root goes; a path that is only its root gives an empty text.
    const size_t rest = path.find_first_not_of("/\\", root.size());
    return rest == std::string::npos ? std::string() : path.substr(rest);
}
