// Names of new movies (".MVM") and disc projects (".MFI"): numbered names
// ("Trip - 02" up to "- 99") kept unique against the files of a folder and
// the loaded projects, the default disc project name, and the default track
// layout of a new movie.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>

// The two-digit number after " - " at the end of a name; -1 without one.
int ParseNameNumberSuffix(const std::string& name);
// The name with the number 1..99 (other numbers leave it as it is); without
// withSeparator a smaller number at its end is raised, a larger one kept.
std::string ComposeNumberedName(const std::string& name, long number, bool withSeparator);
// Whether a loaded movie has the title (any movie, or only those shown that
// are alone or hold objects or changes).
bool IsVipTitleInUse(const std::string& title, bool anyVip);
// The name numbered until folder + name + extension names no file; with
// folderFollows the folder (which carries the name) is renamed along.
std::string MakeUniqueFileName(bool folderFollows, std::string name, std::string& folder, const char* extension);
std::string MakeUniqueMovieName(const std::string& name, bool checkLoaded, bool anyVip, std::string& folder);
std::string MakeUniqueDiscProjectName(const std::string& name, std::string& folder);
// "Disco" and the title, or today's date without one, made unique.
std::string MakeDefaultDiscProjectName(const std::string& title, std::string& folder);

// Track modes from the "TrackNumber" setting and their track counts.
int32_t GetDefaultTrackMode();
int32_t GetDefaultTrackCount(int32_t mode);
