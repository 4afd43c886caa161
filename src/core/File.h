// File access for the engine and the model over mmio handles, with an
// open-file count and messages from the string table when the caller asks
// for them (the report flag), plus the disk helpers: attributes, free space,
// the largest file of a volume, folders and overwrite confirmation.
// None of these functions throws.
#pragma once

#include "platform/mmio/FileSystem.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Types.h"

#include <filesystem>
#include <string>

// Files currently open through OpenFile.
LONG GetOpenFileCount();

// Opens with the flags plus MMIO_DENYNONE. An existing file that refuses a
// read-write open is opened for reading only; attributes are never changed
// to force an open. Failure with report: string 1485 with the path.
HMMIO OpenFile(const char* path, DWORD mmioFlags, bool report);
MMRESULT CloseFile(HMMIO file);
bool FileExists(const char* path);
// A file or folder of that path exists.
bool PathExists(const std::string& path);
// A folder of that path exists and can be reached (never throws: a folder
// behind another user's barred folder counts as missing).
bool FolderExists(const std::string& path);
// The path of `relative` below `folder` as it lies on disk: each component
// that is not there as written is taken in the first spelling that differs
// only in case; from the first component found in no spelling on, the rest
// is kept as written. Both separators are taken; the result uses '/'.
std::string FindPathIgnoringCase(const std::string& folder, const std::string& relative);

// Origins: 1 from the start, 2 from the current position, 3 from the end;
// any other origin answers 0 without moving.
LONGLONG SeekFile(HMMIO file, LONGLONG offset, int origin);
LONGLONG GetFileLength(const char* path);
LONGLONG GetFileSize64(const char* path); // -1 when there is no such file
// A plain file, not a folder, device or pipe (whose reads may never end).
bool IsRegularFile(const char* path);
bool IsFileEmpty(const char* path);

// count bytes or fewer (short transfer, reported with report set), -1 for
// a bad buffer or while another read/write failure is being reported.
LONG ReadFromFile(HMMIO file, void* buffer, LONG count, const char* fileName, bool report);
LONG WriteToFile(HMMIO file, const void* buffer, LONG count, const char* fileName, bool report);

// Reads min(chunk size, count) bytes of the chunk's data over the caller's
// pre-filled record; a short read is reported as ReadFromFile reports it.
[[nodiscard]] bool ReadChunkRecord(HMMIO file, const MMCKINFO& ck, void* record, LONG count, const char* fileName);

// Closes the caller's handle, sets the length and reopens it read-write
// into `file`: the new length, 0 when the file cannot be opened, -1 when it
// cannot be reopened or the length did not take.
LONGLONG SetFileLength(HMMIO& file, LONGLONG newLength, const char* path);

// -1 on success (also when both paths name the same file without regard to
// case), 0 on failure; an existing target is never replaced.
int RenameFile(const char* oldPath, const char* newPath, bool report);
bool RemoveFile(const char* path, bool report);

struct FileTimes {
    FILETIME creationTime;
    FILETIME lastAccessTime;
    FILETIME lastWriteTime;
};
bool ReadFileTimes(const char* path, FileTimes* times);
// The last write time as a FILETIME count (100 ns since 1601), read without
// opening the file; 0 when there is no such file.
uint64_t GetLastWriteTime(const char* path);

BOOL CopyFileWithProgress(const char* source, const char* target, LPPROGRESS_ROUTINE progress, void* data, BOOL* cancel,
                          DWORD copyFlags);

// A file with 64-bit positions, used to copy project and media files.
class CFile64 {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile64() = default;
    ~CFile64();
    CFile64(const CFile64&) = delete;
    CFile64& operator=(const CFile64&) = delete;

    bool Open(const char* path, UINT flags);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    LONG Read(void* buffer, LONG count);
    LONG Write(const void* buffer, LONG count);
    bool SetLength(ULONGLONG length);

    // The new position, or -1 when the move fails.
    LONGLONG Seek64(LONGLONG offset, UINT from);
    // Leaves the position at the end.
    LONGLONG GetLength64();

private:
    int m_fd = -1;
};

// Attributes, folders and drives.
DWORD GetPathAttributes(const char* path); // 0 when missing
DWORD IsDirectory(const char* path);
DWORD IsFileReadOnly(const char* path);
DWORD IsFileCompressed(const char* path);
DWORD IsFileEncrypted(const char* path);
int GetFileAttributesChecked(const char* path, DWORD* attributes);
int SetFileAttributesChecked(const char* path, DWORD attributes);
bool IsOnSystemDrive(const char* path);
bool IsDirectoryEmpty(const char* folder);
// The buffer (MAX_PATH) gets a trailing separator; the last level of the
// folder it names is created when missing. Non-zero when the folder exists.
int CreateFileDirectory(char* pathBuffer);
int CreateFolderOfPath(const char* path, char* buffer);
int EnsureDirectoryExists(const char* path, char* buffer);
// Deletes the files, recurses into sub-folders not starting with a dot and
// removes the folder. Symbolic links are removed, never followed.
void DeleteDirectoryTree(const char* folder);
// True when the caller must not write the file (CD-ROM, or the user kept
// the existing file).
bool ConfirmOverwriteFile(const char* path);
bool IsValidDriveRoot(const char* text);
bool IsCdromDriveIndex(int driveIndex);
bool IsRemovableDrive(const char* path);
bool MakeNetworkFileWritable(const char* path);

ULONGLONG GetDiskFreeBytes(const char* path);
LONGLONG GetDriveFreeBytes(const char* path);
LONGLONG GetDriveFreeBytesByIndex(int driveNumber);
// The program setting [Video] MaxFileSizeInMegaByte, set at start-up.
void SetMaxFileSizeInMegaByte(LONG megabytes);
LONG GetMaxFileSizeInMegaByte();
ULONGLONG GetMaxFileSizeForVolume(const char* path);
bool CheckDiskSpace(const char* path, ULONGLONG neededBytes);

// The process's work directory, put back when the holder goes out of scope.
class KeptWorkDirectory {
public:
    KeptWorkDirectory() : m_folder(std::filesystem::current_path(m_error)) {}
    ~KeptWorkDirectory()
    {
        if (!m_error)
            std::filesystem::current_path(m_folder, m_error);
    }
    KeptWorkDirectory(const KeptWorkDirectory&) = delete;
    KeptWorkDirectory& operator=(const KeptWorkDirectory&) = delete;

private:
    std::error_code m_error;
    std::filesystem::path m_folder;
};
