/*
 * Holds the whole cache file in memory and guards it with two locks taken in a fixed order: the
 * path's mutex, then a range lock on the disk file. LockForAccess takes both and reloads the
 * memory copy unless the file's stamp proves it current; reads and writes then work on memory.
 * Write only widens one dirty range, which ReleaseFileLock puts on disk before unlocking. The
 * locks outlast the single operation until the access is ended or the file closed, which must
 * happen on the thread that took them.
 */
#include "import/LockedWriteThroughCacheFile.h"

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr const char* kMutexPrefix = "ZQLWTCF_MUTEX_";
constexpr size_t kMaxMutexPath = 259, kMaxMutexName = 258;
// The locked range: everything a cache file can hold.
constexpr off_t kLockedBytes = 0x7FFFFFFF;

// Named mutexes of this process, shared by every file object of one path.
std::shared_ptr<std::recursive_timed_mutex> NamedMutex(const std::string& name)
{
    // The map holds weak references, so a mutex lives only as long as some file object keeps it.
    // The guard makes lookup and replacement one step; without it two threads could give one path
    // two mutexes.
    static std::mutex guard;
    static std::map<std::string, std::weak_ptr<std::recursive_timed_mutex>> mutexes;
    std::lock_guard lock(guard);
    std::shared_ptr<std::recursive_timed_mutex> mutex = mutexes[name].lock();
    if (!mutex) {
        mutex = std::make_shared<std::recursive_timed_mutex>();
        mutexes[name] = mutex;
    }
    return mutex;
}

// File times advance in clock ticks of several milliseconds: a change made
// in the tick of the last load can leave time and size as they were. A stamp
// counts only once its time lies this far before the moment it was taken.
constexpr int64_t kStampSettleNs = 100'000'000;

int64_t WallClockNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

CLockedWriteThroughCacheFile* Locked(CacheFile* file) { return static_cast<CLockedWriteThroughCacheFile*>(file); }

} // namespace

std::string MakeCacheMutexName(const std::string& path)
{
    const std::string prefix = kMutexPrefix;
    std::string name = path.substr(0, kMaxMutexPath);
    // The prefix has 14 characters, so a path of up to 243 keeps its full text and gets the prefix
    // behind it: "/tmp/a.idx" ends as "~tmp~a.idxZQLWTCF_MUTEX_". From 244 characters on, the
    // first 14 are overwritten instead and the length stays as it was.
    if (name.size() + prefix.size() >= kMaxMutexName)
        name.replace(0, std::min(name.size(), prefix.size()), prefix);
    else
        name += prefix;
    for (char& c : name)
        if (c == '\\' || c == '/')
            c = '~';
    return name;
}

CLockedWriteThroughCacheFile::CLockedWriteThroughCacheFile(DWORD lockTimeoutMs) : m_lockTimeout(lockTimeoutMs) {}

CLockedWriteThroughCacheFile::~CLockedWriteThroughCacheFile()
{
    Abort();
    ReleaseMutex();
}

bool CLockedWriteThroughCacheFile::Open(const std::string& path, bool* created)
{
    Abort();
    *created = false;
    if (!OpenDisk(path, O_RDWR | O_CLOEXEC)) {
        if (errno != ENOENT)
            return false;
        // O_EXCL lets just one of several racing openers make the file, so *created is true for
        // that one alone; a loser gets EEXIST and opens the file that now exists.
        if (OpenDisk(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC))
            *created = true;
        else if (errno != EEXIST || !OpenDisk(path, O_RDWR | O_CLOEXEC)) // made by another opener meanwhile
            return false;
    }
    m_lockState = Unlocked;
    m_stamp = Stamp{};
    m_contentValid = true;
    m_dirtyStart = m_dirtyLength = 0;
    return true;
}

void CLockedWriteThroughCacheFile::Close()
{
    Release();
    m_memory.clear();
    CloseDisk();
}

void CLockedWriteThroughCacheFile::Abort()
{
    try {
        Close();
    } catch (const CacheFileError&) {
        m_memory.clear();
        m_lockState = Unlocked;
        CloseDisk();
    }
}

void CLockedWriteThroughCacheFile::Read(int64_t offset, void* bytes, int64_t count)
{
    LockForAccess(false);
    if (offset < 0 || count < 0 || offset + count > int64_t(m_memory.size()))
        throw CacheFileError{"end of file in " + Path()};
    std::memcpy(bytes, m_memory.data() + offset, size_t(count));
}

int64_t CLockedWriteThroughCacheFile::Length()
{
    LockForAccess(false);
    return int64_t(m_memory.size());
}

void CLockedWriteThroughCacheFile::Write(int64_t offset, const void* bytes, int64_t count)
{
    if (LockForAccess(true) != 0)
        throw CacheFileError{"cannot write a closed cache file"};
    if (offset < 0 || count < 0 || offset + count > INT32_MAX)
        throw CacheFileError{"cache file full: " + Path()};
    if (offset + count > int64_t(m_memory.size()))
        m_memory.resize(size_t(offset + count));
    std::memcpy(m_memory.data() + offset, bytes, size_t(count));
    // One range covers all writes: 50 bytes at 100 and then 10 at 200 leave start 100 and length
    // 110. The bytes between them go to disk as well, with the values they had there, since no
    // other writer can come in while the lock is held.
    const int64_t start = m_dirtyLength == 0 ? offset : std::min<int64_t>(m_dirtyStart, offset);
    const int64_t end = m_dirtyLength == 0 ? offset + count
                                           : std::max<int64_t>(m_dirtyStart + m_dirtyLength, offset + count);
    m_dirtyStart = int32_t(start);
    m_dirtyLength = int32_t(end - start);
}

void CLockedWriteThroughCacheFile::SetLength(int64_t length)
{
    if (!IsOpen())
        return;
    LockForAccess(true);
    SetDiskLength(length);
    m_memory.resize(size_t(length));
    // The disk file has already changed length while earlier writes still wait in memory, so the
    // dirty range is cut to the new end. A range of [100, 210) cut to 150 becomes start 100,
    // length 50; cut to 50 it becomes start 0, length 0.
    if (m_dirtyLength > 0) {
        const int64_t start = std::min<int64_t>(m_dirtyStart, length);
        const int64_t end = std::min<int64_t>(int64_t(m_dirtyStart) + m_dirtyLength, length);
        m_dirtyStart = end > start ? int32_t(start) : 0;
        m_dirtyLength = int32_t(end - start);
    }
}

void CLockedWriteThroughCacheFile::Flush() { EndAccess(); }

void CLockedWriteThroughCacheFile::EndAccessNested()
{
    // Only the outermost end brings the count to 0 and lets EndAccess release; the locks are taken
    // once, however deep the brackets go.
    if (m_nesting > 0)
        --m_nesting;
    EndAccess();
}

void CLockedWriteThroughCacheFile::EndAccess()
{
    if (m_nesting == 0)
        Release();
}

void CLockedWriteThroughCacheFile::Release()
{
    // The mutex must go even when the write back or the unlock fails, or other users of the path
    // in this process would wait until their time-out.
    try {
        ReleaseFileLock();
    } catch (...) {
        ReleaseMutex();
        throw;
    }
    ReleaseMutex();
}

void CLockedWriteThroughCacheFile::ReleaseMutex()
{
    if (m_mutexHeld) {
        m_mutex->unlock();
        m_mutexHeld = false;
    }
}

void CLockedWriteThroughCacheFile::FailLock() const { throw CacheFileError{"lock violation on " + Path()}; }

int CLockedWriteThroughCacheFile::LockForAccess(bool forWrite)
{
    if (!IsOpen())
        return -1;
    if (!m_mutexHeld) {
        // Found once per path: the name is the same for every access.
        if (!m_mutex || m_mutexPath != Path()) {
            m_mutex = NamedMutex(MakeCacheMutexName(Path()));
            m_mutexPath = Path();
        }
        if (!m_mutex->try_lock_for(std::chrono::milliseconds(m_lockTimeout)))
            FailLock();
        m_mutexHeld = true;
    }
    AcquireFileLock(forWrite);
    return 0;
}

bool CLockedWriteThroughCacheFile::SetRangeLock(short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = kLockedBytes;
    // Open-file-description locks: two file objects of one process exclude
    // each other just as two processes do.
    return ::fcntl(Descriptor(), F_OFD_SETLK, &range) == 0;
}

bool CLockedWriteThroughCacheFile::IsSettled(const Stamp& stamp) const
{
    // The stamp's time is compared with the moment it was taken, not with now: a file written at
    // 1.000 s and stamped at 1.050 s is not settled and gets loaded again; stamped at 1.200 s it
    // is settled.
    return stamp.writeTime + kStampSettleNs < m_stampTakenAt;
}

bool CLockedWriteThroughCacheFile::ReadStamp(Stamp* stamp) const
{
    struct stat st {};
    if (::stat(Path().c_str(), &st) != 0)
        return false;
    stamp->writeTime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp->size = st.st_size;
    stamp->inode = st.st_ino;
    return true;
}

void CLockedWriteThroughCacheFile::AcquireFileLock(bool forWrite)
{
    if (!IsOpen())
        return;
    if (forWrite && m_lockState == Shared) {
        UpgradeFileLock();
        return;
    }
    if (m_lockState != Unlocked)
        return;
    WaitForRangeLock(forWrite);
    Stamp now;
    if (ReadStamp(&now) && now == m_stamp && IsSettled(now))
        return;
    Reload(now);
}

void CLockedWriteThroughCacheFile::WaitForRangeLock(bool forWrite)
{
    const auto first = std::chrono::steady_clock::now();
    // F_OFD_SETLK fails at once instead of waiting, hence the polling. The lock is tried before
    // the clock is looked at, so even a time-out of 0 gets one try.
    while (!SetRangeLock(forWrite ? F_WRLCK : F_RDLCK)) {
        if (std::chrono::steady_clock::now() - first > std::chrono::milliseconds(m_lockTimeout))
            FailLock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_dirtyStart = m_dirtyLength = 0;
    m_lockState = forWrite ? Exclusive : Shared;
}

void CLockedWriteThroughCacheFile::Reload(const Stamp& stamp)
{
    try {
        const int64_t length = DiskLength();
        m_memory.resize(size_t(length));
        if (length > 0)
            ReadDisk(0, m_memory.data(), length);
    } catch (...) {
        m_memory.clear();
        m_stamp = Stamp{};
        ReleaseFileLock();
        throw;
    }
    m_contentValid = true;
    m_stamp = stamp;
    m_stampTakenAt = WallClockNs();
}

// What was read under the shared lock may be about to be written back
// changed: no other writer may come in between. A lock the others let go is
// converted in place; otherwise the shared lock is given up for the
// exclusive one, and when the file changed meanwhile the access fails with
// the memory copy brought up to date, so that the caller reads again.
void CLockedWriteThroughCacheFile::UpgradeFileLock()
{
    if (SetRangeLock(F_WRLCK)) {
        m_lockState = Exclusive;
        return;
    }
    // The shared lock has to go first: two readers that both waited to become writers while
    // keeping theirs would block each other until the time-out.
    ReleaseFileLock();
    WaitForRangeLock(true);
    Stamp now;
    if (ReadStamp(&now) && now == m_stamp && IsSettled(now))
        return;
    // A new or unsettled stamp does not prove different content, so the bytes themselves decide:
    // if they are equal, the caller's earlier reads still hold and the write may go on.
    const std::vector<uint8_t> before = m_memory;
    Reload(now);
    if (m_memory == before)
        return;
    ReleaseFileLock();
    throw CacheFileError{"changed by another program while the lock was upgraded: " + Path()};
}

int CLockedWriteThroughCacheFile::ReleaseFileLock()
{
    if (m_lockState == Unlocked)
        return 0;
    if (IsOpen()) {
        try {
            // Writing, flushing and stamping all come before the unlock, so that the next process
            // to get the lock finds finished data and the stamp covers no foreign write.
            if (m_lockState == Exclusive && m_dirtyLength > 0) {
                WriteDisk(m_dirtyStart, m_memory.data() + m_dirtyStart, m_dirtyLength);
                // The base class flush is named outright: this class's own Flush ends the access
                // and could lead back into this function.
                CacheFile::Flush();
                m_dirtyStart = m_dirtyLength = 0;
                // Our own write must not look like someone else's.
                if (!ReadStamp(&m_stamp))
                    m_stamp = Stamp{};
                m_stampTakenAt = WallClockNs();
            }
        } catch (...) {
            // What did not reach the disk is not kept: the next access reloads.
            m_stamp = Stamp{};
            m_dirtyStart = m_dirtyLength = 0;
            SetRangeLock(F_UNLCK);
            m_lockState = Unlocked;
            throw;
        }
        if (!SetRangeLock(F_UNLCK)) {
            m_lockState = Unlocked;
            FailLock();
        }
    }
    m_lockState = Unlocked;
    return 1;
}

// ---- the factory --------------------------------------------------------------------------

CacheFile* CLockedWriteThroughCacheFileFactory::CreateFileObject() { return new CLockedWriteThroughCacheFile; }

bool CLockedWriteThroughCacheFileFactory::WasChangedByOthers(CacheFile* file)
{
    // True after any load from disk since the last MarkRead, including the first one after Open,
    // not only when another program wrote.
    return file && Locked(file)->IsContentValid();
}

void CLockedWriteThroughCacheFileFactory::MarkRead(CacheFile* file)
{
    if (file)
        Locked(file)->InvalidateContent();
}

void CLockedWriteThroughCacheFileFactory::Lock(CacheFile* file, int mode)
{
    if (file)
        Locked(file)->LockForAccess(mode == 1);
}

void CLockedWriteThroughCacheFileFactory::Unlock(CacheFile* file)
{
    if (file)
        Locked(file)->EndAccess();
}

IFileRelatedCacheObjectFileAccessFactory* GetLockedWriteThroughCacheFileFactory()
{
    static CLockedWriteThroughCacheFileFactory factory;
    return &factory;
}
