#include "mediadb/VolumeManager.h"

#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/SplitPath.h"
#include "platform/mmio/FileSystem.h"

#include <sys/statfs.h>

#include <cstring>

namespace zqdba {

namespace {

int32_t LocationOfDriveType(UINT type)
{
    switch (type) {
    case DRIVE_FIXED:
    case DRIVE_RAMDISK: return 1;
    case DRIVE_REMOVABLE: return 2;
    case DRIVE_CDROM: return 3;
    case DRIVE_REMOTE: return 4;
    default: return 0;
    }
}

std::string DriveName(char letter) { return std::string(1, letter) + ":"; }

} // namespace

int32_t LocationOfPath(const std::string& path) { return LocationOfDriveType(GetDriveType(path.c_str())); }

uint32_t VolumeSerialOfPath(const std::string& path)
{
    struct statfs info {};
    if (statfs(ToNativePath(path.c_str()).c_str(), &info) != 0)
        return 0;
    int words[2];
    std::memcpy(words, &info.f_fsid, sizeof words);
    return static_cast<uint32_t>(words[0]) ^ static_cast<uint32_t>(words[1]);
}

CVolumeManager& CVolumeManager::Get()
{
    static CVolumeManager manager;
    return manager;
}

int32_t CVolumeManager::GetDriveBySerial(uint32_t serial, int32_t location, std::string& drive) const
{
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string name = DriveName(letter);
        if (GetDriveRoot(letter).empty() || LocationOfPath(name) != location || VolumeSerialOfPath(name) != serial)
            continue;
        drive = name;
        return 0;
    }
    return kResultNoDrive;
}

int32_t CVolumeManager::GetDriveByShare(const std::string& share, std::string& drive) const
{
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string name = DriveName(letter);
        std::string root = GetDriveRoot(letter);
        if (root.empty() || LocationOfPath(name) != 4 || root != ToNativePath(share.c_str()))
            continue;
        drive = name;
        return 0;
    }
    return kResultNoDrive;
}

int32_t CVolumeManager::InvalidateDrive(const char* path)
{
    // The drives' volumes are looked up afresh on every question, so no
    // volume data outlives a change of the medium: only a path without a
    // drive is worth a note.
    if (!path || CSplitPath(path).GetDrive().empty())
        DBTrace(2, std::string("CVolumeManager::InvalidateDrive! could not get drive nr for ") + (path ? path : ""));
    return 0;
}

int32_t InvalidateDrive(const char* path) { return CVolumeManager::Get().InvalidateDrive(path); }

} // namespace zqdba
