// Plain functions on path texts: joining, splitting, folders up the tree,
// component names, extensions and display shortening. Both `\` and `/`
// separate; separators the functions add are `/`. Buffer forms trust the
// caller's buffer of MAX_PATH (260) characters unless a size is passed.
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <string_view>

constexpr char PATH_SEPARATOR = '/';
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Path texts as the program writes them.
// '\\' turned into '/'.
std::string ForwardSlashes(std::string path);
// Forward slashes and one trailing '/' (none added to an empty path).
std::string WithTrailingSlash(std::string path);
// Every trailing '\\' or '/' removed.
std::string WithoutTrailingSeparators(std::string path);
// The path with the extension of its last component cut off.
std::string PathWithoutExtension(std::string path);
// A file name cut at its last '.'.
std::string NameWithoutExtension(std::string name);

// Separators and joining.
void AppendBackslash(char* path);
// size -1: not checked. False for a null or empty path or when the
// separator does not fit; true when it is there (already or now).
bool AppendBackslashBuf(char* path, int size);
bool AppendCharIfMissing(char* path, int size, char c);
char* JoinPath(char* out, const char* folder, const char* name);
char* BuildPath(const char* folder, const char* name, char* out);
std::string JoinPathString(const char* folder, const char* name);
void AppendFileNameAndExtension(char* path, const char* name, const char* extension);

// The C runtime's split: drive ("X:", 3 chars), directory, title and
// extension (256 chars each); any out may be null.
void SplitPathComponents(const char* path, char* drive, char* directory, char* title, char* extension);
// The same four parts, cut as it cuts them, as views into the path.
struct PathPartViews {
    std::string_view drive, directory, title, extension;
};
PathPartViews SplitPathViews(std::string_view path);
std::string MakePathFromComponents(const char* drive, const char* directory, const char* title, const char* extension);

// Taking paths apart.
void SplitPath(const char* path, char* folder, char* name);
void SplitPathParts(const char* path, char* folder, char* name);
void SplitFolderPath(const char* path, char* drive, char* directory, char* title, char* extension);
char* GetDirectoryFromPath(const char* path, char* out);
std::string GetDirectoryString(const char* path);
char* GetFileNameFromPath(const char* path, char* out);
std::string GetFileNameString(const char* path);
bool FormatFileName(char* out, const char* path);
char* GetLastPathComponent(char* path);
bool GetParentFolder(const char* path, char* out, int levels);
bool GetFolderOfFile(const char* path, char* out, int levels);
bool GetPathComponentName(const char* path, char* out, int level);
bool GetFolderNameOfFile(const char* path, char* out, int level);
bool GetFileCategoryName(const char* path, char* out);
int SplitAtText(const char* text, const char* separator, char* before, char* after, int beforeSize, int afterSize);

// Comparing and testing (separators compare equal, letters without case).
bool HasExtension(const char* path, const char* extension);
// The path text ends in `extension` (".OGG"), letters compared without case.
bool EndsWithExtension(const std::string& path, const char* extension);
int ComparePaths(const char* name1, const char* folder1, const char* name2, const char* folder2);
bool SamePath(const char* path1, const char* path2);
int CompareFoldersNoCase(char* folder1, char* folder2);
bool IsCdromPath(const char* path);

// Extensions and names.
bool IsInvalidFileNameChar(char c);
// A name that stays inside the folder it is joined to: not empty, no
// separator, not "." or "..".
bool IsPlainFileName(const char* name);
// The path lies below the folder (both made absolute and normal; either
// separator).
bool IsPathInsideFolder(const char* path, const char* folder);
// The program's folder in the user's cache: "$XDG_CACHE_HOME/tev4" when that
// is an absolute path, else "$HOME/.cache/tev4"; no separator at the end.
std::string ProgramCacheFolder();
void RemoveInvalidFileNameChars(char* text);
void SetFileExtension(char* path, const char* extension, bool replace);
std::string SetFileExtensionString(const char* path, const char* extension);
void RemoveFileExtension(char* out, const char* path);
const char* GetMovieFileExtension();
void JoinNumericExtension(char* path);
std::string MakeDerivedFileName(const char* path, const char* folderText, const char* extension);
std::string ShortenPathForDisplay(const char* path, int maximum, bool cut);

void SetExtensionHdp(char* path, bool replace);
void SetExtensionWav(char* path, bool replace);
void SetExtensionJpg(char* path, bool replace);
void SetExtensionMfi(char* path, bool replace);

// Called by the exporters, the disc authoring and the recorders when they name
// the files they write (not built yet).
void SetExtensionRap(char* path, bool replace);
void SetExtensionMid(char* path, bool replace);
void SetExtensionMvm(char* path, bool replace);
void SetExtensionDip(char* path, bool replace);
void SetExtensionMpg(char* path, bool replace);
void SetExtensionAvi(char* path, bool replace);
void SetExtensionTak(char* path, bool replace);
void SetExtensionWx(char* path, bool replace);
void SetExtensionVob(char* path, bool replace);
