// Small file-system tools for stores that several processes share: an
// exclusive lock on a side file, atomic replacement of a file, and a stamp
// that tells whether a file changed on disk since it was last read.
#pragma once

#include <string>
#include <system_error>

namespace tev::platform {

// Holds flock(LOCK_EX) on `path` (created if missing) while alive. Works
// across processes; within one process callers add their own mutex.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Locked() const { return m_fd >= 0; }
    // errno of the failed open or lock, 0 when locked.
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

// Identity of one version of a file: a replaced or rewritten file gets a new
// stamp. `exists` is false when the file is missing.
struct FileStamp {
    bool exists = false;
    unsigned long long inode = 0;
    long long size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path);

// Writes `data` to a temporary file in the folder of `path`, flushes it to
// disk and renames it over `path`, so readers see the old or the new file
// and a crash leaves no torn file. Creates the folder when missing. Returns
// 0 or the errno of the failing step.
int WriteFileAtomically(const std::string& path, const std::string& data);

// Removes temporary files a crashed WriteFileAtomically left beside `path`.
// Call only while holding the lock that serialises writers of `path`.
void RemoveStaleTemporaries(const std::string& path);

// Lock file that stands for `path` (which may not exist yet) in the
// per-user runtime folder ($XDG_RUNTIME_DIR/tev4/locks, else
// /tmp/tev4-<uid>/locks): every process that locks the same file through it
// meets the same lock, and no lock files litter the data folders.
std::string LockPathFor(const std::string& path);
// Lock file for a lock known by name only (a named mutex).
std::string NamedLockPath(const std::string& name);

// The largest file ReadWholeFile reads: settings, hives and ini files are
// far smaller, and a bigger one is not one of them.
constexpr size_t kMaxWholeFileBytes = size_t(64) << 20;

// Reads a whole regular file of at most kMaxWholeFileBytes; false (with
// errno in *err) when it cannot be read, is no regular file (a FIFO or
// device is never waited on: EINVAL) or is bigger (EFBIG).
bool ReadWholeFile(const std::string& path, std::string& data, int* err = nullptr);

} // namespace tev::platform
