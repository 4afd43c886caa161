// Files by handle, in the Windows call forms: CreateFile, ReadFile,
// WriteFile, a 64-bit file pointer per handle, end-of-file and flushing.
// Handles are kernel objects, closed with CloseHandle. Paths go through the
// drive map (FileSystem.h). Sharing modes are accepted for the call form and
// not enforced: POSIX has no mandatory locks, and readers of a file that is
// being written (a growing capture) rely on reading while another handle
// writes.
#pragma once

#include "platform/win32/SecurityTypes.h" // GENERIC_READ, GENERIC_WRITE
#include "platform/win32/Sync.h"          // CloseHandle
#include "platform/win32/Types.h"

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// INVALID_HANDLE_VALUE with the last error set on failure. flagsAndAttributes
// and the template are accepted for the call form.
HANDLE CreateFile(const char* path, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                  DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to `count` bytes at the file pointer; a read at the end succeeds
// with 0 bytes. `done` may be null.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* overlapped);
// Writes all `count` bytes unless the disk is full or an error occurs; `done`
// says how many were written.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped);
// Moves the file pointer; a position before the start fails with
// ERROR_NEGATIVE_SEEK and leaves it where it was. `newPosition` may be null.
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// Cuts or extends the file at the file pointer.
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
