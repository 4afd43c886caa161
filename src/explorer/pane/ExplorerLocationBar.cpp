/*
 * Normalises explorer locations and keeps the program's list of recent ones. A location is a kind
 * prefix followed by a path, and text without a prefix is taken as a file system path. The
 * functions find the kind first and take the prefix and separator from it, so they work alike for
 * the different kinds. Apart from the recent list, which lives as long as the program, nothing is
 * shared between calls.
 */
#include "explorer/pane/ExplorerLocationBar.h"

#include "explorer/library/FileEntry.h"
#include "core/StringTable.h"

#include <algorithm>
#include <strings.h>

namespace {

// The string table's number of this text names an album's error here.
constexpr const char* kMyComputerText = "Risorse del computer";
constexpr unsigned IDS_DATABASE = 6269;
constexpr unsigned IDS_ONLINE_ALBUM = 6779;

// The list is built on first use, so it is ready even for a caller that runs during program start.
std::vector<std::string>& RecentLocationList()
{
    static std::vector<std::string> locations;
    return locations;
}

std::string RootLocation() { return std::string(PathKindPrefix(FileSystemPath)) + PathKindSeparator(FileSystemPath); }

} // namespace

const std::vector<std::string>& RecentExplorerLocations() { return RecentLocationList(); }

void ClearRecentExplorerLocations() { RecentLocationList().clear(); }

void AddRecentExplorerLocation(const std::string& location)
{
    std::string kept = location;
    const ExplorerPathKind kind = PathKindOf(kept.c_str());
    // Text without a kind is measured with the file system's separator, though no prefix is added
    // to it here.
    const char separator = PathKindSeparator(kind == NoPathKind ? FileSystemPath : kind);
    // The root keeps its separator, as a bare drive does.
    const size_t rootLength = kind == NoPathKind ? 1 : 5;
    // At most one separator goes: "fs::/home/" is kept as "fs::/home", while "fs::/" with its 5
    // characters is not longer than the root and stays whole.
    if (kind != DatabasePath && kept.size() > rootLength && kept.back() == separator)
        kept.pop_back();
    if (kept.empty())
        return;
    std::vector<std::string>& list = RecentLocationList();
    // Removing the equal entry before inserting keeps the list free of duplicates, and the newest
    // spelling wins.
    std::erase_if(list, [&](const std::string& each) { return strcasecmp(each.c_str(), kept.c_str()) == 0; });
    list.insert(list.begin(), kept);
    // One insertion can exceed the limit by one at most, and resize cuts at the end, where the
    // oldest entry is.
    if (list.size() > kRecentLocationCount)
        list.resize(kRecentLocationCount);
}

// Text that has a prefix comes back unchanged, so applying this twice does no harm.
std::string AddFileSystemScheme(const std::string& text)
{
    if (text.empty() || PathKindOf(text.c_str()) != NoPathKind)
        return text;
    return PathKindPrefix(FileSystemPath) + text;
}

// Adds no prefix: plain "music" becomes "music/", and an empty location becomes the separator
// alone.
std::string AppendSchemeSeparator(const std::string& location)
{
    const ExplorerPathKind kind = PathKindOf(location.c_str());
    const char separator = PathKindSeparator(kind == NoPathKind ? FileSystemPath : kind);
    return !location.empty() && location.back() == separator ? location : location + separator;
}

// For "fs::/home/music/" the final separator goes, the last one left is at index 9, and the result
// is "fs::/home/". From "fs::/" just the prefix remains, no separator is found, and the root is
// its own parent.
std::string LocationParent(std::string location)
{
    location = AddFileSystemScheme(location);
    const ExplorerPathKind kind = PathKindOf(location.c_str());
    const char separator = PathKindSeparator(kind);
    const std::string prefix = PathKindPrefix(kind);
    // Stops at the prefix, which must stay whole for the cut below.
    while (location.size() > prefix.size() && location.back() == separator)
        location.pop_back();
    const size_t cut = location.find_last_of(separator);
    // A separator inside the prefix does not count as a step up.
    if (cut == std::string::npos || cut < prefix.size())
        return kind == FileSystemPath || kind == CameraPath ? prefix + separator : prefix;
    return location.substr(0, cut + 1);
}

std::string ConvertLocationDisplay(const std::string& text, bool toLocation)
{
    if (text.empty())
        return text;
    // The display name is recognised in its exact spelling only; other text is treated as a path.
    if (toLocation)
        return text == kMyComputerText ? RootLocation() : AddFileSystemScheme(text);
    // The prefix is added before the comparison, so a plain "/" is shown by the root's name too.
    // Other locations are displayed with their prefix.
    const std::string location = AddFileSystemScheme(text);
    return location == RootLocation() ? kMyComputerText : location;
}

// The title must not be null; it is left untouched when the result is false, be it for an unlisted
// kind or for a text absent from the string table.
bool GetContentModeTitle(int kind, std::string* title)
{
    unsigned id = 0;
    switch (kind) {
    case FileSystemPath: *title = kMyComputerText; return true;
    case DatabasePath: id = IDS_DATABASE; break;
    case AlbumPath: id = IDS_ONLINE_ALBUM; break;
    case VideoDiscPath: title->clear(); return true;
    default: return false;
    }
    const char* text = FindStringTableText(id);
    if (!text)
        return false;
    *title = text;
    return true;
}
