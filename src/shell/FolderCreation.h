// Folders that must exist: the test for an existing folder, the creation of
// a folder with all its parents, and the question whether a missing folder
// is to be created. Paths may be written with '\' or '/'.
#pragma once

#include <string>

// True for the root, or when the path (less trailing separators) names an
// existing folder.
bool IsExistingDirectory(const std::string& path);
// True when the folder exists afterwards; missing parents are created first.
// errorCode: the system's reason when it could not be created (may be null).
bool CreateDirectoryTree(const std::string& path, int* errorCode = nullptr);
// True when the folder exists afterwards: a missing one is offered for
// creation ("OK" creates it with its parents); a failed creation is shown.
bool AskCreateDirectory(const std::string& path);
