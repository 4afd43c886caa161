/*
 * Locks, stamps, reads and replaces files that several processes share. A writer holds a FileLock
 * while it clears old temporaries and calls WriteFileAtomically, which builds the new content
 * beside the target and renames it into place. A stamp taken with StampOf lets a reader skip
 * reading a file that has not changed. Failures are reported as errno values, so errno is saved
 * before a later call can change it.
 */
#include "platform/registry/FileStore.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tev::platform {

namespace {

constexpr const char* kTempMarker = ".tmp-";

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so a path without a folder part
// still names one that can be opened.
std::string FolderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string NameOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write() may take fewer bytes than asked for, so the loop advances by what was taken. On false,
// errno still belongs to the failed write.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

FileLock::FileLock(const std::string& path)
{
    // The error is dropped here: if the folder is missing, the open below fails and supplies the
    // errno.
    std::error_code ec;
    std::filesystem::create_directories(FolderOf(path), ec);
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        // Saved before close, which may set errno itself.
        m_error = errno;
        ::close(m_fd);
        m_fd = -1;
        return;
    }
}

// The lock file stays on disk. If it were removed, a process waiting on the old inode and one
// creating a new file could both hold the lock.
FileLock::~FileLock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

FileStamp StampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat st {};
    // Any failure of stat counts as a missing file, not only ENOENT.
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // The change time also moves when a writer sets the modification time back after a rewrite.
    stamp.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return stamp;
}

int WriteFileAtomically(const std::string& target, const std::string& data)
{
    // Replace what a symbolic link points to, not the link.
    std::string path = target;
    // The folder, the temporary file and the rename below all use the resolved path, so they stay
    // on the target's own file system.
    std::error_code linkEc;
    if (std::filesystem::is_symlink(path, linkEc)) {
        auto resolved = std::filesystem::weakly_canonical(path, linkEc);
        if (!linkEc)
            path = resolved.string();
    }
    const std::string folder = FolderOf(path);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string tmpl = folder + "/." + NameOf(path) + kTempMarker + "XXXXXX";
    // mkostemp fills in the six X's in place, so tmpl holds the real name afterwards. It must be
    // in the target's folder because rename does not cross file systems.
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Keep the mode an existing file had; new files get the usual 0644-ish
    // mode the umask allows.
    struct stat old {};
    // mkostemp creates the file with mode 0600, so without this step a replaced file would lose
    // its old mode.
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    int err = 0;
    // The data must be on disk before the rename; otherwise a crash could leave the new name on an
    // incomplete file.
    if (!WriteAll(fd, data.data(), data.size()) || ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(tmpl.c_str(), path.c_str()) != 0)
        err = errno;
    // On failure the target has not been touched; only the temporary has to go.
    if (err != 0) {
        ::unlink(tmpl.c_str());
        return err;
    }
    // Make the rename itself durable.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that cannot be opened does not turn the
    // result into an error.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

void RemoveStaleTemporaries(const std::string& path)
{
    // Must match the template in WriteFileAtomically: for "user.reg" the prefix is
    // ".user.reg.tmp-", followed by six characters. A running writer's temporary matches too,
    // hence the need for the lock.
    const std::string prefix = "." + NameOf(path) + kTempMarker;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            std::filesystem::remove(it->path(), ec);
    }
}

namespace {

std::string LockFolder()
{
    // A relative or empty value is ignored, since the lock folder would then depend on the current
    // directory.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = (runtime && *runtime == '/') ? std::string(runtime) + "/tev4/locks"
                                                      : "/tmp/tev4-" + std::to_string(::getuid()) + "/locks";
    std::error_code ec;
    if (std::filesystem::create_directories(folder, ec))
        std::filesystem::permissions(std::filesystem::path(folder).parent_path(), std::filesystem::perms::owner_all,
                                     ec);
    return folder;
}

} // namespace

std::string LockPathFor(const std::string& path)
{
    // Different spellings of one file, relative or through links, must hash alike to meet at one
    // lock. If resolving fails, the path is hashed as given.
    std::error_code ec;
    auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    const std::string key = ec ? path : full.string();
    unsigned long long hash = 1469598103934665603ULL; // FNV-1a
    for (unsigned char c : key)
        hash = (hash ^ c) * 1099511628211ULL;
    char name[32];
    std::snprintf(name, sizeof name, "file-%016llx.lock", hash);
    return LockFolder() + "/" + name;
}

std::string NamedLockPath(const std::string& name)
{
    // Replacing '/' keeps the name a single path component: "My/App 1" becomes "My_App_1.lock".
    // Names that differ only in replaced characters share a lock.
    std::string safe;
    for (char c : name)
        safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
    return LockFolder() + "/" + safe + ".lock";
}

bool ReadWholeFile(const std::string& path, std::string& data, int* err)
{
    data.clear();
    // The code is passed by value, so errno is read before close runs. No partial data is left for
    // the caller.
    auto fail = [&](int fd, int code) {
        if (fd >= 0)
            ::close(fd);
        data.clear();
        if (err)
            *err = code;
        return false;
    };
    // Non-blocking, so that opening a FIFO returns at once instead of
    // waiting for a writer; what is not a regular file is refused.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(-1, errno);
    // Checks the opened descriptor, not the path, so the file examined is the file read.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(fd, errno);
    if (!S_ISREG(st.st_mode))
        return fail(fd, EINVAL);
    if (static_cast<unsigned long long>(st.st_size) > kMaxWholeFileBytes)
        return fail(fd, EFBIG);
    // The size is only a hint for the allocation; the loop reads until end of file.
    data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(fd, errno);
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same bound.
        if (data.size() + static_cast<size_t>(n) > kMaxWholeFileBytes)
            return fail(fd, EFBIG);
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (err)
        *err = 0;
    return true;
}

} // namespace tev::platform
