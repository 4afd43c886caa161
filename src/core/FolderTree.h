// Folder trees as the configuration manager removes, measures and copies
// them: symbolic links are never followed, and copies never become
// writable for other users.
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <sys/types.h>

// Deletes the folder and everything below it.
bool DeleteFolderTree(const char* folder);
// The bytes of the regular files below the folder.
ULONGLONG GetFolderSize(const char* folder);
// Copies the contents of a folder tree; links and special files are left
// out.
bool CopyFolderTree(const std::string& from, const std::string& to);
// A new file `to` (never an existing one) with the bytes of `from` and the
// given mode.
bool CopyRegularFile(const std::string& from, const std::string& to, mode_t mode);
