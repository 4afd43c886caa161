// Deleting the files the user checked in the hard-disk cleaning wizard, for
// good. The list was gathered earlier, so each file is looked at again right
// before it goes: it must still be the file that was listed (the same
// device and inode), a regular file or a link (a link goes as a link, never
// its target), not protected and not in use. Folders go only when empty.
#pragma once

#include "maintenance/DelFile.h"

#include <string>
#include <vector>

struct CleanerDeletion {
    std::vector<std::string> deleted;
    std::vector<std::string> kept; // changed, protected, in use or not removable
};

// openInProgram: canonical paths of files the program holds open.
CleanerDeletion DeleteListedFiles(const std::vector<const CDelFile*>& files,
                                  const std::set<std::string>& openInProgram);
// Removes the folder when it is empty; true when it went.
bool RemoveFolderWhenEmpty(const std::string& folder);
