// The usage-counter archive "crm.dat" of the user's configuration folder,
// unpacked before the online update: only entries with a plain file name
// are written, into that folder; any other entry is skipped.
#pragma once

#include <string>

// True when the archive could be read (whatever entries were skipped).
bool UnpackUsageArchive(const std::string& archive, const std::string& folder);
