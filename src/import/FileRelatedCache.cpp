/*
 * Stores computed data for media files in one cache file per folder or disc, as linked entries
 * each holding a chain of objects. The public operations turn a media path into a cache path and
 * key, open that file, load its entry chain into m_directory, and then work on the entry named by
 * m_currentKey. A successful Open, FindFirst or FindNext must therefore come before objects are
 * read or written. Low-level code reports failure by throwing CacheFileError, which Guarded turns
 * into a false result. Space is only ever appended, so replaced and deleted blocks are counted as
 * waste until Compact rebuilds the file.
 */
#include "import/FileRelatedCache.h"

#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"

#include "platform/mmio/FileSystem.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Byte positions of the waste counter and the first entry's offset inside the 16-byte header.
constexpr int kHeaderWaste = 8, kHeaderFirst = 12;
constexpr const char* kCacheName = "ZQFileRelatedCache.ZQC2";
constexpr const char* kSettingsKey = "Software\\Orvex\\Common\\ThumbnailCache";
// A size hint for the hash table, not a limit on the number of entries.
constexpr size_t kDirectoryBuckets = 1237;
// The longest drive and folder a side-car cache file is put into.
constexpr size_t kMaxCacheFolder = 237;

[[noreturn]] void Fail(const std::string& text) { throw CacheFileError{text}; }

// Reads errno, so it has to be called before any other call can change it.
std::string ErrnoText(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// The root of the drive that holds a path: the longest declared drive root
// above it, else its mount point.
std::filesystem::path DriveRoot(const std::filesystem::path& path)
{
    std::string best;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = WithoutTrailingSeparators(GetDriveRoot(letter));
        const std::string p = path.string();
        // The character after the root must be a slash or the end of the path, so a root "/mnt/cd"
        // matches "/mnt/cd/a.jpg" but not "/mnt/cdrom/a.jpg". A root of "/" is left out because it
        // would match every path.
        if (root.size() > best.size() && root != "/" && p.rfind(root, 0) == 0 &&
            (p.size() == root.size() || p[root.size()] == '/'))
            best = root;
    }
    if (!best.empty())
        return best;
    struct stat own {};
    // The device number comes from the path itself, so a path that cannot be queried falls back to
    // its root directory.
    if (::stat(path.c_str(), &own) != 0)
        return path.root_path();
    std::filesystem::path root = path;
    // Climbs while the parent is on the same device. With a disc mounted at /media/disc,
    // "/media/disc/a/b.jpg" climbs to /media/disc and stops there, because /media has another
    // device number. The walk also ends at "/", which is its own parent.
    for (std::filesystem::path up = path.parent_path(); up != root; root = up, up = up.parent_path()) {
        struct stat parent {};
        if (::stat(up.c_str(), &parent) != 0 || parent.st_dev != own.st_dev)
            break;
    }
    return root;
}

// The volume's serial number as the drive reports it here: the file
// system's id.
DWORD VolumeSerial(const std::string& path)
{
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0)
        return 0;
    // Folds the upper 32 bits into the lower ones so both halves affect the result:
    // 0x0000000500000003 gives 3 xor 5, which is 6.
    return static_cast<DWORD>(vfs.f_fsid ^ (uint64_t(vfs.f_fsid) >> 32));
}

// Creating a file in a folder needs both write and search permission on it.
bool IsWritableFolder(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

} // namespace

HKEY OpenThumbnailCacheKey()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// ---- the file ---------------------------------------------------------------------

CacheFile::~CacheFile() { CloseDisk(); }

// Tries an existing file first and creates one only if none is there. O_EXCL makes `created` true
// only when this very call made the file, which tells OpenCacheFile to write a header.
bool CacheFile::Open(const std::string& path, bool* created)
{
    Close();
    *created = false;
    if (!OpenDisk(path, O_RDWR | O_CLOEXEC)) {
        // Any error other than a missing file, such as a link or a folder of that name, ends here
        // without creating anything.
        if (errno != ENOENT || !OpenDisk(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC))
            return false;
        *created = true;
    }
    // The lock belongs to this open descriptor, so a second opener is refused at once, even within
    // the same process. Closing the descriptor releases it.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        CloseDisk();
        return false;
    }
    return true;
}

void CacheFile::Close() { CloseDisk(); }

void CacheFile::Read(int64_t offset, void* bytes, int64_t count) { ReadDisk(offset, bytes, count); }

void CacheFile::Write(int64_t offset, const void* bytes, int64_t count) { WriteDisk(offset, bytes, count); }

int64_t CacheFile::Length() { return DiskLength(); }

void CacheFile::SetLength(int64_t length) { SetDiskLength(length); }

void CacheFile::Flush()
{
    // Guarded unlocks after failed opens too, so this can be called while no file is open.
    if (m_fd >= 0)
        ::fdatasync(m_fd);
}

bool CacheFile::OpenDisk(const std::string& path, int flags)
{
    CloseDisk();
    // Only a plain file of that name is a cache: a link could lead to any
    // file of the user, and a reset would empty it.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Must differ from ENOENT, or Open would go on to try creating the file.
        errno = EINVAL;
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void CacheFile::CloseDisk()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

// Fills the whole buffer or throws. The loop is needed because pread may deliver fewer bytes than
// asked or be interrupted by a signal; reaching the end of the file early counts as an error.
void CacheFile::ReadDisk(int64_t offset, void* bytes, int64_t count) const
{
    auto* out = static_cast<uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t got = ::pread(m_fd, out, size_t(count), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            Fail(got == 0 ? "end of file in " + m_path : ErrnoText("cannot read", m_path));
        out += got;
        offset += got;
        count -= got;
    }
}

// Continues after short or interrupted writes until all bytes are out. Writing at the end of the
// file extends it, which WriteEntry relies on to append entries.
void CacheFile::WriteDisk(int64_t offset, const void* bytes, int64_t count)
{
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t put = ::pwrite(m_fd, in, size_t(count), offset);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            Fail(ErrnoText("cannot write", m_path));
        in += put;
        offset += put;
        count -= put;
    }
}

int64_t CacheFile::DiskLength() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        Fail(ErrnoText("cannot measure", m_path));
    return st.st_size;
}

void CacheFile::SetDiskLength(int64_t length)
{
    // Offsets and distances in the file are signed 32-bit numbers, so the file may not grow beyond
    // INT32_MAX bytes.
    if (length > INT32_MAX || ::ftruncate(m_fd, length) != 0)
        Fail(ErrnoText("cannot set the length of", m_path));
}

void CFileRelatedCacheObject_SimpleFileAccess::Unlock(CacheFile* file)
{
    // Guarded calls this after each operation, so changes are pushed to the disk once per
    // operation and not once per write.
    if (file)
        file->Flush();
}

IFileRelatedCacheObjectFileAccessFactory* GetDefaultCacheFileAccess()
{
    // One instance serves all caches that were given no factory of their own; it holds no state,
    // so sharing it has no effect between them.
    static CFileRelatedCacheObject_SimpleFileAccess access;
    return &access;
}

// ---- settings ----------------------------------------------------------------------

std::string GetCDCacheFolder()
{
    HKEY key = OpenThumbnailCacheKey();
    if (!key)
        return std::string();
    DWORD enabled = 1, type = 0, size = sizeof enabled;
    if (RegQueryValueEx(key, "CD-Cache-enabled", nullptr, &type, reinterpret_cast<BYTE*>(&enabled), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        // A missing value or one of another type counts as enabled and is written back as 1.
        enabled = 1;
        RegSetValueEx(key, "CD-Cache-enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enabled), sizeof enabled);
    }
    char folder[MAX_PATH] = {};
    // Leaves the last byte of the zeroed buffer untouched, so a stored string without a terminator
    // still ends in zero.
    size = sizeof folder - 1;
    if (enabled &&
        (RegQueryValueEx(key, "CD-Cache", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) != ERROR_SUCCESS ||
         type != REG_SZ || !folder[0])) {
        // Below the user's own application data, never a folder all users share.
        char base[MAX_PATH] = {};
        std::string made;
        if (SHGetSpecialFolderPath(nullptr, base, CSIDL_APPDATA, TRUE) && base[0])
            made = WithTrailingSlash(base) + "Orvex/Common/CD-Cache/";
        else
            made = WithTrailingSlash(std::filesystem::temp_directory_path().string()) + "Orvex/Common/CD-Cache/";
        std::error_code ec;
        std::filesystem::create_directories(made, ec);
        // The failed query may have left something in the buffer; clearing it makes the result
        // empty if the folder cannot be made.
        folder[0] = 0;
        // Checks for the folder itself because create_directories also returns false when the
        // folder already existed.
        if (std::filesystem::is_directory(made, ec)) {
            std::snprintf(folder, sizeof folder, "%s", made.c_str());
            RegSetValueEx(key, "CD-Cache", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), DWORD(made.size() + 1));
        }
    }
    RegCloseKey(key);
    return enabled ? std::string(folder) : std::string();
}

// ---- the cache object -----------------------------------------------------------------

CFileRelatedCacheObject::CFileRelatedCacheObject(IFileRelatedCacheObjectFileAccessFactory* access)
    : m_access(access ? access : GetDefaultCacheFileAccess())
{
}

CFileRelatedCacheObject::~CFileRelatedCacheObject()
{
    // The file is closed before the factory that made it deletes it, so the factory must outlive
    // this object.
    CloseCacheFile();
    if (m_file)
        m_access->DeleteFileObject(m_file);
}

// Runs one operation and turns a CacheFileError into a logged false. Unlock follows in both cases,
// and an error from it is dropped so that it doesn't change the operation's result.
template <class Operation>
bool CFileRelatedCacheObject::Guarded(Operation operation)
{
    bool ok = false;
    try {
        ok = operation();
    } catch (const CacheFileError& e) {
        TracePrintf("ERR CFileRelatedCacheObject: %s\n", e.text.c_str());
    }
    if (m_file) {
        try {
            m_access->Unlock(m_file);
        } catch (const CacheFileError&) {
        }
    }
    return ok;
}

CacheFile* CFileRelatedCacheObject::GetCacheFile()
{
    if (!m_file)
        m_file = m_access->CreateFileObject();
    return m_file;
}

bool CFileRelatedCacheObject::IsOpen() { return m_file && m_access->IsFileOpen(m_file); }

// With this answer GetCacheFilePath returns 0 for a path on a CD drive, so Open fails for it.
bool CFileRelatedCacheObject::GetCDCachePath(std::string*, const char*) { return false; }

bool CFileRelatedCacheObjectForCDMedia::GetCDCachePath(std::string* path, const char* name)
{
    const std::string folder = GetCDCacheFolder();
    if (folder.empty())
        return false;
    *path = WithTrailingSlash(folder) + name + ".ZQC2";
    return true;
}

// Both outputs are cleared first and stay empty whenever the result is 0. For a writable folder,
// "/photos/a.jpg" gives the cache file in /photos/, the key "a.jpg" and the result 5.
int32_t CFileRelatedCacheObject::GetCacheFilePath(const char* mediaPath, const DWORD* discSerial,
                                                  std::string* cachePath, std::string* key)
{
    cachePath->clear();
    key->clear();
    if (!mediaPath || !*mediaPath)
        return 0;
    const std::filesystem::path media = std::filesystem::absolute(ToNativePath(mediaPath));
    const std::string folder = WithTrailingSlash(media.parent_path().string());
    if (GetDriveType(media.c_str()) == DRIVE_CDROM) {
        const std::filesystem::path root = DriveRoot(media);
        // A serial passed by the caller takes precedence over the one read from the mounted
        // volume.
        const DWORD serial = discSerial ? *discSerial : VolumeSerial(root.string());
        char name[32];
        std::snprintf(name, sizeof name, "CD-%u", serial);
        if (!GetCDCachePath(cachePath, name))
            return 0;
        *key = "/" + media.lexically_relative(root).generic_string();
    } else {
        // A folder the user cannot write gets no cache file.
        if (folder.size() > kMaxCacheFolder || !IsWritableFolder(folder))
            return 0;
        *cachePath = folder + kCacheName;
        *key = media.filename().string();
    }
    // The key must fit its field with its terminating zero.
    if (key->empty() || key->size() >= size_t(CACHE_KEY_FIELD)) {
        // The longest key is 259 bytes. Cutting a longer one could make two files share an entry,
        // so it is not cached at all.
        cachePath->clear();
        key->clear();
    }
    return int32_t(key->size());
}

// ---- opening, resetting, the directory ---------------------------------------------------

void CFileRelatedCacheObject::CloseCacheFile()
{
    // Everything here describes the file being closed. Clearing the enumeration also ends a
    // running FindNext sequence.
    m_directory.clear();
    m_lastKey.clear();
    m_currentKey.clear();
    m_cachePath.clear();
    m_keyWasNew = false;
    m_enumeration.clear();
    if (m_file)
        m_file->Close();
}

void CFileRelatedCacheObject::OpenCacheFile(const std::string& path)
{
    // Reusing the open file keeps its loaded directory and any enumeration in progress, so entries
    // of the same folder can be opened between FindNext calls.
    if (IsOpen() && m_cachePath == path)
        return;
    CloseCacheFile();
    CacheFile* file = GetCacheFile();
    bool created = false;
    if (!file || !file->Open(path, &created))
        Fail(ErrnoText("cannot open", path));
    try {
        // A new file has no bytes yet, so it needs its header before LoadDirectory can read it.
        if (created)
            ResetFile();
        try {
            LoadDirectory();
        } catch (const CacheFileError& e) {
            TracePrintf("ERR CFileRelatedCacheObject: %s\n", e.text.c_str());
            ResetFile(); // an unreadable cache starts empty
        }
    } catch (...) {
        // Reached when even the reset fails. The file is closed so that IsOpen does not report a
        // cache without a usable header.
        file->Close();
        throw;
    }
    // Set last, so a failed open is never mistaken for this path being open already.
    m_cachePath = path;
}

void CFileRelatedCacheObject::ResetFile()
{
    // The offsets held in the directory point at blocks that are about to be cut off.
    m_directory.clear();
    m_lastKey.clear();
    uint8_t header[CACHE_HEADER_SIZE];
    PutU32(header, 0, CACHE_HEADER_SIZE);
    PutU32(header, 4, 1);
    PutU32(header, kHeaderWaste, 0);
    PutI32(header, kHeaderFirst, -1);
    // Writing first and setting the length afterwards leaves exactly 16 bytes, whether the file
    // was empty or longer before.
    m_file->Write(0, header, sizeof header);
    m_file->SetLength(CACHE_HEADER_SIZE);
}

int32_t CFileRelatedCacheObject::HeaderField(int at)
{
    uint8_t field[4];
    m_file->Read(at, field, 4);
    return GetI32(field, 0);
}

void CFileRelatedCacheObject::SetHeaderField(int at, int32_t value)
{
    uint8_t field[4];
    PutI32(field, 0, value);
    m_file->Write(at, field, 4);
}

void CFileRelatedCacheObject::ReadRecord(int64_t offset, uint8_t* bytes, int32_t size, const char* what)
{
    // Offsets are computed from distances stored in the file and may be negative or far too large.
    // The sum is done in 64 bits, so it cannot wrap around.
    if (offset < CACHE_HEADER_SIZE || offset + size > m_file->Length())
        Fail(std::string(what) + " outside " + m_file->Path());
    m_file->Read(offset, bytes, size);
}

// The file has only forward links; `previous` is filled in by LoadDirectory as it walks the chain.
CFileRelatedCacheObject::ChainInfo CFileRelatedCacheObject::ReadEntry(int64_t offset)
{
    uint8_t bytes[CACHE_ENTRY_SIZE];
    ReadRecord(offset, bytes, CACHE_ENTRY_SIZE, "entry");
    ChainInfo entry;
    entry.offset = offset;
    entry.next = GetI32(bytes, 0);
    entry.first = GetI32(bytes, 4);
    entry.key = GetText(bytes, 8, CACHE_KEY_FIELD);
    return entry;
}

void CFileRelatedCacheObject::LoadDirectory()
{
    m_access->Lock(m_file, 0);
    // The loaded directory is reused until the factory reports a change by others. An empty
    // directory is read again each time, which costs little more than the header.
    if (!m_access->WasChangedByOthers(m_file) && !m_directory.empty())
        return;
    uint8_t header[CACHE_HEADER_SIZE];
    m_file->Read(0, header, sizeof header);
    if (GetU32(header, 0) != CACHE_HEADER_SIZE || GetU32(header, 4) != 1)
        Fail("no cache header in " + m_file->Path());
    m_access->MarkRead(m_file);
    m_directory.clear();
    m_directory.reserve(kDirectoryBuckets);
    m_lastKey.clear();
    std::set<int64_t> visited;
    int64_t previous = -1;
    for (int64_t offset = GetI32(header, kHeaderFirst); offset != -1;) {
        // A damaged link could lead back to an earlier entry, and the walk would then never end.
        if (!visited.insert(offset).second)
            Fail("circular entry chain in " + m_file->Path());
        ChainInfo entry = ReadEntry(offset);
        entry.previous = previous;
        m_lastKey = entry.key;
        const int32_t next = entry.next;
        m_directory[entry.key] = std::move(entry);
        previous = offset;
        // Distances count from the end of an entry: an entry at 16 with distance 112 is followed
        // by one at 16 + 268 + 112 = 396.
        offset = next == -1 ? -1 : offset + CACHE_ENTRY_SIZE + next;
    }
}

// Writes an entry to the file and to the directory. An entry with offset -1 is new: it is placed
// at the end of the file and linked behind the last entry, or from the header if it is the first.
// The directory receives a copy, so a caller that goes on changing the entry must look it up
// again.
void CFileRelatedCacheObject::WriteEntry(ChainInfo& entry)
{
    if (entry.offset == -1) {
        entry.offset = m_file->Length();
        auto last = m_directory.find(m_lastKey);
        if (!m_lastKey.empty() && last != m_directory.end()) {
            last->second.next = int32_t(entry.offset - last->second.offset - CACHE_ENTRY_SIZE);
            // Recurses one level only, because the last entry already has its offset.
            WriteEntry(last->second);
            entry.previous = last->second.offset;
        } else {
            SetHeaderField(kHeaderFirst, int32_t(entry.offset));
        }
        m_lastKey = entry.key;
    }
    uint8_t bytes[CACHE_ENTRY_SIZE] = {};
    PutI32(bytes, 0, entry.next);
    PutI32(bytes, 4, entry.first);
    PutText(bytes, 8, CACHE_KEY_FIELD, entry.key.c_str());
    m_file->Write(entry.offset, bytes, sizeof bytes);
    m_directory[entry.key] = entry;
}

// ---- objects --------------------------------------------------------------------------------

CFileRelatedCacheObject::ObjInfo CFileRelatedCacheObject::ReadObjectHeader(int64_t offset)
{
    uint8_t bytes[CACHE_OBJECT_HEADER_SIZE];
    ReadRecord(offset, bytes, CACHE_OBJECT_HEADER_SIZE, "object");
    ObjInfo object;
    object.offset = offset;
    object.next = GetI32(bytes, 0);
    object.id = GetU32(bytes, 4);
    object.size = GetI32(bytes, 8);
    // Once this check has passed, callers can allocate and read `size` bytes without testing it
    // again.
    if (object.size < 0 || offset + CACHE_OBJECT_HEADER_SIZE + object.size > m_file->Length())
        Fail("object data outside " + m_file->Path());
    return object;
}

void CFileRelatedCacheObject::WriteObjectHeader(const ObjInfo& object)
{
    uint8_t bytes[CACHE_OBJECT_HEADER_SIZE];
    PutI32(bytes, 0, object.next);
    PutU32(bytes, 4, object.id);
    PutI32(bytes, 8, object.size);
    m_file->Write(object.offset, bytes, sizeof bytes);
}

// Returns the entry's objects in chain order with their `previous` offsets filled in. With
// `upToId` the walk stops at the first object of that id, which is then the last element; without
// a match the whole chain is returned.
std::vector<CFileRelatedCacheObject::ObjInfo> CFileRelatedCacheObject::ListObjects(const ChainInfo& entry,
                                                                                   const DWORD* upToId)
{
    std::vector<ObjInfo> objects;
    if (entry.first == -1)
        return objects;
    std::set<int64_t> visited;
    int64_t previous = -1;
    for (int64_t offset = entry.offset + CACHE_ENTRY_SIZE + entry.first;;) {
        if (!visited.insert(offset).second)
            Fail("circular object chain in " + m_file->Path());
        ObjInfo object = ReadObjectHeader(offset);
        object.previous = previous;
        objects.push_back(object);
        if ((upToId && object.id == *upToId) || object.next == -1)
            break;
        previous = offset;
        offset = offset + CACHE_OBJECT_HEADER_SIZE + object.next;
    }
    return objects;
}

bool CFileRelatedCacheObject::FindObject(const ChainInfo& entry, DWORD id, ObjInfo* object)
{
    const std::vector<ObjInfo> objects = ListObjects(entry, &id);
    // The list ends at the wanted object or at the end of the chain, so looking at its last
    // element is enough.
    if (objects.empty() || objects.back().id != id)
        return false;
    *object = objects.back();
    return true;
}

void CFileRelatedCacheObject::AddWaste(int64_t bytes)
{
    // The sum is made in 64 bits and capped, so the counter stays at INT32_MAX instead of turning
    // negative.
    SetHeaderField(kHeaderWaste, int32_t(std::min<int64_t>(INT32_MAX, HeaderField(kHeaderWaste) + bytes)));
}

// Gives an object room for `newSize` bytes and links it into its entry's chain. A smaller size
// keeps the block in place, a new object is appended at the end of the chain, and a growing one
// moves to the end of the file but keeps its place in the chain. On return `object` holds the new
// offset, which callers need for writing the data.
void CFileRelatedCacheObject::AllocateObject(ChainInfo& entry, int32_t newSize, ObjInfo& object)
{
    if (object.offset != -1 && newSize <= object.size) {
        object.size = newSize;
        WriteObjectHeader(object);
        return;
    }
    const std::vector<ObjInfo> objects = ListObjects(entry, nullptr);
    const int64_t end = m_file->Length();
    if (end + CACHE_OBJECT_HEADER_SIZE + int64_t(newSize) > INT32_MAX)
        Fail("cache file full: " + m_file->Path());
    int64_t previous = objects.empty() ? -1 : objects.back().offset;
    if (object.offset == -1) {
        object.next = -1;
        // Extending the file fills the new space with zeros, so parts of an object not yet written
        // read as zero.
        m_file->SetLength(end + CACHE_OBJECT_HEADER_SIZE + newSize);
    } else {
        std::vector<uint8_t> old(size_t(object.size));
        m_file->Read(object.offset + CACHE_OBJECT_HEADER_SIZE, old.data(), object.size);
        AddWaste(int64_t(object.size) + 4);
        // The link is relative to the object's own place, so the next object's absolute offset
        // must be worked out before the move.
        const int64_t nextAt = object.next == -1 ? -1 : object.offset + CACHE_OBJECT_HEADER_SIZE + int64_t(object.next);
        previous = object.previous;
        m_file->SetLength(end + CACHE_OBJECT_HEADER_SIZE + newSize);
        m_file->Write(end + CACHE_OBJECT_HEADER_SIZE, old.data(), int64_t(old.size()));
        // Distances may be negative. An object moved from 284 to 808 whose successor stays at 396
        // gets 396 - 808 - 12 = -424.
        object.next = nextAt == -1 ? -1 : int32_t(nextAt - end - CACHE_OBJECT_HEADER_SIZE);
    }
    object.offset = end;
    object.previous = previous;
    if (previous == -1) {
        // The head of the chain is linked from the entry, not from another object. For an entry at
        // 16 with its first object right behind it at 284, the distance is 0.
        entry.first = int32_t(end - entry.offset - CACHE_ENTRY_SIZE);
        WriteEntry(entry);
    } else {
        ObjInfo before = ReadObjectHeader(previous);
        before.next = int32_t(end - previous - CACHE_OBJECT_HEADER_SIZE);
        WriteObjectHeader(before);
    }
    object.size = newSize;
    WriteObjectHeader(object);
}

// ---- entries, compaction ---------------------------------------------------------------------

void CFileRelatedCacheObject::DeleteEntry(const std::string& key)
{
    auto it = m_directory.find(key);
    if (it == m_directory.end())
        return;
    // A copy, because the links are still needed while neighbouring entries are being changed.
    const ChainInfo entry = it->second;
    // Counts the entry and its objects with their headers: one object of 100 bytes makes 268 + 12
    // + 100 = 380.
    int64_t waste = CACHE_ENTRY_SIZE;
    for (const ObjInfo& o : ListObjects(entry, nullptr))
        waste += int64_t(o.size) + CACHE_OBJECT_HEADER_SIZE;
    AddWaste(waste);
    const int64_t nextAt = entry.next == -1 ? -1 : entry.offset + CACHE_ENTRY_SIZE + int64_t(entry.next);
    std::string previousKey;
    if (entry.previous != -1) {
        // The directory is keyed by name and `previous` is an offset, so the neighbour's key has
        // to be read from the file first.
        previousKey = ReadEntry(entry.previous).key;
        auto before = m_directory.find(previousKey);
        if (before == m_directory.end())
            Fail("linked entry missing from the directory of " + m_file->Path());
        before->second.next = nextAt == -1 ? -1 : int32_t(nextAt - entry.previous - CACHE_ENTRY_SIZE);
        WriteEntry(before->second);
    } else {
        // For the only entry this writes -1, which marks an empty chain.
        SetHeaderField(kHeaderFirst, int32_t(nextAt));
    }
    if (nextAt != -1) {
        auto after = m_directory.find(ReadEntry(nextAt).key);
        if (after == m_directory.end())
            Fail("linked entry missing from the directory of " + m_file->Path());
        // Backward links exist only in memory, so nothing has to be written for this one.
        after->second.previous = entry.previous;
    }
    // The next new entry is linked behind m_lastKey. If no entry is left it becomes empty, and
    // WriteEntry then links from the header.
    if (m_lastKey == key)
        m_lastKey = previousKey;
    m_directory.erase(key);
}

// Rebuilds the file from objects held in memory, with each entry followed directly by its objects.
// Entries without objects are not carried over. With `checkExistence`, entries whose media file is
// gone are left out, and nothing is rewritten if there are none. Everything that points into
// m_directory is invalid afterwards.
void CFileRelatedCacheObject::Compact(bool checkExistence, const std::string& folder)
{
    m_access->Lock(m_file, 1);
    LoadDirectory();
    struct Kept {
        std::string key;
        ObjInfo object;
        std::vector<uint8_t> data;
    };
    std::vector<const ChainInfo*> entries;
    for (const auto& [key, entry] : m_directory)
        entries.push_back(&entry);
    // Restores file order, since the hash table returns its entries in no particular order.
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->offset < b->offset; });
    std::vector<Kept> kept;
    bool leftOut = false;
    for (const ChainInfo* entry : entries) {
        // A key the file system cannot even look up (a name too long, say)
        // names no media file either: its entry goes like a deleted file's.
        std::error_code ec;
        if (checkExistence && !std::filesystem::exists(ToNativePath((folder + entry->key).c_str()), ec)) {
            leftOut = true;
            continue;
        }
        for (const ObjInfo& o : ListObjects(*entry, nullptr))
            kept.push_back({entry->key, o, {}});
    }
    if (checkExistence && !leftOut)
        return;
    // All data must be in memory before ResetFile cuts the file down to its header.
    for (Kept& k : kept) {
        k.data.resize(size_t(k.object.size));
        try {
            m_file->Read(k.object.offset + CACHE_OBJECT_HEADER_SIZE, k.data.data(), k.object.size);
        } catch (const CacheFileError&) {
            // One unreadable object is given up without losing the others.
            k.key.clear(); // dropped
        }
    }
    ResetFile();
    for (const Kept& k : kept) {
        if (k.key.empty())
            continue;
        auto it = m_directory.find(k.key);
        if (it == m_directory.end()) {
            ChainInfo entry;
            entry.key = k.key;
            WriteEntry(entry);
            // WriteEntry stored a copy; AllocateObject must change the one in the directory.
            it = m_directory.find(k.key);
        }
        // Starts with offset -1 and no links, so AllocateObject treats it as new and appends it.
        ObjInfo object;
        object.id = k.object.id;
        AllocateObject(it->second, k.object.size, object);
        m_file->Write(object.offset + CACHE_OBJECT_HEADER_SIZE, k.data.data(), int64_t(k.data.size()));
    }
}

void CFileRelatedCacheObject::CompactIfNeeded()
{
    // With a file of 1000 bytes, 250 wasted bytes are still accepted (1000 < 1000 is false) and
    // 251 start a rebuild.
    if (m_file->Length() < 4 * int64_t(HeaderField(kHeaderWaste)))
        Compact(false, std::string());
}

// ---- the public operations -------------------------------------------------------------------

bool CFileRelatedCacheObject::Open(const char* mediaPath, const DWORD* discSerial)
{
    return Guarded([&] {
        std::string path, key;
        if (GetCacheFilePath(mediaPath, discSerial, &path, &key) == 0 || path.empty())
            return false;
        OpenCacheFile(path);
        LoadDirectory();
        // Set after OpenCacheFile, which clears the current key when it switches files.
        m_currentKey = key;
        m_keyWasNew = m_directory.find(key) == m_directory.end();
        return true;
    });
}

// Open makes the path's key the current one, which is then deleted. A key without an entry changes
// nothing and still gives true.
bool CFileRelatedCacheObject::RemoveEntry(const char* mediaPath, const DWORD* discSerial)
{
    if (!Open(mediaPath, discSerial))
        return false;
    return Guarded([&] {
        m_access->Lock(m_file, 1);
        LoadDirectory();
        DeleteEntry(m_currentKey);
        CompactIfNeeded();
        return true;
    });
}

bool CFileRelatedCacheObject::OpenFolder(const char* folder, const DWORD* discSerial)
{
    if (!folder || !*folder)
        return false;
    // Any name in the folder leads to the folder's cache file.
    return Open((WithTrailingSlash(ForwardSlashes(folder)) + "x").c_str(), discSerial);
}

bool CFileRelatedCacheObject::CleanUpFolder(const char* folder)
{
    if (!OpenFolder(folder, nullptr))
        return false;
    return Guarded([&] {
        Compact(true, WithTrailingSlash(ForwardSlashes(folder)));
        return true;
    });
}

bool CFileRelatedCacheObject::FindFirst(const char* folder, const DWORD* discSerial, std::string* key)
{
    if (!OpenFolder(folder, discSerial))
        return false;
    m_enumeration.clear();
    // Copies the keys, so entries can be removed or the file rebuilt while the caller steps
    // through them.
    for (const auto& [k, entry] : m_directory)
        m_enumeration.push_back(k);
    m_cursor = 0;
    return FindNext(key);
}

bool CFileRelatedCacheObject::FindNext(std::string* key)
{
    if (!IsOpen() || m_cursor >= m_enumeration.size())
        return false;
    // Makes the found entry current, so ReadObject and GetObjectSize can be used on it directly.
    m_currentKey = m_enumeration[m_cursor++];
    m_keyWasNew = false;
    if (key)
        *key = m_currentKey;
    return true;
}

// Writes part of an object, creating the entry and the object if they are missing. `objectSize` is
// the full size the object shall have, and a different existing size is changed to it. A length of
// 0 only creates or resizes.
bool CFileRelatedCacheObject::WriteObject(DWORD id, const void* data, int32_t length, int32_t offset,
                                          int32_t objectSize)
{
    if (!IsOpen() || m_currentKey.empty() || objectSize < 0 || offset < 0 || length < 0 || (length && !data))
        return false;
    return Guarded([&] {
        m_access->Lock(m_file, 1);
        LoadDirectory();
        auto it = m_directory.find(m_currentKey);
        if (it == m_directory.end()) {
            ChainInfo entry;
            entry.key = m_currentKey;
            WriteEntry(entry);
            it = m_directory.find(m_currentKey);
        }
        ObjInfo object;
        object.id = id;
        if (!FindObject(it->second, id, &object))
            object.offset = -1;
        if (object.offset == -1 || object.size != objectSize)
            AllocateObject(it->second, objectSize, object);
        if (offset < objectSize) {
            // Bytes beyond the object's end are dropped: with objectSize 100, offset 90 and length
            // 20, only 10 are written.
            const int32_t count = std::min(length, objectSize - offset);
            m_file->Write(object.offset + CACHE_OBJECT_HEADER_SIZE + offset, data, count);
        }
        // Must stay last, because a rebuild invalidates `it` and the object's offset.
        CompactIfNeeded();
        return true;
    });
}

// Success means the object exists, not that the buffer was filled. Reading 20 bytes at offset 90
// of a 100-byte object copies 10 and leaves the rest of the buffer unchanged; GetObjectSize tells
// how much there is.
bool CFileRelatedCacheObject::ReadObject(DWORD id, void* buffer, int32_t length, int32_t offset)
{
    if (!IsOpen() || offset < 0 || length < 0 || (length && !buffer))
        return false;
    return Guarded([&] {
        LoadDirectory();
        auto it = m_directory.find(m_currentKey);
        ObjInfo object;
        if (it == m_directory.end() || !FindObject(it->second, id, &object))
            return false;
        if (offset < object.size)
            m_file->Read(object.offset + CACHE_OBJECT_HEADER_SIZE + offset, buffer,
                         std::min(length, object.size - offset));
        return true;
    });
}

// The result 0 stands for an empty object as well as for a missing one, a closed cache or a read
// error.
int32_t CFileRelatedCacheObject::GetObjectSize(DWORD id)
{
    int32_t size = 0;
    if (!IsOpen())
        return 0;
    Guarded([&] {
        LoadDirectory();
        auto it = m_directory.find(m_currentKey);
        ObjInfo object;
        if (it != m_directory.end() && FindObject(it->second, id, &object))
            size = object.size;
        return true;
    });
    return size;
}
