// Opening the CD and DVD drives to every user at installation time, with a
// detailed protocol of every step.
//
// On this system the device nodes of optical drives get their access from
// the system's device manager (udev rules and the "cdrom" group), and there
// are no device or class security properties. The steps therefore find the
// drives (/sys/class/block/sr*), read each node's access list from its owner,
// group and mode bits, work out the list that would grant everyone the drive
// rights, and write all of it to the protocol; they change no device.
#pragma once

#include "core/Security.h"
#include "platform/win32/Types.h"

#include <string>
#include <vector>

// The rights granted to everyone: generic read, write and execute,
// synchronize, delete, read control, write DAC and the file rights 0x1BF.
constexpr DWORD DRIVE_ACCESS_RIGHTS = 0xE01701BF;

struct OpticalDrive {
    std::string devicePath;   // "/dev/sr0"
    std::string friendlyName; // vendor and model, when the system names them
};

// Where the drives are looked for (tests point these at a fake tree).
void SetOpticalDeviceRoots(const char* sysClassBlock, const char* devFolder);
std::vector<OpticalDrive> EnumerateOpticalDrives();

void GrantDriveAccess(const char* logFile);
void GrantRunTimeAccessToDrives(const char* logFile);
void GrantDriveRegistryAccess(const char* logFile);
void GrantClassAccess(const char* logFile);
void GrantAccessToDrive(const char* devicePath);
// Adds the everyone entry to the descriptor held in the buffer (the
// program's self-contained descriptor form) in place; false when the
// buffer holds no descriptor or the result does not fit its length.
bool SecAddAccessToSD(BYTE* buffer, DWORD length);
bool FillCdromDeviceFilename(const OpticalDrive& drive, std::string& devicePath);

// The program's self-contained descriptor form.
std::vector<BYTE> SerializeSecurityDescriptor(const SecurityDescriptor& descriptor);
bool ParseSecurityDescriptor(const BYTE* buffer, DWORD length, SecurityDescriptor& descriptor);
// Merges the everyone entry as the system's list functions do (GRANT_ACCESS
// adds the rights to an existing allowed entry; a null list becomes a list
// of this one entry).
void AddDriveAccessEntry(SecurityDescriptor& descriptor);

// The protocol: one line appended per call, stamped "%c.mmm:   ".
void SetDriveAccessLog(const char* logFile);
void DriveAccessLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DumpAccessList(const SecurityDescriptor& descriptor);
// The list before a change: "no ACL present", the null list that grants
// everything, or the dump between its markers.
void DumpPreviousAccessList(const SecurityDescriptor& descriptor);
