#include "platform/mmio/Find.h"

#include "platform/mmio/FileSystem.h"
#include "platform/win32/Time.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// An open listing: the folder, its stream, how many of "." and ".." are
// still to come and whether its records hold names and types only.
struct FindListing {
    std::string folder;
    DIR* stream = nullptr;
    int dotsLeft = 2;
    bool namesOnly = false;
};

FILETIME ToFileTime(const timespec& time)
{
    ULONGLONG ticks = UnixTimeToFileTimeTicks(time.tv_sec, static_cast<uint32_t>(time.tv_nsec));
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// A record holding the name and the attributes: directory, hidden for a dot
// name, read-only; NORMAL when none applies.
void FillNameAndAttributes(const char* name, bool directory, bool readOnly, WIN32_FIND_DATA* data)
{
    *data = WIN32_FIND_DATA{};
    DWORD attributes = directory ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (name[0] == '.' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (readOnly)
        attributes |= FILE_ATTRIBUTE_READONLY;
    data->dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    strncpy(data->cFileName, name, MAX_PATH - 1);
}

void FillFromFacts(const struct stat& facts, const char* name, WIN32_FIND_DATA* data)
{
    FillNameAndAttributes(name, S_ISDIR(facts.st_mode), !(facts.st_mode & S_IWUSR), data);
    data->ftCreationTime = ToFileTime(facts.st_ctim);
    data->ftLastAccessTime = ToFileTime(facts.st_atim);
    data->ftLastWriteTime = ToFileTime(facts.st_mtim);
    if (!S_ISDIR(facts.st_mode)) {
        const auto size = static_cast<ULONGLONG>(facts.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
    }
}

bool IsWildcard(const std::string& name) { return name == "*" || name == "*.*"; }

// A names record: the directory bit from the entry's type where the folder
// tells it; a link, or an entry of a file system that keeps no types, is
// looked up in the open folder (a dangling link as itself).
bool FillNameOnly(int folder, const char* name, unsigned char type, WIN32_FIND_DATA* data)
{
    bool directory = type == DT_DIR;
    if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat facts {};
        if (fstatat(folder, name, &facts, 0) != 0 && fstatat(folder, name, &facts, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        directory = S_ISDIR(facts.st_mode);
    }
    FillNameAndAttributes(name, directory, false, data);
    return true;
}

bool NextEntry(FindListing& listing, WIN32_FIND_DATA* data)
{
    // Names are looked up in the open folder: no walk of the whole path.
    const int folder = dirfd(listing.stream);
    auto fill = [&](const char* name) {
        struct stat facts {};
        if (fstatat(folder, name, &facts, 0) != 0 && fstatat(folder, name, &facts, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        FillFromFacts(facts, name, data);
        return true;
    };
    if (listing.dotsLeft > 0) {
        const char* dots = listing.dotsLeft-- == 2 ? "." : "..";
        return listing.namesOnly ? FillNameOnly(folder, dots, DT_DIR, data) : fill(dots);
    }
    while (dirent* entry = readdir(listing.stream)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        if (listing.namesOnly ? FillNameOnly(folder, entry->d_name, entry->d_type, data) : fill(entry->d_name))
            return true;
    }
    return false;
}

} // namespace

bool FillFindData(const char* path, const char* name, WIN32_FIND_DATA* data)
{
    struct stat facts {};
    if (stat(path, &facts) != 0 && lstat(path, &facts) != 0)
        return false;
    FillFromFacts(facts, name, data);
    return true;
}

namespace {

HANDLE OpenListing(const char* pattern, WIN32_FIND_DATA* data, bool namesOnly)
{
    if (!pattern || !*pattern)
        return INVALID_HANDLE_VALUE;
    // A native path is taken as it is: a backslash in it belongs to a name.
    std::string path = pattern[0] == '/' ? pattern : ToNativePath(pattern);
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    auto* listing = new FindListing;
    listing->namesOnly = namesOnly;
    if (IsWildcard(last)) {
        listing->folder = path.substr(0, slash + 1);
        listing->stream = opendir(listing->folder.empty() ? "." : listing->folder.c_str());
        if (!listing->stream || !NextEntry(*listing, data)) {
            FindClose(listing);
            return INVALID_HANDLE_VALUE;
        }
        return listing;
    }
    // One thing by its own name; the trailing separators of a folder go.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t nameStart = path.rfind('/');
    const std::string name = nameStart == std::string::npos ? path : path.substr(nameStart + 1);
    if (!FillFindData(path.c_str(), name.empty() ? "/" : name.c_str(), data)) {
        delete listing;
        return INVALID_HANDLE_VALUE;
    }
    listing->dotsLeft = 0;
    return listing;
}

} // namespace

HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data) { return OpenListing(pattern, data, false); }

HANDLE FindFirstFileNames(const char* pattern, WIN32_FIND_DATA* data) { return OpenListing(pattern, data, true); }

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data)
{
    auto* listing = static_cast<FindListing*>(find);
    if (!listing || find == INVALID_HANDLE_VALUE || !listing->stream)
        return FALSE;
    return NextEntry(*listing, data) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    auto* listing = static_cast<FindListing*>(find);
    if (listing->stream)
        closedir(listing->stream);
    delete listing;
    return TRUE;
}
