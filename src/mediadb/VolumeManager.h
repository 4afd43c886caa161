// The volumes the machine holds now, cached per drive. The drives are the
// letters of the drive map (A to Z, their roots as declared) followed by
// the mounts of the mount table whose points no letter names; the root of
// a letter drive is "X:", of a mount its mount point. A local volume is
// known by its serial (the file-system id folded to 32 bits) and location
// kind, a network volume by the name of its share: the mount source of a
// network file system ("//server/share/", "server:/export/"), or the root
// of a folder declared remote. A change of the mount table (checked at
// each question) drops everything cached, as a volume arrival would.
#pragma once

#include "platform/mmio/FileSystem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zqdba {

// One drive: read from the system once, until it is invalidated.
class CDrive {
public:
    // A letter drive (letter set) or a mount (letter 0, its mount point).
    CDrive(char letter, const std::string& mountPoint);
    virtual ~CDrive() = default;

    // Reads the drive's facts unless they are read; a letter that names no
    // root stays unread.
    void Update();
    // The type of the drive as the system tells it now (kept until the
    // drive is marked unread).
    UINT CurrentDriveType();
    void MarkUnread() { read = typeKnown = false; }
    // The length of the drive's root when a plain path lies below it, else 0.
    size_t Holds(const std::string& nativePath) const;

    const char letter;
    bool read = false;
    bool typeKnown = false;
    std::string root;
    std::string nativeRoot;
    std::string volumeName;
    std::string fileSystemName;
    UINT driveType = DRIVE_UNKNOWN;
    uint32_t serialNumber = 0;
    uint32_t maxComponentLength = 0;
    uint32_t fileSystemFlags = 0;
    int32_t location = 0;
    std::string uncName;
    bool volumeInformationValid = false;
};

// The location kind of a drive type.
int32_t LocationOfDriveType(UINT type);

class CVolumeManager {
public:
    CVolumeManager();
    virtual ~CVolumeManager() = default;
    static CVolumeManager& Get();

    // 1 and the volume's facts when the drive of the path is known and its
    // volume information valid (null outputs are skipped); 0 otherwise.
    int32_t GetVolumeInfo(const char* path, std::string& volumeName, uint32_t* serial, uint32_t* maxComponentLength,
                          uint32_t* fileSystemFlags, std::string& fileSystemName);
    // The location kind of the drive of the path; 0 when none is known.
    int32_t GetLocation(const char* path);
    // 1 and the share name when the path is on a network drive; 0 otherwise.
    int32_t GetUNCName(const char* path, std::string& uncName);
    // 1 and the root of the drive of a local path ("X:" or a mount point)
    // with the folder it stands for; 0 when the path is on no known drive.
    int32_t GetRootOfPath(const char* path, std::string& root, std::string& nativeRoot);
    // 0 and the root of the drive that holds the volume now; 0x80000014
    // with the output unchanged.
    int32_t GetRootBySerial(uint32_t serial, int32_t location, std::string& root);
    int32_t GetRootByUNCName(const std::string& uncName, std::string& root);
    // Forgets the drive of the path; a path on no known drive (or null)
    // forgets every drive. 0.
    int32_t InvalidateDrive(const char* path);

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using SerialMap = std::map<uint32_t, CDrive*>;

    void FollowMountTable();
    void ListDrives();
    void RefreshDrivesOfType(UINT driveType);
    void InsertDriveIntoMaps(CDrive& drive);
    SerialMap* MapOfLocation(int32_t location);
    CDrive* GetVolumeBySerial(uint32_t serial, int32_t location);
    CDrive* FindNetworkDrive(const std::string& uncRoot);
    // The read drive of a path (a share, a drive letter or a plain path).
    CDrive* DriveOfPath(const char* path);
    CDrive* FindDrive(const char* path);

    std::mutex m_lock;
    CMountTableWatch m_mountTable;
    std::vector<std::unique_ptr<CDrive>> m_drives;
    std::map<std::string, CDrive*, NoCase> m_networkMap;
    SerialMap m_fixedMap, m_removableMap, m_opticalMap;
};

// The entry point of the explorer after a volume came or went.
int32_t InvalidateDrive(const char* path);

} // namespace zqdba
