// Folder listings in the Windows call forms: FindFirstFile, FindNextFile and
// FindClose over readdir and stat. A pattern whose last component is "*" or
// "*.*" lists the folder before it, handing out "." and ".." first as the
// Windows listing does; any other pattern names one file or folder itself.
// Paths with a drive letter go through the drive map (FileSystem.h); native
// ones are taken as they are. Attributes: directory for
// a folder (a symbolic link counts as what it points to), hidden for a dot
// name, read-only when the owner may not write, NORMAL when none applies.
#pragma once

#include "platform/mmio/FileSystem.h" // FILE_ATTRIBUTE_...
#include "platform/win32/Types.h"

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime; // the last status change: Linux keeps no birth time everywhere
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};

// INVALID_HANDLE_VALUE when nothing can be listed; close with FindClose.
HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data);
// FALSE when the listing has no further entry.
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);

// The same listing with lighter records, for readers that want names and
// the directory bit only: a folder entry's own type tells a folder from a
// file, and only an entry whose type the folder does not tell (a link, a
// file system that keeps no types) is looked up. Attributes are directory,
// hidden or NORMAL; times, sizes and read-only stay empty. One thing named
// by its own path gets the full record. FindNextFile and FindClose serve it.
HANDLE FindFirstFileNames(const char* pattern, WIN32_FIND_DATA* data);

// The record of one file-system thing, as a listing would give it; false
// when it cannot be stat-ed. A name longer than the record holds is cut.
bool FillFindData(const char* path, const char* name, WIN32_FIND_DATA* data);
