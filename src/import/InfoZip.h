// Zip archives of folder trees: packing a folder with its sub-folders and
// unpacking every entry of an archive into a folder (libzip). Unpacking
// refuses an archive any of whose entries would land outside the target
// folder (an absolute name, a ".." or empty component, a drive or a
// backslash), before anything is written.
#pragma once

#include <string>
#include <vector>

class CInfoZip {
public:
    // Packs every file below `folder` into `archive` (replaced), names
    // relative to the folder with "/" between components. False when the
    // archive cannot be written.
    static bool Zip(const std::string& archive, const std::string& folder);
    // Unpacks all entries into `folder`; `entries` (optional) gets their
    // names in archive order. False for an unreadable archive or an entry
    // that would leave the folder.
    static bool Unzip(const std::string& archive, const std::string& folder, std::vector<std::string>* entries);
    // An entry name whose components are all plain names.
    static bool IsSafeEntryName(const std::string& name);
};
