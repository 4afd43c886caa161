/*
 * Watches a folder tree through inotify and the mount table through poll, both without blocking,
 * so a caller can ask for changes from time to time. CFolderWatch maps each watch descriptor to
 * its folder path; Open builds that map, TakeChange turns queued events into paths with it and
 * extends it for new folders. The resulting FolderChanges then answers whether a given path has to
 * be read again. CMountWatch compares the mount points it saw last with the current ones.
 */
#include "explorer/library/FolderWatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// A file written or touched in place keeps its name, yet its size and time
// in the lists are stale.
constexpr uint32_t kFactChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;

std::string Child(const std::string& folder, const char* name)
{
    // The root already ends in a slash, so joining it the usual way would give "//name", which
    // matches no recorded path.
    return folder == "/" ? folder + name : folder + "/" + name;
}

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // "/home/a" gives "/home", "/home" gives "/", and a path without a slash gives an empty
    // string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool FolderChanges::MayHaveChanged(const std::string& path) const
{
    // In doubt the answer is true: events were lost, or the parent was not watched. With just "/a"
    // watched and nothing reported, "/a/x" is unchanged, but "/a/b/x" may have changed because
    // nobody looked at "/a/b".
    return overflowed || paths.contains(path) || !folders.contains(ParentOf(path));
}

void FolderChanges::Merge(const FolderChanges& other)
{
    paths.insert(other.paths.begin(), other.paths.end());
    folders.insert(other.folders.begin(), other.folders.end());
    overflowed = overflowed || other.overflowed;
}

bool CFolderWatch::Open(const std::string& folder)
{
    Close();
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    AddTree(folder);
    // An empty map means that not even the top folder could be watched; a subfolder that fails
    // does not make Open fail.
    if (m_folders.empty()) {
        Close();
        return false;
    }
    return true;
}

void CFolderWatch::AddTree(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Folders beyond the limit stay out of m_folders, so MayHaveChanged answers true for what they
    // contain.
    if (m_folders.size() >= kMaximumWatches)
        return;
    const int watch = inotify_add_watch(m_fd, folder.c_str(),
                                        kNameChanges | kFactChanges | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (watch < 0)
        return;
    // inotify returns the old descriptor for a folder it already watches, so after a move inside
    // the tree this replaces the path. The watch comes before the listing, so a subfolder made in
    // between is still reported.
    m_folders[watch] = folder;
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return;
    while (dirent* item = readdir(listing))
        if (item->d_type == DT_DIR && std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
            AddTree(Child(folder, item->d_name));
    closedir(listing);
}

bool CFolderWatch::TakeChange(FolderChanges* changes)
{
    if (m_fd < 0)
        return false;
    bool changed = false;
    std::vector<std::string> made;
    // Room for 16 events with the longest names; the alignment allows reading them in place.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    // The descriptor does not block, so an empty queue makes read fail and ends the loop.
    for (ssize_t length; (length = read(m_fd, buffer, sizeof buffer)) > 0;) {
        changed = true;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += sizeof(inotify_event) + event->len;
            // An overflow event belongs to no watch, so it has to be handled before the lookup,
            // which would drop it.
            if (event->mask & IN_Q_OVERFLOW) {
                if (changes)
                    changes->overflowed = true;
                continue;
            }
            const auto folder = m_folders.find(event->wd);
            if (folder == m_folders.end())
                continue;
            // An event without a name concerns the watched folder itself.
            const std::string path = event->len ? Child(folder->second, event->name) : folder->second;
            if (changes)
                changes->paths.insert(path);
            // The kernel has already dropped this watch, so its descriptor must not stay in the
            // map.
            if (event->mask & IN_IGNORED)
                m_folders.erase(folder);
            else if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len)
                made.push_back(path);
        }
    }
    for (const std::string& folder : made)
        AddTree(folder);
    // Filled after AddTree, so the snapshot includes folders added just now, and it is filled even
    // when no event came.
    if (changes)
        for (const auto& [watch, folder] : m_folders)
            changes->folders.insert(folder);
    return changed;
}

bool CFolderWatch::Close()
{
    // The descriptors mean nothing without their inotify instance. Closing it also ends its
    // watches, so none is removed singly.
    m_folders.clear();
    if (m_fd < 0)
        return true;
    const bool closed = close(m_fd) == 0;
    m_fd = -1;
    return closed;
}

CMountWatch::CMountWatch() : m_fd(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)), m_mounted(ReadMountPoints()) {}

CMountWatch::~CMountWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::set<std::string> CMountWatch::ReadMountPoints()
{
    std::set<std::string> points;
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // The mount point is the fifth field: "41 28 8:17 / /media/disk rw" gives "/media/disk".
        // Shorter lines are skipped.
        if (fields >> id >> parent >> device >> root >> point)
            points.insert(point);
    }
    return points;
}

std::set<std::string> CMountWatch::TakeRemovedMountPoints()
{
    // The table reports a change as an exceptional condition.
    pollfd table{m_fd, POLLPRI, 0};
    if (m_fd < 0 || poll(&table, 1, 0) <= 0 || !(table.revents & (POLLPRI | POLLERR)))
        return {};
    lseek(m_fd, 0, SEEK_SET);
    char drain[4096];
    while (read(m_fd, drain, sizeof drain) > 0) {}
    std::set<std::string> now = ReadMountPoints();
    std::set<std::string> removed;
    // Only vanished points are returned: going from {"/", "/media/a"} to {"/", "/media/b"} gives
    // "/media/a". The new set is then stored, so "/media/b" can be reported once it goes, and
    // "/media/a" is not reported again.
    for (const std::string& point : m_mounted)
        if (!now.count(point))
            removed.insert(point);
    m_mounted = std::move(now);
    return removed;
}
