// Folders that must exist: the test for an existing folder, the creation of
// a folder with all its parents, and the question whether a missing folder
// is to be created. Paths may be written with '\' or '/'.
#pragma once

#include <string>

// A path that begins with a drive letter and a colon.
bool HasDriveLetter(const std::string& path);
// A drive letter and a colon alone, with or without a separator.
bool IsDriveRootText(const std::string& path);
// True for the root or a known drive's root, or when the path (less trailing separators) names an
// existing folder.
bool IsExistingDirectory(const std::string& path);
// True when the folder exists afterwards; missing parents are created first.
// errorCode: the system's reason when it could not be created (may be null).
bool CreateDirectoryTree(const std::string& path, int* errorCode = nullptr);
// True when the folder exists afterwards: a missing one is offered for
// creation ("OK" creates it with its parents); a failed creation is shown.
bool AskCreateDirectory(const std::string& path);
