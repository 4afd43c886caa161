// File-system facts with Windows call forms: path translation through the
// drive map, drive types, free space, file-system names and attributes.
//
// Drive letters name mount roots: "C:" is "/" unless declared otherwise, and
// further letters are declared with SetDriveRoot or the environment variable
// TEV4_DRIVES ("D=/media/cdrom:cdrom;E=/mnt/stick:removable"; types fixed,
// removable, cdrom, remote, ramdisk). A declared type also holds for plain
// paths below that root, so a folder can stand in for an optical drive.
// Plain paths ("/home/...") are answered from the mount that holds them.
#pragma once

#include "platform/win32/Types.h"

#include <sys/types.h>

#include <string>
#include <vector>

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_COMPRESSED = 0x00000800;
constexpr DWORD FILE_ATTRIBUTE_ENCRYPTED = 0x00004000;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// `\` becomes `/`; a leading drive letter ("D:" or "D:\x") is replaced by the
// drive's root. An unmapped letter is left as it is (and so is not found).
std::string ToNativePath(const char* path);

// Replaces the drive map by "C:" = "/" plus the drives listed in the
// TEV4_DRIVES form (read from the environment at first use).
void SetDriveMap(const char* driveList);
// Declares (or with a null root removes) drive `letter`; type DRIVE_UNKNOWN
// means "from the mount".
void SetDriveRoot(char letter, const char* root, UINT type = DRIVE_UNKNOWN);
// Gives declared drive `letter` a volume label (empty: the volume's own),
// so that a folder can stand in for a labelled disc. The TEV4_DRIVES form
// takes it as a third field: "D=/media/cdrom:cdrom:LABEL".
void SetDriveLabel(char letter, const char* label);
// The root of a mapped drive, empty for an unmapped one.
std::string GetDriveRoot(char letter);
// The letter of the drive that holds the system files ('C').
char GetSystemDriveLetter();
// The letter of the mapped drive whose root holds the path (the longest
// such root; 'C' for the root of all).
char GetDriveLetterOfPath(const char* path);

// Drive type of a root ("D:", "D:\") or of the mount holding a plain path;
// DRIVE_NO_ROOT_DIR for an unmapped letter or a path that does not exist.
UINT GetDriveType(const char* rootOrPath);

// Free bytes for the caller, total bytes and all free bytes of the volume
// holding the path (any out may be null). FALSE with the last error set.
BOOL GetDiskFreeSpaceEx(const char* path, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                        ULARGE_INTEGER* totalFree);

// The volume's file-system name in the Windows spelling where one exists
// ("FAT32", "FAT", "NTFS", "exFAT"), else the mount type upper-cased
// ("EXT4", "TMPFS"); empty when the path is on no known mount.
std::string GetVolumeFileSystemName(const char* path);
// The root of the volume that holds the path: a mapped drive's root for a
// path with a drive letter, else the mount point; empty when the path does
// not exist.
std::string GetVolumeRoot(const char* path);
// The declared label of the drive holding the path, else the volume's label
// as the desktop lists it (/dev/disk/by-label); empty when it has none.
std::string GetVolumeLabel(const char* path);

// One line of the mount table (/proc/self/mountinfo) in table order; a
// later mount on the same point hides the earlier ones. `type` is the drive
// type of the mount itself (network file systems DRIVE_REMOTE, tmpfs
// DRIVE_RAMDISK, removable block devices DRIVE_REMOVABLE...).
struct MountEntry {
    std::string mountPoint;
    std::string fsType;
    std::string source; // "//server/share" of cifs, "server:/export" of nfs
    UINT type = DRIVE_UNKNOWN;
};
std::vector<MountEntry> ListMounts();

// Tells whether the mount table changed since the last question (or since
// construction): the stand-in for the volume arrival and removal broadcast.
// A process that moved into another mount namespace (a forked child that
// unshared its mounts) sees another table: that counts as a change, and the
// watch follows the new table from then on.
class CMountTableWatch {
public:
    CMountTableWatch();
    ~CMountTableWatch();
    CMountTableWatch(const CMountTableWatch&) = delete;
    CMountTableWatch& operator=(const CMountTableWatch&) = delete;
    bool Changed();
    // False when the table could not be opened: no change is ever told.
    bool IsOpen() const { return m_fd >= 0; }

private:
    void Open();
    int m_fd = -1;
    // The mount namespace the watched table belongs to.
    dev_t m_spaceDevice = 0;
    ino_t m_space = 0;
};

// Attributes of a file or folder: read-only when the owner may not write,
// hidden for a dot name, directory, compressed and encrypted from the file
// system; NORMAL when none applies. INVALID_FILE_ATTRIBUTES when missing.
DWORD GetFileAttributes(const char* path);
// Only the read-only attribute can be changed (owner and group write bits);
// the others are ignored.
BOOL SetFileAttributes(const char* path, DWORD attributes);

// CopyFileEx: copies in large blocks, calling the progress routine after
// each block; the routine or *cancel can stop the copy, which then removes
// the partial target and fails with ERROR_REQUEST_ABORTED.
constexpr DWORD PROGRESS_CONTINUE = 0;
constexpr DWORD PROGRESS_CANCEL = 1;
constexpr DWORD PROGRESS_STOP = 2;
constexpr DWORD PROGRESS_QUIET = 3;
constexpr DWORD CALLBACK_CHUNK_FINISHED = 0;
constexpr DWORD CALLBACK_STREAM_SWITCH = 1;
constexpr DWORD COPY_FILE_FAIL_IF_EXISTS = 0x1;
constexpr DWORD COPY_FILE_RESTARTABLE = 0x2;
constexpr DWORD ERROR_REQUEST_ABORTED = 1235;

using LPPROGRESS_ROUTINE = DWORD (*)(LARGE_INTEGER totalFileSize, LARGE_INTEGER totalBytesTransferred,
                                     LARGE_INTEGER streamSize, LARGE_INTEGER streamBytesTransferred, DWORD streamNumber,
                                     DWORD callbackReason, HANDLE sourceFile, HANDLE destinationFile, void* data);

BOOL CopyFileEx(const char* source, const char* target, LPPROGRESS_ROUTINE progress, void* data, BOOL* cancel,
                DWORD copyFlags);
