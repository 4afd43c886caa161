// A cache file that several processes (and several cache objects of one
// process) read and write at the same time. The whole file is held in
// memory; every access first takes the path's named mutex and a byte-range
// lock on the disk file, reloads the memory copy when the disk file changed
// since this object last loaded or wrote it, and writes the bytes changed
// under an exclusive lock back to disk before the lock is given up.
//
// Callers that run several operations in a row bracket them with
// BeginAccess / EndAccessNested so that the locks stay held across all of
// them. Failures throw CacheFileError (lock time-out, short reload, unlock,
// and a read-then-write whose file another program changed in between).
#pragma once

#include "import/FileRelatedCache.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The mutex name of a cache file path: the path followed by the prefix, or,
// for a path that leaves no room, the path with its first characters
// replaced by the prefix; every path separator becomes "~".
std::string MakeCacheMutexName(const std::string& path);

class CLockedWriteThroughCacheFile : public CacheFile {
public:
    static constexpr DWORD kDefaultLockTimeout = 20000;
    enum LockState { Unlocked = 0, Shared = 1, Exclusive = 2 };

    explicit CLockedWriteThroughCacheFile(DWORD lockTimeoutMs = kDefaultLockTimeout);
    ~CLockedWriteThroughCacheFile() override;

    // Opens (creating when missing) without excluding other openers.
    bool Open(const std::string& path, bool* created) override;
    void Close() override;
    void Read(int64_t offset, void* bytes, int64_t count) override;
    void Write(int64_t offset, const void* bytes, int64_t count) override;
    int64_t Length() override;
    void SetLength(int64_t length) override;
    // Ends the access (writes back) unless a bracket is open.
    void Flush() override;
    // Close with every failure swallowed.
    void Abort();

    // Set when the memory copy was (re)loaded from disk; the cache object
    // clears it once it has read its directory again.
    bool IsContentValid() const { return m_contentValid; }
    void InvalidateContent() { m_contentValid = false; }

    void BeginAccess() { ++m_nesting; }
    void EndAccessNested();
    void EndAccess();
    // 0, or -1 when the disk file is not open.
    int LockForAccess(bool forWrite);

    LockState GetLockState() const { return m_lockState; }
    // The bytes waiting to be written back: [start, start + length).
    int32_t DirtyStart() const { return m_dirtyStart; }
    int32_t DirtyLength() const { return m_dirtyLength; }

private:
    struct Stamp {
        int64_t writeTime = 0; // nanoseconds
        int64_t size = 0;
        uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };

    bool ReadStamp(Stamp* stamp) const;
    // Whether an unchanged stamp proves an unchanged file (see the .cpp).
    bool IsSettled(const Stamp& stamp) const;
    void AcquireFileLock(bool forWrite);
    void WaitForRangeLock(bool forWrite);
    void UpgradeFileLock();
    void Reload(const Stamp& stamp);
    int ReleaseFileLock();
    void Release();
    bool SetRangeLock(short type);
    void ReleaseMutex();
    [[noreturn]] void FailLock() const;

    std::vector<uint8_t> m_memory;
    LockState m_lockState = Unlocked;
    Stamp m_stamp;
    int64_t m_stampTakenAt = 0;
    DWORD m_lockTimeout;
    std::shared_ptr<std::recursive_timed_mutex> m_mutex; // the path's
    std::string m_mutexPath;
    bool m_mutexHeld = false;
    int m_nesting = 0;
    bool m_contentValid = false;
    int32_t m_dirtyStart = 0, m_dirtyLength = 0;
};

// The file access of caches whose files are shared between processes.
class CLockedWriteThroughCacheFileFactory : public IFileRelatedCacheObjectFileAccessFactory {
public:
    CacheFile* CreateFileObject() override;
    bool IsFileOpen(CacheFile* file) override { return file && file->IsOpen(); }
    void DeleteFileObject(CacheFile* file) override { delete file; }
    bool WasChangedByOthers(CacheFile* file) override;
    void MarkRead(CacheFile* file) override;
    void Lock(CacheFile* file, int mode) override;
    void Unlock(CacheFile* file) override;
};
IFileRelatedCacheObjectFileAccessFactory* GetLockedWriteThroughCacheFileFactory();
