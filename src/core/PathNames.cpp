/*
 * Takes path texts apart, changes one part and puts them together again, accepting both separators
 * on input. Most functions run through Split, which copies the views of SplitPathViews into
 * strings of its own, then rebuild the text with Join or MakePathFromComponents and write it out
 * with CopyPath, which cuts it to MAX_PATH. Because the result is complete before the output
 * buffer is touched, a function can write back into the buffer it read from. Nearly everything
 * works on text alone; the exceptions ask for the drive type, the current directory or the
 * environment.
 */
#include "core/PathNames.h"

#include "platform/mmio/FileSystem.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Both sizes include the terminator, so a drive keeps at most 2 characters and every other part at
// most 255.
constexpr size_t kDriveMax = 3;
constexpr size_t kPartMax = 256;

// Copies into a MAX_PATH buffer, cut to fit.
void CopyPath(char* out, const std::string& text)
{
    // A longer text is cut without notice. The caller's buffer must hold MAX_PATH bytes, and a
    // null one has to be caught before this call.
    size_t n = std::min(text.size(), static_cast<size_t>(MAX_PATH - 1));
    std::memmove(out, text.data(), n);
    out[n] = '\0';
}

void CopyPart(char* out, const std::string& text, size_t size)
{
    if (!out)
        return;
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

struct Parts {
    std::string drive, directory, title, extension;
};

// Returns owned strings rather than views, so callers may overwrite the buffer behind path while
// still using the parts. A null path gives four empty parts.
Parts Split(const char* path)
{
    if (!path)
        return {};
    const PathPartViews v = SplitPathViews(path);
    return {std::string(v.drive), std::string(v.directory), std::string(v.title), std::string(v.extension)};
}

// An empty folder also gets a separator, so the result then starts with one. A null name leaves
// just the folder with its separator.
std::string Join(const std::string& folder, const char* name)
{
    std::string out = folder;
    if (out.empty() || !IsPathSeparator(out.back()))
        out += PATH_SEPARATOR;
    return out + (name ? name : "");
}

std::string CleanTitle(std::string title)
{
    std::string out;
    for (char c : title)
        if (!IsInvalidFileNameChar(c))
            out += c;
    return out;
}

// Case-blind comparison in which both separators are the same character.
int ComparePathTexts(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes above 127 would be where char is signed.
        int ca = IsPathSeparator(a[i]) ? '/' : std::tolower(static_cast<unsigned char>(a[i]));
        int cb = IsPathSeparator(b[i]) ? '/' : std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    // When one text is the beginning of the other, the shorter one sorts first.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Leading, trailing and doubled separators yield no empty components: "\a\\b\" gives "a" and "b".
// The path must not be null.
std::vector<std::string> Components(const char* path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (const char* p = path; *p; ++p) {
        if (IsPathSeparator(*p)) {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

} // namespace

std::string ForwardSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string WithTrailingSlash(std::string path)
{
    path = ForwardSlashes(std::move(path));
    // An empty path stays empty; a slash added to it would turn "no folder" into the root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (!path.empty() && IsPathSeparator(path.back()))
        path.pop_back();
    return path;
}

std::string PathWithoutExtension(std::string path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    // The dot counts only behind the last separator, so "a.b/c" keeps its folder name whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    return path;
}

// Expects a bare name: separators are not looked at, so a dot in a folder name would be taken for
// the start of the extension.
std::string NameWithoutExtension(std::string name)
{
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// No size is passed, so the buffer must have room for one more character. Unlike
// AppendCharIfMissing, this turns an empty path into a lone separator.
void AppendBackslash(char* path)
{
    if (!path)
        return;
    size_t len = std::strlen(path);
    if (len == 0 || !IsPathSeparator(path[len - 1])) {
        path[len] = PATH_SEPARATOR;
        path[len + 1] = '\0';
    }
}

// True means the path now ends in c, including when it already did; either separator satisfies a
// request for the other. An empty path is refused.
bool AppendCharIfMissing(char* path, int size, char c)
{
    if (!path || !*path)
        return false;
    size_t len = std::strlen(path);
    char last = path[len - 1];
    if (last == c || (IsPathSeparator(c) && IsPathSeparator(last)))
        return true;
    // The new text needs len + 2 bytes: with size 260, a length of 258 still fits and 259 is
    // refused. A size of -1 skips the check.
    if (size != -1 && static_cast<long>(len) + 1 >= size)
        return false;
    path[len] = c;
    path[len + 1] = '\0';
    return true;
}

bool AppendBackslashBuf(char* path, int size) { return AppendCharIfMissing(path, size, PATH_SEPARATOR); }

char* JoinPath(char* out, const char* folder, const char* name)
{
    if (!out)
        return out;
    // The joined text is built first, so out may be the same buffer as folder or name.
    CopyPath(out, Join(folder ? folder : "", name));
    return out;
}

char* BuildPath(const char* folder, const char* name, char* out) { return JoinPath(out, folder, name); }

std::string JoinPathString(const char* folder, const char* name)
{
    // Here a null argument gives an empty result, whereas JoinPath treats a null folder or name as
    // empty text and still joins.
    if (!folder || !name)
        return {};
    return Join(folder, name);
}

// The path is the folder on entry and the full file path on return. The extension may come with or
// without its dot.
void AppendFileNameAndExtension(char* path, const char* name, const char* extension)
{
    if (!path)
        return;
    std::string s = Join(path, name);
    if (extension && *extension) {
        if (*extension != '.')
            s += '.';
        s += extension;
    }
    CopyPath(path, s);
}

// "C:\a\b.c.wav" gives "C:", "\a\", "b.c" and ".wav": the directory keeps both outer separators
// and the extension its dot. The views point into s and are valid only as long as its text is.
PathPartViews SplitPathViews(std::string_view s)
{
    PathPartViews p;
    size_t start = 0;
    if (s.size() >= 2 && s[1] == ':') {
        p.drive = s.substr(0, 2);
        start = 2;
    }
    size_t lastSep = std::string_view::npos;
    // The search stops at start, so the drive is never scanned for a separator.
    for (size_t i = s.size(); i > start; --i)
        if (IsPathSeparator(s[i - 1])) {
            lastSep = i - 1;
            break;
        }
    size_t nameStart = start;
    if (lastSep != std::string_view::npos) {
        p.directory = s.substr(start, lastSep + 1 - start);
        nameStart = lastSep + 1;
    }
    std::string_view name = s.substr(nameStart);
    // Only the name behind the last separator is searched, and its last dot wins. A name such as
    // ".mid" therefore has an empty title and the extension ".mid".
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        p.extension = name.substr(dot);
        name = name.substr(0, dot);
    }
    p.title = name;
    auto cut = [](std::string_view& t, size_t max) { t = t.substr(0, max - 1); };
    cut(p.drive, kDriveMax);
    cut(p.directory, kPartMax);
    cut(p.title, kPartMax);
    cut(p.extension, kPartMax);
    return p;
}

void SplitPathComponents(const char* path, char* drive, char* directory, char* title, char* extension)
{
    Parts p = Split(path);
    CopyPart(drive, p.drive, kDriveMax);
    CopyPart(directory, p.directory, kPartMax);
    CopyPart(title, p.title, kPartMax);
    CopyPart(extension, p.extension, kPartMax);
}

// Adds the colon, separator and dot where they are missing: "C", "\a", "b" and "wav" give "C:\a",
// a separator and "b.wav". Only the first character of drive is used, so "C" and "C:" are the
// same. Empty or null parts are left out with their punctuation.
std::string MakePathFromComponents(const char* drive, const char* directory, const char* title, const char* extension)
{
    std::string out;
    if (drive && *drive) {
        out += drive[0];
        out += ':';
    }
    if (directory && *directory) {
        out += directory;
        if (!IsPathSeparator(out.back()))
            out += PATH_SEPARATOR;
    }
    if (title)
        out += title;
    if (extension && *extension) {
        if (*extension != '.')
            out += '.';
        out += extension;
    }
    return out;
}

// The folder keeps its drive and trailing separator, so folder and name put together give the path
// again. A null path empties both buffers, whereas SplitPathParts leaves them untouched.
void SplitPath(const char* path, char* folder, char* name)
{
    Parts p = Split(path);
    if (folder)
        CopyPath(folder, p.drive + p.directory);
    if (name)
        CopyPath(name, p.title + p.extension);
}

void SplitPathParts(const char* path, char* folder, char* name)
{
    if (path)
        SplitPath(path, folder, name);
}

void SplitFolderPath(const char* path, char* drive, char* directory, char* title, char* extension)
{
    char copy[MAX_PATH];
    std::string s = path ? std::string(path).substr(0, MAX_PATH - 1) : std::string();
    CopyPath(copy, s);
    // The added separator makes the last component part of the directory; without it, the folder
    // "C:\a\b.x" would be split into title "b" and extension ".x".
    AppendBackslashBuf(copy, MAX_PATH);
    SplitPathComponents(copy, drive, directory, title, extension);
}

char* GetDirectoryFromPath(const char* path, char* out)
{
    SplitPath(path, out, nullptr);
    return out;
}

std::string GetDirectoryString(const char* path)
{
    if (!path)
        return {};
    Parts p = Split(path);
    return p.drive + p.directory;
}

char* GetFileNameFromPath(const char* path, char* out)
{
    SplitPath(path, nullptr, out);
    return out;
}

std::string GetFileNameString(const char* path)
{
    if (!path || !*path)
        return {};
    Parts p = Split(path);
    return p.title + p.extension;
}

bool FormatFileName(char* out, const char* path)
{
    if (!out)
        return false;
    Parts p = Split(path);
    CopyPath(out, p.title + p.extension);
    return true;
}

// Trailing separators are removed in the caller's own text, and the result points into it: "a/b/"
// becomes "a/b" and the answer is "b". A text with no other separator gives null, not the text
// itself.
char* GetLastPathComponent(char* path)
{
    if (!path)
        return nullptr;
    size_t len = std::strlen(path);
    while (len > 0 && IsPathSeparator(path[len - 1]))
        path[--len] = '\0';
    for (size_t i = len; i > 0; --i)
        if (IsPathSeparator(path[i - 1]))
            return path + i;
    return nullptr;
}

// From "C:\a\b\", one level gives "C:\a\", two give "C:\", and three fail at the bare drive. The
// buffer is written only on success.
bool GetParentFolder(const char* path, char* out, int levels)
{
    if (!path || !*path || !out || levels <= 0)
        return false;
    std::string s(path);
    for (int i = 0; i < levels; ++i) {
        while (!s.empty() && IsPathSeparator(s.back()))
            s.pop_back();
        if (s.size() == 2 && s[1] == ':')
            return false; // a bare drive has no parent
        size_t sep = s.find_last_of("\\/");
        if (sep == std::string::npos)
            return false;
        s.erase(sep + 1);
    }
    CopyPath(out, s);
    return true;
}

// With levels at 0 or below this is the file's own folder, possibly empty; each further level goes
// one folder up.
bool GetFolderOfFile(const char* path, char* out, int levels)
{
    if (!path || !*path || !out)
        return false;
    std::string folder = GetDirectoryString(path);
    if (levels > 0)
        return GetParentFolder(folder.c_str(), out, levels);
    CopyPath(out, folder);
    return true;
}

bool GetPathComponentName(const char* path, char* out, int level)
{
    if (!path || !*path || !out || level > 0)
        return false;
    std::vector<std::string> parts = Components(path);
    // Level 0 is the last component and -1 the one before: with 3 components, -1 gives index 1,
    // while -3 gives -1 and fails.
    long index = static_cast<long>(parts.size()) - 1 + level;
    if (index < 0)
        return false;
    CopyPath(out, parts[static_cast<size_t>(index)]);
    return true;
}

bool GetFolderNameOfFile(const char* path, char* out, int level)
{
    if (!path)
        return false;
    // Only the directory part is passed on, so neither the drive nor the file name counts as a
    // component. A file directly in the root has no components and fails.
    return GetPathComponentName(Split(path).directory.c_str(), out, level);
}

bool GetFileCategoryName(const char* path, char* out)
{
    if (!out)
        return false;
    if (HasExtension(path, ".mid")) {
        CopyPath(out, "Midi");
        return true;
    }
    return GetFolderNameOfFile(path, out, 0);
}

// Returns the position of the first separator, 0 if the text starts with it, or -1 if there is
// none. "a=b" split at "=" gives "a", "b" and 1. The text must not lie in either output buffer,
// since both are cleared before it is read.
int SplitAtText(const char* text, const char* separator, char* before, char* after, int beforeSize, int afterSize)
{
    if (before && beforeSize > 0)
        std::memset(before, 0, static_cast<size_t>(beforeSize));
    if (after && afterSize > 0)
        std::memset(after, 0, static_cast<size_t>(afterSize));
    if (!text)
        return -1;
    const char* hit = separator && *separator ? std::strstr(text, separator) : nullptr;
    if (!hit) {
        // Without a separator the whole text goes to before, cut to fit.
        if (before && beforeSize > 0)
            CopyPart(before, text, static_cast<size_t>(beforeSize));
        return -1;
    }
    size_t pos = static_cast<size_t>(hit - text);
    const char* rest = hit + std::strlen(separator);
    // Once a separator is found, a part that does not fit with its terminator is left empty
    // instead of being cut.
    if (before && static_cast<long>(pos) < beforeSize)
        CopyPart(before, std::string(text, pos), static_cast<size_t>(beforeSize));
    if (after && static_cast<long>(std::strlen(rest)) < afterSize)
        CopyPart(after, rest, static_cast<size_t>(afterSize));
    return static_cast<int>(pos);
}

bool HasExtension(const char* path, const char* extension)
{
    if (!path || !extension)
        return false;
    std::string ext = Split(path).extension;
    // When the caller gives the extension without a dot, the dot is taken off the path's own, so
    // ".mid" and "mid" both match "A.MID".
    if (*extension != '.' && !ext.empty())
        ext.erase(0, 1);
    return strcasecmp(ext.c_str(), extension) == 0;
}

int ComparePaths(const char* name1, const char* folder1, const char* name2, const char* folder2)
{
    return ComparePathTexts(Join(folder1 ? folder1 : "", name1), Join(folder2 ? folder2 : "", name2));
}

// Compares the raw end of the path, so the extension must bring its dot: "mid" would also match
// "pyramid". It must not be null.
bool EndsWithExtension(const std::string& path, const char* extension)
{
    const size_t n = std::strlen(extension);
    return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, extension) == 0;
}

bool SamePath(const char* path1, const char* path2) { return ComparePaths(path1, nullptr, path2, nullptr) == 0; }

// Changes its arguments: one trailing separator is cut from each buffer, so that "a/" and "a"
// compare equal.
int CompareFoldersNoCase(char* folder1, char* folder2)
{
    for (char* f : {folder1, folder2}) {
        size_t len = f ? std::strlen(f) : 0;
        if (len > 0 && IsPathSeparator(f[len - 1]))
            f[len - 1] = '\0';
    }
    return ComparePathTexts(folder1 ? folder1 : "", folder2 ? folder2 : "");
}

bool IsCdromPath(const char* path)
{
    if (!path || !*path)
        return false;
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        char root[4] = {path[0], ':', '\\', '\0'};
        return GetDriveType(root) == DRIVE_CDROM;
    }
    return GetDriveType(path) == DRIVE_CDROM;
}

bool IsInvalidFileNameChar(char c)
{
    auto u = static_cast<unsigned char>(c);
    // The terminator would match in strchr, but the test for values below 32 already covers it.
    // Bytes of 128 and above pass, which keeps UTF-8 names whole.
    return u < 32 || u == 127 || std::strchr("\"*/:<>?\\|", c) != nullptr;
}

bool IsPlainFileName(const char* name)
{
    return name && name[0] && !std::strchr(name, '/') && !std::strchr(name, '\\') && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

bool IsPathInsideFolder(const char* path, const char* folder)
{
    if (!path || !*path || !folder || !*folder)
        return false;
    const auto normal = [](const char* text) {
        // Made absolute and with "." and ".." resolved in the text alone, so neither path has to
        // exist.
        return std::filesystem::absolute(ForwardSlashes(text)).lexically_normal();
    };
    const std::filesystem::path inner = normal(path).lexically_relative(normal(folder));
    // "/a/b/../c" against "/a/b" gives "../c" and is outside. The first component is compared as a
    // whole, so a name like "..x" still counts as inside, while the folder itself gives "." and
    // does not.
    return !inner.empty() && *inner.begin() != ".." && inner != ".";
}

void RemoveInvalidFileNameChars(char* text)
{
    if (!text)
        return;
    // Filters in place: w never gets ahead of r, so no unread character is overwritten. Separators
    // are dropped too, so pass a name, not a path.
    char* w = text;
    for (char* r = text; *r; ++r)
        if (!IsInvalidFileNameChar(*r))
            *w++ = *r;
    *w = '\0';
}

// Also removes invalid characters from the title, even when the extension stays: "C:\a\b?.wav"
// with ".MID" and replace becomes "C:\a\b.MID". Without replace, an extension already there is
// kept.
void SetFileExtension(char* path, const char* extension, bool replace)
{
    if (!path)
        return;
    Parts p = Split(path);
    p.title = CleanTitle(p.title);
    if (replace || p.extension.empty())
        p.extension = extension ? extension : "";
    CopyPath(path, MakePathFromComponents(p.drive.c_str(), p.directory.c_str(), p.title.c_str(), p.extension.c_str()));
}

std::string SetFileExtensionString(const char* path, const char* extension)
{
    char buffer[MAX_PATH];
    CopyPath(buffer, path ? path : "");
    SetFileExtension(buffer, extension, true);
    return buffer;
}

void RemoveFileExtension(char* out, const char* path)
{
    if (!out)
        return;
    // A null path means that out holds the path and is changed in place.
    Parts p = Split(path ? path : out);
    CopyPath(out, MakePathFromComponents(p.drive.c_str(), p.directory.c_str(), CleanTitle(p.title).c_str(), ""));
}

const char* GetMovieFileExtension() { return ".MVM"; }

void JoinNumericExtension(char* path)
{
    if (!path)
        return;
    Parts p = Split(path);
    // No extension, or a lone dot, leaves no digits to join.
    if (p.extension.size() < 2)
        return;
    for (size_t i = 1; i < p.extension.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(p.extension[i])))
            return;
    // "song.12" becomes "song12".
    CopyPath(path, p.title + p.extension.substr(1));
}

std::string MakeDerivedFileName(const char* path, const char* folderText, const char* extension)
{
    Parts p = Split(path);
    // The folder text is put straight behind the directory's own separator, so "C:\a\b.wav" with
    // "x" and ".tmp" leads to "b.tmp" in "C:\a\x".
    std::string directory = p.directory + (folderText ? folderText : "");
    return MakePathFromComponents(p.drive.c_str(), directory.c_str(), p.title.c_str(), extension);
}

std::string ShortenPathForDisplay(const char* path, int maximum, bool cut)
{
    if (!path || !*path)
        return path ? path : "";
    std::string s(path);
    if (IsPathSeparator(s.back()))
        s.pop_back();
    if (static_cast<long>(s.size()) <= maximum)
        return s;
    // Three characters are reserved for the dots; with a maximum below 3 the result is the dots
    // alone.
    if (cut)
        return s.substr(0, static_cast<size_t>(std::max(maximum - 3, 0))) + "...";
    std::vector<size_t> seps;
    for (size_t i = 0; i < s.size(); ++i)
        if (IsPathSeparator(s[i]))
            seps.push_back(i);
    const size_t n = seps.size();
    std::string result = s;
    // Drops i neighbouring components around the middle, one more each round. "C:\aa\bb\cc\d.wav"
    // with maximum 15 first gives "C:\aa\...\cc\d.wav" (18), then "C:\aa\...\d.wav" (15), which
    // fits.
    for (size_t i = 1; i < n; ++i) {
        size_t k = (n - i) / 2;
        result = s.substr(0, seps[k] + 1) + "..." + s.substr(seps[k + i]);
        if (static_cast<long>(result.size()) <= maximum)
            return result;
    }
    // The shortest form tried may still exceed the maximum, and a path with fewer than two
    // separators comes back uncut.
    return result;
}

// The extension is written in the case given here, which matters on file systems that tell upper
// and lower case apart.
void SetExtensionHdp(char* path, bool replace) { SetFileExtension(path, ".HDP", replace); }
void SetExtensionRap(char* path, bool replace) { SetFileExtension(path, ".RAP", replace); }
void SetExtensionWav(char* path, bool replace) { SetFileExtension(path, ".WAV", replace); }
void SetExtensionMid(char* path, bool replace) { SetFileExtension(path, ".MID", replace); }
void SetExtensionMvm(char* path, bool replace) { SetFileExtension(path, ".MVM", replace); }
void SetExtensionDip(char* path, bool replace) { SetFileExtension(path, ".DIP", replace); }
void SetExtensionMpg(char* path, bool replace) { SetFileExtension(path, ".MPG", replace); }
void SetExtensionAvi(char* path, bool replace) { SetFileExtension(path, ".AVI", replace); }
void SetExtensionJpg(char* path, bool replace) { SetFileExtension(path, ".jpg", replace); }
void SetExtensionTak(char* path, bool replace) { SetFileExtension(path, ".TAK", replace); }
void SetExtensionWx(char* path, bool replace) { SetFileExtension(path, ".WX", replace); }
void SetExtensionVob(char* path, bool replace) { SetFileExtension(path, ".VOB", replace); }
void SetExtensionMfi(char* path, bool replace) { SetFileExtension(path, ".MFI", replace); }

std::string ProgramCacheFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // A cache setting that is empty or not absolute is ignored in favour of ".cache" in the home
    // folder, or in /tmp without one. The folder is only named here, not created.
    const std::string base = cache && *cache == '/' ? cache : std::string(home ? home : "/tmp") + "/.cache";
    return base + "/tev4";
}
