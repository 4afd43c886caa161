// Style folders: reading "style.ini" into the style list, the scan of the
// style root, the sorted names shown to the user, the recognition of style
// effect files, and object lengths kept inside a style's limits.
#pragma once

#include "model/records/ModelRecords.h"
#include "stylewizard/VideoStyles.h"

#include <cstdint>
#include <string>
#include <vector>

// The folders of the program settings the styles live in, with a trailing
// separator when set.
std::string GetStyleRoot();
std::string GetStyleMusicFolder();
// The file a 3D series entry names, in the 3D series folder; empty for an
// entry without a file or a name leading out of the folder.
std::string GetSeriesFileOf(const VideoStyleEffectEntry* entry);

// `value` of a "style.ini" joined to `folder`, or empty when the value is
// absolute or would lead out of the folder (by "..", or through a link).
std::string JoinStyleValue(const std::string& folder, const char* value);

// Looks for "style.ini" below `folder` (at level 0 the folder's entries, at
// deeper levels its ini files) and loads the first style folder met; true
// when one was met. Directory links are not followed.
bool ScanStyleFolders(ProjektInfo* project, const char* folder, int level);
// True when the folder lies in the style root and holds a "style.ini"; the
// style is read unless one of that folder is loaded already.
bool LoadStyleFolder(ProjektInfo* project, const char* folder);
// Reads the style of the folder and appends it to the style list; null,
// with the list unchanged, when a number of its file is out of range.
VideoStyleListEntry* ReadStyle(ProjektInfo* project, const char* folder);
// The name of the element, of the style of the file's folder (read when it
// was not yet), that names a file of the file's title whatever its
// extension and case; false when no element does.
bool GetStyleElementName(const char* path, std::string* name);
// Reads the numbered sections of the style's "style.ini" into its entries;
// false, with no entries, when a number of a section is out of range.
[[nodiscard]] bool ReadStyleEffects(ProjektInfo* project, VideoStyleListEntry* style);

bool StyleExists(const char* name);
// The loaded styles in display order: those with a sort value by it, then
// the others by name. Fills `names`, or `styles` when `names` is null;
// `currentName` receives the name of the last style marked current.
void GetSortedStyles(std::vector<std::string>* names, std::string* currentName,
                     std::vector<VideoStyleListEntry*>* styles);

// A folder setting with forward slashes and a trailing one; empty unset.
std::string FolderSetting(const char* folder);
// `part` (not empty) inside `text`, whatever the case.
bool ContainsNoCase(const std::string& text, const std::string& part);

bool IsInStyleFolder(const char* path);
// kinds: bit 1 ".cfx", bit 2 ".tfx".
bool IsStyleEffectFile(const char* path, int kinds);
// Brings the object's length into the limits the style (or the file's
// "translation.ini") gives the effect file before it is put on the object.
void ClampObjectLengthToStyle(ProjektInfo* project, PlayListEntry* object, const char* effectPath);

// Objects of the track overlapping [from, to); mediaMask -1 counts all.
int32_t CountObjectsInRange(SampleInfo* track, int32_t from, int32_t to, int32_t mediaMask);
int32_t CountMarkersOfType(ProjektInfo* project, int32_t type);

// A link to the style music folder in the per-user data folder, made or
// given the folder's icon again.
void EnsureStyleMusicShortcut();
// The same for the two folders given.
void EnsureStyleMusicShortcutIn(const std::string& dataFolder, const std::string& musicFolder);
