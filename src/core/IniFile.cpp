#include "core/IniFile.h"

#include "platform/profile/Profile.h"
#include "platform/registry/CaseFold.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kMutexName = "VexilIniFileProcessing_FB79D00D-C42A-4b73-A524-B458F3AEF9BC";
constexpr const char* kNoEntry = "{16E00D9A-89AF-4a95-BD86-1DFB9D9FCA7D}_noEntry";

// A cache entry: the master of one file, found by hash and then by the
// normalised path, so two paths with the same hash never share a master.
struct TVexilIniItem {
    int32_t PathHash = 0;
    std::string PathKey;
    CZQIniFile* File = nullptr;
};

// The named mutex: one process-wide recursive mutex plus an flock on a
// lock file named after it, which other processes take too.
class IniProcessMutex {
public:
    void Lock()
    {
        m_mutex.lock();
        if (m_depth++ == 0)
            m_file = std::make_unique<tev::platform::FileLock>(tev::platform::NamedLockPath(kMutexName));
    }
    void Unlock()
    {
        if (--m_depth == 0)
            m_file.reset();
        m_mutex.unlock();
    }

private:
    std::recursive_mutex m_mutex;
    int m_depth = 0;
    std::unique_ptr<tev::platform::FileLock> m_file;
};

struct IniState {
    std::recursive_mutex cacheLock; // IniCacheLock
    std::recursive_mutex fileLock;  // IniFileLock
    IniProcessMutex mutex;          // IniFileMutex
    bool mutexExists = false;
    std::unique_ptr<std::list<TVexilIniItem>> cache;
};

IniState& State()
{
    static IniState* state = new IniState; // outlives every static master
    return *state;
}

struct MutexScope {
    explicit MutexScope(bool take) : taken(take)
    {
        if (taken)
            State().mutex.Lock();
    }
    ~MutexScope()
    {
        if (taken)
            State().mutex.Unlock();
    }
    bool taken;
};

std::string PathKey(const char* path)
{
    std::string p = path ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    std::error_code ec;
    auto absolute = std::filesystem::absolute(p, ec);
    std::string normal = ec ? p : absolute.lexically_normal().string();
    return tev::platform::FoldCase(normal);
}

int32_t HashOf(std::string_view folded)
{
    uint32_t hash = 5381;
    for (char c : folded)
        hash = hash * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return static_cast<int32_t>(hash & 0x7FFFFFFFu);
}

TVexilIniItem* FindItem(const std::string& key)
{
    const int32_t hash = HashOf(key);
    for (auto& item : *State().cache)
        if (item.PathHash == hash && item.PathKey == key)
            return &item;
    return nullptr;
}

void DestroyEntries()
{
    auto& cache = *State().cache;
    while (!cache.empty()) {
        CZQIniFile* file = cache.front().File;
        cache.pop_front();
        if (file)
            file->Release();
    }
}

std::string HexOf(const void* data, uint32_t length)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2u);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (uint32_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string PartKey(const char* key, int part) { return std::string(key) + "_" + std::to_string(part); }

} // namespace

int32_t HashIniPath(const char* path) { return HashOf(tev::platform::FoldCase(path ? path : "")); }

void InitIniFileCache()
{
    auto& s = State();
    std::lock_guard guard(s.cacheLock);
    s.mutexExists = true;
    if (!s.cache)
        s.cache = std::make_unique<std::list<TVexilIniItem>>();
}

void ShutdownIniFileCache()
{
    auto& s = State();
    std::lock_guard guard(s.cacheLock);
    if (s.cache) {
        DestroyEntries();
        s.cache.reset();
    }
    s.mutexExists = false;
}

void ClearIniFileCache()
{
    auto& s = State();
    std::lock_guard guard(s.cacheLock);
    if (s.cache)
        DestroyEntries();
}

bool PreloadIniFile(const char* path, SECURITY_ATTRIBUTES* security)
{
    auto& s = State();
    std::lock_guard guard(s.cacheLock);
    if (!s.cache || !path)
        return false;
    const std::string key = PathKey(path);
    if (FindItem(key))
        return true;
    auto* file = new CZQIniFile;
    bool opened;
    {
        MutexScope mutex(true);
        std::lock_guard fileLock(s.fileLock);
        opened = file->OpenFile(path, security);
    }
    if (!opened) {
        delete file;
        return false;
    }
    file->AddRef(); // the cache's reference
    s.cache->push_back(TVexilIniItem{HashOf(key), key, file});
    return true;
}

CZQIniFile* OpenCachedIniFile(const char* path, SECURITY_ATTRIBUTES* security)
{
    auto& s = State();
    if (!path)
        return nullptr;
    const std::string key = PathKey(path);
    for (;;) {
        {
            std::lock_guard guard(s.cacheLock);
            if (!s.cache)
                return nullptr;
            if (TVexilIniItem* item = FindItem(key)) {
                if (!item->File) {
                    // The master went away while its entry stayed: open it anew.
                    auto* file = new CZQIniFile;
                    bool opened;
                    {
                        MutexScope mutex(true);
                        std::lock_guard fileLock(s.fileLock);
                        opened = file->OpenFile(path, security);
                    }
                    if (!opened) {
                        delete file;
                        return nullptr;
                    }
                    file->AddRef();
                    item->File = file;
                }
                return item->File;
            }
        }
        if (!PreloadIniFile(path, security))
            return nullptr;
    }
}

CZQIniFile::CZQIniFile() = default;

CZQIniFile::~CZQIniFile()
{
    if (IsMaster && !ProfileApiMode)
        SaveMaster(State().mutexExists);
    HoldMaster(nullptr);
}

void CZQIniFile::HoldMaster(CZQIniFile* master)
{
    if (master)
        master->AddRef();
    CZQIniFile* old = Master;
    Master = master;
    if (old)
        old->Release();
}

bool CZQIniFile::OpenFile(const char* path, SECURITY_ATTRIBUTES*)
{
    if (!path)
        return false;
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) {
        // Created empty; the folder must exist already. Appending never
        // truncates a file another process made in the meantime.
        std::FILE* f = std::fopen(p.c_str(), "ab");
        if (!f)
            return false;
        std::fclose(f);
    }
    FilePath = path;
    IsMaster = true;
    RecordChanges(true);
    const bool opened = CZQIniFileReader::Open(p.c_str());
    m_diskStamp = tev::platform::StampOf(p);
    return opened;
}

template <typename Result, typename OnFile, typename OnReader, typename OnProfile>
Result CZQIniFile::Route(const char* fileName, OnFile onFile, OnReader onReader, OnProfile onProfile)
{
    if (fileName && *fileName && PathKey(fileName) != PathKey(FilePath.c_str())) {
        if (CZQIniFile* other = OpenCachedIniFile(fileName, nullptr)) {
            other->AddRef();
            Result r = onFile(*other, fileName);
            other->Release();
            return r;
        }
        return onProfile(fileName);
    }
    if (IsMaster && !ProfileApiMode && CZQIniFileReader::IsLoaded()) {
        std::lock_guard lock(State().fileLock);
        return onReader();
    }
    if (!IsMaster && Master)
        return onFile(*Master, fileName);
    return onProfile(fileName ? fileName : FilePath.c_str());
}

int CZQIniFile::GetString(const char* section, const char* key, const char* defaultText, char* buffer, int size,
                          const char* fileName)
{
    return Route<int>(
        fileName,
        [&](CZQIniFile& f, const char* name) { return f.GetString(section, key, defaultText, buffer, size, name); },
        [&] { return CZQIniFileReader::GetString(section, key, defaultText, buffer, size); },
        [&](const char* name) {
            return static_cast<int>(GetPrivateProfileString(section, key, defaultText, buffer,
                                                            static_cast<DWORD>(std::max(size, 0)), name));
        });
}

int CZQIniFile::GetInt(const char* section, const char* key, int defaultValue, const char* fileName)
{
    return Route<int>(
        fileName, [&](CZQIniFile& f, const char* name) { return f.GetInt(section, key, defaultValue, name); },
        [&] { return CZQIniFileReader::GetInt(section, key, defaultValue); },
        [&](const char* name) { return static_cast<int>(GetPrivateProfileInt(section, key, defaultValue, name)); });
}

int CZQIniFile::WriteString(const char* section, const char* key, const char* value, const char* fileName)
{
    return Route<int>(
        fileName, [&](CZQIniFile& f, const char* name) { return f.WriteString(section, key, value, name); },
        [&] {
            int r = CZQIniFileReader::WriteString(section, key, value);
            if (r == 1 && key) {
                // Reading the key back makes its section the current one.
                std::vector<char> work(10240);
                CZQIniFileReader::GetString(section, key, "", work.data(), static_cast<int>(work.size()));
            }
            return r;
        },
        [&](const char* name) { return WritePrivateProfileString(section, key, value, name) ? 1 : 0; });
}

int CZQIniFile::GetSectionNames(char* buffer, int size, const char* fileName)
{
    return Route<int>(
        fileName, [&](CZQIniFile& f, const char* name) { return f.GetSectionNames(buffer, size, name); },
        [&] { return CZQIniFileReader::GetSectionNames(buffer, size); },
        [&](const char* name) {
            return static_cast<int>(GetPrivateProfileSectionNames(buffer, static_cast<DWORD>(std::max(size, 0)), name));
        });
}

int CZQIniFile::GetSection(const char* section, char* buffer, int size, const char* fileName)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    return Route<int>(
        fileName, [&](CZQIniFile& f, const char* name) { return f.GetSection(section, buffer, size, name); },
        [&] { return CZQIniFileReader::GetSection(section, buffer, size); },
        [&](const char* name) {
            return static_cast<int>(
                GetPrivateProfileSection(section, buffer, static_cast<DWORD>(std::max(size, 0)), name));
        });
}

bool CZQIniFile::WriteSection(const char* section, const char* list, const char* fileName)
{
    return Route<bool>(
        fileName, [&](CZQIniFile& f, const char* name) { return f.WriteSection(section, list, name); },
        [&] { return CZQIniFileReader::WriteSection(section, list); },
        [&](const char* name) { return WritePrivateProfileSection(section, list, name) != FALSE; });
}

bool CZQIniFile::IsLoaded()
{
    if (IsMaster)
        return CZQIniFileReader::IsLoaded();
    return Master ? Master->IsLoaded() : false;
}

const char* CZQIniFile::GetFileName() { return FilePath.c_str(); }

bool CZQIniFile::CopyFrom(CZQIniFileReader* other)
{
    if (!IsMaster)
        return Master ? Master->CopyFrom(other) : false;
    std::lock_guard lock(State().fileLock);
    if (auto* shared = dynamic_cast<CZQIniFile*>(other); shared && !shared->IsMaster) {
        if (!shared->Master)
            return false;
        other = shared->Master;
    }
    return CZQIniFileReader::CopyFrom(other);
}

bool CZQIniFile::SaveMaster(bool takeMutex)
{
    MutexScope mutex(takeMutex);
    std::lock_guard lock(State().fileLock);
    std::string path = FilePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    // The profile functions lock the file itself; hold that lock as well so
    // their writes and this save never cross.
    tev::platform::FileLock fileOwnLock(tev::platform::LockPathFor(path));
    if (CZQIniFileReader::IsLoaded() && IsModified()) {
        // Another process saved the file since we read it: start from its
        // version and apply our changes again, so neither side's are lost.
        const auto now = tev::platform::StampOf(path);
        if (now.exists && !(now == m_diskStamp))
            ReloadKeepingChanges();
    }
    const bool saved = CZQIniFileReader::Save();
    if (saved) {
        m_diskStamp = tev::platform::StampOf(path);
        ForgetChanges();
    }
    return saved;
}

bool CZQIniFile::Save()
{
    if (IsMaster)
        return ProfileApiMode ? true : SaveMaster(true);
    return Master ? Master->Save() : false;
}

long CZQIniFile::AddRef()
{
    std::lock_guard lock(State().fileLock);
    return ++RefCount;
}

long CZQIniFile::Release()
{
    auto& s = State();
    std::lock_guard cacheLock(s.cacheLock);
    long count;
    {
        std::lock_guard fileLock(s.fileLock);
        count = --RefCount;
    }
    if (count == 0) {
        if (IsMaster && s.cache)
            for (auto& item : *s.cache)
                if (item.File == this)
                    item.File = nullptr;
        delete this;
    }
    return count;
}

bool CZQIniFile::OpenShared(const char* path, SECURITY_ATTRIBUTES* security)
{
    IsMaster = false;
    FilePath = path ? path : "";
    if (CZQIniFile* master = OpenCachedIniFile(path, security)) {
        HoldMaster(master);
        ProfileApiMode = master->ProfileApiMode;
        return true;
    }
    // Not held in memory: every operation goes to the file at once.
    auto* profile = new CZQIniFile;
    profile->IsMaster = true;
    profile->ProfileApiMode = true;
    profile->FilePath = FilePath;
    HoldMaster(profile);
    ProfileApiMode = true;
    return true;
}

CZQIniFile& CZQIniFile::Assign(CZQIniFile& other)
{
    if (&other != this) {
        HoldMaster(other.IsMaster ? &other : other.Master);
        IsMaster = false;
        FilePath = other.FilePath;
        ProfileApiMode = other.ProfileApiMode;
    }
    return *this;
}

unsigned CZQIniFile::GetUInt(const char* section, const char* key, unsigned defaultValue, const char* fileName)
{
    // Read as a 64-bit number: through GetInt, values above 2^31 - 1 (which
    // WriteUInt writes) would clamp to it.
    char text[1024];
    if (GetString(section, key, "", text, sizeof text, fileName) == 0)
        return defaultValue;
    return static_cast<unsigned>(std::strtoll(text, nullptr, 10));
}

int64_t CZQIniFile::GetInt64(const char* section, const char* key, int64_t defaultValue, const char* fileName)
{
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "%" PRId64, defaultValue);
    char text[1024];
    GetString(section, key, fallback, text, sizeof text, fileName);
    long long value = 0;
    return std::sscanf(text, "%lld", &value) == 1 ? static_cast<int64_t>(value) : defaultValue;
}

double CZQIniFile::GetDouble(const char* section, const char* key, double defaultValue, const char* fileName)
{
    char fallback[64];
    std::snprintf(fallback, sizeof fallback, "%f", defaultValue);
    char text[1024];
    GetString(section, key, fallback, text, sizeof text, fileName);
    double value = 0;
    return std::sscanf(text, "%lf", &value) == 1 ? value : defaultValue;
}

std::string CZQIniFile::GetCString(const char* section, const char* key, const char* defaultText, const char* fileName)
{
    char text[1024];
    GetString(section, key, defaultText, text, sizeof text, fileName);
    return text;
}

int CZQIniFile::WriteUInt(const char* section, const char* key, unsigned value, const char* fileName)
{
    return WriteString(section, key, std::to_string(value).c_str(), fileName);
}

int CZQIniFile::WriteInt64(const char* section, const char* key, int64_t value, const char* fileName)
{
    return WriteString(section, key, std::to_string(value).c_str(), fileName);
}

int CZQIniFile::WriteInt(const char* section, const char* key, int value, const char* fileName)
{
    return WriteString(section, key, std::to_string(value).c_str(), fileName);
}

int CZQIniFile::WriteDouble(const char* section, const char* key, double value, const char* fileName)
{
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    return WriteString(section, key, text, fileName);
}

int CZQIniFile::WriteBinary(const char* section, const char* key, const void* data, uint32_t length,
                            const char* fileName)
{
    if (!key || (!data && length))
        return 0;
    const std::string hex = HexOf(data, length);
    // Removes "<key>_<n>" parts from `from` on, so no stale part remains.
    auto removeParts = [&](int from) {
        for (int n = from;; ++n) {
            const std::string name = PartKey(key, n);
            if (GetCString(section, name.c_str(), kNoEntry, fileName) == kNoEntry)
                break;
            WriteString(section, name.c_str(), nullptr, fileName);
        }
    };
    int result;
    if (length <= 500) {
        result = WriteString(section, key, hex.c_str(), fileName);
        if (result)
            removeParts(0); // a one-piece value is read before any parts, but leave none behind
        return result;
    }
    // The one-piece key would be read in place of the parts: it goes first.
    WriteString(section, key, nullptr, fileName);
    int part = 0;
    result = 0;
    for (size_t at = 0; at < hex.size(); at += 1000, ++part) {
        result = WriteString(section, PartKey(key, part).c_str(), hex.substr(at, 1000).c_str(), fileName);
        if (result == 0)
            return 0;
    }
    removeParts(part);
    return result;
}

bool CZQIniFile::GetBinary(const char* section, const char* key, void* buffer, uint32_t* size, const void* defaultData,
                           uint32_t defaultSize, const char* fileName)
{
    if (!key || !size)
        return false;
    std::vector<std::string> parts;
    std::string one = GetCString(section, key, kNoEntry, fileName);
    if (one != kNoEntry) {
        parts.push_back(std::move(one));
    } else {
        for (int n = 0;; ++n) {
            std::string part = GetCString(section, PartKey(key, n).c_str(), kNoEntry, fileName);
            if (part == kNoEntry)
                break;
            parts.push_back(std::move(part));
        }
        if (parts.empty()) {
            if (defaultData && defaultSize && buffer) {
                std::memcpy(buffer, defaultData, std::min(defaultSize, *size));
                return true;
            }
            return false;
        }
    }
    auto* out = static_cast<unsigned char*>(buffer);
    uint32_t count = 0;
    for (const auto& part : parts) {
        if (part.size() % 2)
            return false;
        for (size_t i = 0; i < part.size(); i += 2) {
            const char pair[3] = {part[i], part[i + 1], '\0'};
            const auto byte = static_cast<unsigned char>(std::strtoul(pair, nullptr, 16));
            if (out && count < *size)
                out[count] = byte;
            ++count;
        }
    }
    if (!out)
        *size = count;
    return true;
}
