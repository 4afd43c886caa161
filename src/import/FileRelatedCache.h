// The side-car cache of data derived from media files (thumbnails and other
// computed results). One cache file serves a folder ("ZQFileRelatedCache.ZQC2"
// beside the media); media on CD-ROM drives are cached per disc in the CD
// cache folder ("CD-<serial>.ZQC2"). Each media file has an entry keyed by
// its name, and each entry any number of objects: a 32-bit id chosen by the
// user of the cache and a block of bytes.
//
// File format (32-bit little-endian numbers, offsets from the file start):
//   header (16 bytes): header size 16, version 1, wasted bytes, first entry (-1: none)
//   entry (268 bytes): next entry's distance from the entry's end (-1: last),
//                      first object's distance from the entry's end (-1: none),
//                      the key, zero-terminated in 260 bytes
//   object: next object's distance from the object's header end (-1: last),
//           id, data size, then the data
// Growing an object moves it to the end of the file and deleting an entry
// only relinks; the file is rewritten once the waste passes a quarter of it.
//
// Reading never trusts the file: every chain is walked inside the file's
// length with a visited set, and every size is checked against the file
// before anything is read or allocated.
#pragma once

#include "platform/registry/Registry.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

constexpr int32_t CACHE_HEADER_SIZE = 16;
constexpr int32_t CACHE_ENTRY_SIZE = 268;
constexpr int32_t CACHE_OBJECT_HEADER_SIZE = 12;
constexpr int32_t CACHE_KEY_FIELD = 260;

// One open cache file. Reads and writes at absolute offsets; a failure
// throws CacheFileError.
class CacheFile {
public:
    CacheFile() = default;
    virtual ~CacheFile();
    CacheFile(const CacheFile&) = delete;
    CacheFile& operator=(const CacheFile&) = delete;

    // Opens for reading and writing, not shared with another opener (an
    // exclusive lock); `created` tells whether the file was made new.
    virtual bool Open(const std::string& path, bool* created);
    virtual void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

    virtual void Read(int64_t offset, void* bytes, int64_t count);
    virtual void Write(int64_t offset, const void* bytes, int64_t count);
    virtual int64_t Length();
    virtual void SetLength(int64_t length);
    virtual void Flush();

protected:
    // The disk file itself, under whatever the subclass keeps in memory.
    bool OpenDisk(const std::string& path, int flags);
    void CloseDisk();
    void ReadDisk(int64_t offset, void* bytes, int64_t count) const;
    void WriteDisk(int64_t offset, const void* bytes, int64_t count);
    int64_t DiskLength() const;
    void SetDiskLength(int64_t length);
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    std::string m_path;
};

struct CacheFileError {
    std::string text;
};

// How the cache's file is opened and guarded: the default is a plain file;
// the thumbnail cache puts a locked, write-through file under it.
class IFileRelatedCacheObjectFileAccessFactory {
public:
    virtual ~IFileRelatedCacheObjectFileAccessFactory() = default;
    virtual CacheFile* CreateFileObject() = 0;
    virtual bool IsFileOpen(CacheFile* file) = 0;
    virtual void DeleteFileObject(CacheFile* file) = 0;
    // Whether someone else changed the file since it was last read.
    virtual bool WasChangedByOthers(CacheFile* file) = 0;
    virtual void MarkRead(CacheFile* file) = 0;
    // mode 0 reading, 1 writing; Unlock ends the operation.
    virtual void Lock(CacheFile* file, int mode) = 0;
    virtual void Unlock(CacheFile* file) = 0;
};

// The plain file access: open means a valid handle, never changed by others,
// locks do nothing and unlocking flushes the file.
class CFileRelatedCacheObject_SimpleFileAccess : public IFileRelatedCacheObjectFileAccessFactory {
public:
    CacheFile* CreateFileObject() override { return new CacheFile; }
    bool IsFileOpen(CacheFile* file) override { return file && file->IsOpen(); }
    void DeleteFileObject(CacheFile* file) override { delete file; }
    bool WasChangedByOthers(CacheFile*) override { return false; }
    void MarkRead(CacheFile*) override {}
    void Lock(CacheFile*, int) override {}
    void Unlock(CacheFile* file) override;
};
IFileRelatedCacheObjectFileAccessFactory* GetDefaultCacheFileAccess();

class IFileRelatedCacheObjectControl {
public:
    virtual ~IFileRelatedCacheObjectControl() = default;
    virtual bool Open(const char* mediaPath, const DWORD* discSerial) = 0;
    virtual bool IsOpen() = 0;
    virtual bool RemoveEntry(const char* mediaPath, const DWORD* discSerial) = 0;
    virtual bool CleanUpFolder(const char* folder) = 0;
    virtual bool FindFirst(const char* folder, const DWORD* discSerial, std::string* key) = 0;
    virtual bool FindNext(std::string* key) = 0;
};

class IFileRelatedCacheObjectData {
public:
    virtual ~IFileRelatedCacheObjectData() = default;
    virtual std::string GetCachePath() = 0;
    virtual bool IsOpen() = 0;
    virtual bool WriteObject(DWORD id, const void* data, int32_t length, int32_t offset, int32_t objectSize) = 0;
    virtual bool ReadObject(DWORD id, void* buffer, int32_t length, int32_t offset) = 0;
    virtual int32_t GetObjectSize(DWORD id) = 0;
};

class IFileRelatedCacheObject : public IFileRelatedCacheObjectControl, public IFileRelatedCacheObjectData {
public:
    bool IsOpen() override = 0;
};

class CFileRelatedCacheObject : public IFileRelatedCacheObject {
public:
    explicit CFileRelatedCacheObject(IFileRelatedCacheObjectFileAccessFactory* access = nullptr);
    ~CFileRelatedCacheObject() override;
    CFileRelatedCacheObject(const CFileRelatedCacheObject&) = delete;
    CFileRelatedCacheObject& operator=(const CFileRelatedCacheObject&) = delete;

    bool Open(const char* mediaPath, const DWORD* discSerial) override;
    bool IsOpen() override;
    bool RemoveEntry(const char* mediaPath, const DWORD* discSerial) override;
    bool CleanUpFolder(const char* folder) override;
    bool FindFirst(const char* folder, const DWORD* discSerial, std::string* key) override;
    bool FindNext(std::string* key) override;

    // The file object under the cache (made on first use); callers bracket
    // a sequence of operations on it.
    CacheFile* GetCacheFile();

    std::string GetCachePath() override { return m_cachePath; }
    bool WriteObject(DWORD id, const void* data, int32_t length, int32_t offset, int32_t objectSize) override;
    bool ReadObject(DWORD id, void* buffer, int32_t length, int32_t offset) override;
    int32_t GetObjectSize(DWORD id) override;

    // The CD cache file of `name`; the base class caches nothing for CDs.
    virtual bool GetCDCachePath(std::string* path, const char* name);
    // The cache file and key of a media path; the key's length (0: not cached).
    int32_t GetCacheFilePath(const char* mediaPath, const DWORD* discSerial, std::string* cachePath, std::string* key);

private:
    struct ChainInfo {
        int64_t offset = -1, previous = -1;
        int32_t next = -1, first = -1;
        std::string key;
    };
    struct ObjInfo {
        int64_t offset = -1, previous = -1;
        int32_t next = -1;
        DWORD id = 0;
        int32_t size = 0;
    };

    template <class Operation>
    bool Guarded(Operation operation);
    void OpenCacheFile(const std::string& path);
    void CloseCacheFile();
    void ResetFile();
    void LoadDirectory();
    // A record inside the file behind the header, else CacheFileError.
    void ReadRecord(int64_t offset, uint8_t* bytes, int32_t size, const char* what);
    ChainInfo ReadEntry(int64_t offset);
    void WriteEntry(ChainInfo& entry);
    ObjInfo ReadObjectHeader(int64_t offset);
    void WriteObjectHeader(const ObjInfo& object);
    std::vector<ObjInfo> ListObjects(const ChainInfo& entry, const DWORD* upToId);
    bool FindObject(const ChainInfo& entry, DWORD id, ObjInfo* object);
    void AllocateObject(ChainInfo& entry, int32_t newSize, ObjInfo& object);
    void DeleteEntry(const std::string& key);
    void Compact(bool checkExistence, const std::string& folder);
    void CompactIfNeeded();
    void AddWaste(int64_t bytes);
    int32_t HeaderField(int at);
    void SetHeaderField(int at, int32_t value);
    bool OpenFolder(const char* folder, const DWORD* discSerial);

    IFileRelatedCacheObjectFileAccessFactory* m_access;
    CacheFile* m_file = nullptr;
    std::unordered_map<std::string, ChainInfo> m_directory;
    std::string m_lastKey, m_currentKey, m_cachePath;
    bool m_keyWasNew = false;
    std::vector<std::string> m_enumeration;
    size_t m_cursor = 0;
};

// The same cache with the CD cache location.
class CFileRelatedCacheObjectForCDMedia : public CFileRelatedCacheObject {
public:
    using CFileRelatedCacheObject::CFileRelatedCacheObject;
    bool GetCDCachePath(std::string* path, const char* name) override;
};

// The key of the thumbnail and CD cache settings (per user), created when
// missing; null when it cannot be. The caller closes it.
HKEY OpenThumbnailCacheKey();

// Settings of the CD cache (per user): "CD-Cache-enabled" (written as 1 when
// missing) and the folder "CD-Cache" (made below the user's application data
// and written when missing). Empty when the cache is off or has no folder.
std::string GetCDCacheFolder();
