#include "maintenance/DelFile.h"

#include "platform/mmio/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

CDelFileBase::CDelFileBase(const char* path) : CHDCFileName(path, 0) {}

CDelFileBase::~CDelFileBase() { m_users.clear(); }

void CDelFileBase::AddUser(IDelFile* user)
{
    // Users are kept transitively; a visited entry stops the walk, so a
    // cycle ends too.
    if (user && user->GetUsers().empty()) {
        if (user != this)
            m_users.insert(user);
        return;
    }
    std::vector<IDelFile*> pending{user};
    while (!pending.empty()) {
        IDelFile* next = pending.back();
        pending.pop_back();
        if (!next || next == this || !m_users.insert(next).second)
            continue;
        for (IDelFile* u : next->GetUsers())
            pending.push_back(u);
    }
}

void CDelFileBase::SetParent(IDelFile* parent)
{
    if (parent != this)
        m_parent = parent;
}

void CDelFileBase::SetComment(const char* text)
{
    if (text)
        m_comment = text;
}

void CDelFileBase::AddRequired(IDelFile* entry)
{
    if (entry && entry != this)
        m_required.insert(entry);
}

CDelFile::CDelFile(const char* path, const std::set<FileIdentity>* lockedFiles) : CDelFileBase(path)
{
    ReadStatus(lockedFiles);
}

void CDelFile::UpdateSize() { ReadStatus(nullptr); }

void CDelFile::ReadStatus(const std::set<FileIdentity>* lockedFiles)
{
    m_size = 0;
    struct stat st {};
    // During a search the status its path's resolution saw a moment ago.
    const CSearchPathMemo* memo = CSearchPathMemo::Current();
    if (const struct stat* seen = memo ? memo->StatusOf(GetPath()) : nullptr)
        st = *seen;
    else if (lstat(ToNativePath(GetPath()).c_str(), &st) != 0)
        return;
    m_size = st.st_size;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_changeTime = FileChangeTime(st);
    const bool locked = lockedFiles ? lockedFiles->count({m_device, m_inode}) != 0 : IsFileLockedElsewhere(GetPath());
    if (locked)
        SetFlags(GetFlags() | DELFILE_IN_USE);
}

int64_t FileChangeTime(const struct stat& st) { return int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec; }

bool IsFileLockedElsewhere(const char* path)
{
    const int fd = open(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;
    bool locked = false;
    if (fcntl(fd, F_OFD_GETLK, &lock) == 0)
        locked = lock.l_type != F_UNLCK;
    // A classic process lock answers the same query with its owner.
    struct flock classic {};
    classic.l_type = F_WRLCK;
    classic.l_whence = SEEK_SET;
    if (!locked && fcntl(fd, F_GETLK, &classic) == 0)
        locked = classic.l_type != F_UNLCK;
    close(fd);
    return locked;
}

std::set<FileIdentity> FilesLockedElsewhere()
{
    // "1: POSIX  ADVISORY  WRITE 4242 fd:01:123456 0 EOF"; waiters ("1: ->")
    // hold nothing. A query through a new open file description meets
    // every classic and open-file lock, this process's too.
    std::set<FileIdentity> locked;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string id, kind, mode, access, owner, identity;
        if (!(fields >> id >> kind >> mode >> access >> owner >> identity) || kind == "->")
            continue;
        if (kind != "POSIX" && kind != "OFDLCK")
            continue; // flock() and leases never meet a lock query
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(identity.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3)
            locked.insert({uint64_t(makedev(major, minor)), uint64_t(inode)});
    }
    return locked;
}

std::set<FileIdentity> FilesOpenInOtherProcesses()
{
    std::set<FileIdentity> open;
    const uid_t me = getuid();
    const std::string self = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    if (!proc)
        return open;
    // Every process's folder is reached from the one open /proc and its open
    // files are listed straight into a buffer here: a machine runs hundreds.
    alignas(dirent64) char listing[16 * 1024];
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9' || self == e->d_name)
            continue;
        struct stat owner {};
        if (fstatat(dirfd(proc), e->d_name, &owner, 0) != 0 || owner.st_uid != me)
            continue;
        const int fds = openat(dirfd(proc), (std::string(e->d_name) + "/fd").c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fds < 0)
            continue;
        for (ssize_t n; (n = getdents64(fds, listing, sizeof listing)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* f = reinterpret_cast<const dirent64*>(listing + at);
                at += f->d_reclen;
                if (f->d_name[0] == '.')
                    continue;
                struct stat st {};
                // stat follows the link to the open file itself.
                if (fstatat(fds, f->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
                    open.insert({uint64_t(st.st_dev), uint64_t(st.st_ino)});
            }
        close(fds);
    }
    closedir(proc);
    return open;
}
