#include "core/FolderTree.h"

#include "core/Logger.h"
#include "core/PathNames.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The entries of an open folder but "." and "..", each with the status of
// the entry itself (links are not followed).
std::vector<std::pair<std::string, struct stat>> EntriesOf(DIR* dir)
{
    std::vector<std::pair<std::string, struct stat>> entries;
    while (dirent* e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        struct stat st {};
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            entries.emplace_back(e->d_name, st);
    }
    return entries;
}

// Removes the tree below an open folder without following symbolic links.
bool DeleteBelow(int dirFd, const std::string& shownPath)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return false;
    }
    bool ok = true;
    for (const auto& [name, st] : EntriesOf(dir)) {
        if (S_ISDIR(st.st_mode)) {
            int child = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !DeleteBelow(child, shownPath + "/" + name))
                ok = false;
            if (unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0) {
                TracePrintf("::RemoveDirectory(%s) failed. Last Error %i", (shownPath + "/" + name).c_str(), errno);
                ok = false;
            }
        } else if (unlinkat(dirfd(dir), name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    closedir(dir);
    return ok;
}

ULONGLONG SizeBelow(int dirFd)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return 0;
    }
    ULONGLONG total = 0;
    for (const auto& [name, st] : EntriesOf(dir)) {
        if (S_ISREG(st.st_mode)) {
            total += ULONGLONG(st.st_size);
        } else if (S_ISDIR(st.st_mode)) {
            int child = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                total += SizeBelow(child);
        }
    }
    closedir(dir);
    return total;
}

} // namespace

bool CopyRegularFile(const std::string& from, const std::string& to, mode_t mode)
{
    int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    ssize_t n;
    while ((n = read(in, buffer, sizeof buffer)) > 0) {
        if (write(out, buffer, size_t(n)) != n) {
            ok = false;
            break;
        }
    }
    if (n < 0)
        ok = false;
    fchmod(out, mode);
    close(in);
    if (close(out) != 0)
        ok = false;
    return ok;
}

bool CopyFolderTree(const std::string& from, const std::string& to)
{
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (mkdir(to.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    chmod(to.c_str(), st.st_mode & 0755);
    bool ok = true;
    DIR* dir = opendir(from.c_str());
    if (!dir)
        return false;
    while (dirent* e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        std::string src = from + "/" + e->d_name, dst = to + "/" + e->d_name;
        struct stat cs {};
        if (lstat(src.c_str(), &cs) != 0)
            continue;
        if (S_ISDIR(cs.st_mode))
            ok = CopyFolderTree(src, dst) && ok;
        else if (S_ISREG(cs.st_mode))
            ok = CopyRegularFile(src, dst, cs.st_mode & 0755) && ok;
    }
    closedir(dir);
    return ok;
}

bool DeleteFolderTree(const char* folder)
{
    if (!folder || !*folder)
        return false;
    std::string path = ForwardSlashes(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        TracePrintf("::RemoveDirectory(%s) failed. Last Error %i", path.c_str(), errno);
        return false;
    }
    bool ok = DeleteBelow(fd, path);
    if (rmdir(path.c_str()) != 0) {
        TracePrintf("::RemoveDirectory(%s) failed. Last Error %i", path.c_str(), errno);
        return false;
    }
    return ok;
}

ULONGLONG GetFolderSize(const char* folder)
{
    if (!folder || !*folder)
        return 0;
    int fd = open(ForwardSlashes(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd < 0 ? 0 : SizeBelow(fd);
}
