// Locations as the explorer shows and remembers them: the recent locations
// the program keeps, the root's display name, the kind prefix a plain path
// gets, a location's parent and the title of each kind of content.
#pragma once

#include <string>
#include <vector>

// The menu commands of the recent locations, one for each index.
constexpr unsigned kFirstRecentLocationCommand = 32790;
constexpr unsigned kRecentLocationCount = 16;

// The program-wide recent locations, newest first, at most 16.
const std::vector<std::string>& RecentExplorerLocations();
// Brings an equal location (any case) to the front, or puts the location
// there and lets the oldest beyond 16 go. A database location is kept as
// it is; others lose a final separator.
void AddRecentExplorerLocation(const std::string& location);
void ClearRecentExplorerLocations();

// "fs::" before a text without a kind prefix; an empty text stays empty.
std::string AddFileSystemScheme(const std::string& text);
// The location with its kind's separator at its end.
std::string AppendSchemeSeparator(const std::string& location);
// The location's parent with its separator: the kind's root ("fs::/", or
// the prefix alone for the kinds of lines) for a location without one.
std::string LocationParent(std::string location);
// The file system's root is "Risorse del computer" to the user: the
// location to that form, or (`toLocation`) the form back to the location.
std::string ConvertLocationDisplay(const std::string& text, bool toLocation);
// The title of a kind of content: the file system, the database, the
// album; a video disc has an empty one. False for a kind without.
bool GetContentModeTitle(int kind, std::string* title);
