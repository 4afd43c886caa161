// The volumes the machine holds now: mounted file systems, reached through
// the drive map. A volume's serial is its file-system id folded to 32 bits.
#pragma once

#include <cstdint>
#include <string>

namespace zqdba {

// The location class of the volume holding a path: 1 fixed, 2 removable,
// 3 optical, 4 network, 0 unknown.
int32_t LocationOfPath(const std::string& path);
// The serial of the volume holding a path (0 when it does not exist).
uint32_t VolumeSerialOfPath(const std::string& path);

class CVolumeManager {
public:
    static CVolumeManager& Get();
    // The drive that holds the volume of this serial and location now:
    // 0 and the drive ("D:"), or 0x80000014 with the output unchanged.
    int32_t GetDriveBySerial(uint32_t serial, int32_t location, std::string& drive) const;
    // The mapped drive of a network share, as above.
    int32_t GetDriveByShare(const std::string& share, std::string& drive) const;
    // Forgets what is known of the volume of the path's drive or share
    // (null: of all); 0.
    int32_t InvalidateDrive(const char* path);
};

// The entry point of the explorer after a volume came or went: the
// volume manager's answer.
int32_t InvalidateDrive(const char* path);

} // namespace zqdba
