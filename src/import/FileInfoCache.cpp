#include "import/FileInfoCache.h"

#include "import/CompressedAudio.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include <sys/stat.h>

namespace {

std::string Key(const char* path)
{
    std::string key = path ? path : "";
    std::replace(key.begin(), key.end(), '\\', '/');
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The file as it stood when its record was stored: a record of a file
// that was rewritten since (a new recording) is read again.
struct FileStamp {
    bool known = false;
    off_t size = 0;
    int64_t modified = 0; // ns

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const char* path)
{
    struct stat status {};
    if (!path || stat(path, &status) != 0)
        return {};
    return {true, status.st_size, int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

struct Entry {
    MediaFileInfo ifi;
    FileStamp stamp;
};

std::mutex g_lock;
std::map<std::string, Entry>& Cache()
{
    static std::map<std::string, Entry> cache;
    return cache;
}

// A record stored while the file existed and that no longer fits the file.
bool Outdated(const Entry& entry, const char* path) { return entry.stamp.known && !(StampOf(path) == entry.stamp); }

} // namespace

bool GetIFI(const char* path, MediaFileInfo* ifi)
{
    if (!path || !ifi)
        return false;
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Cache().find(Key(path));
    if (it == Cache().end())
        return false;
    if (Outdated(it->second, path)) {
        Cache().erase(it);
        return false;
    }
    *ifi = it->second.ifi;
    return true;
}

void SetIFI(const char* path, const MediaFileInfo* ifi)
{
    if (!path || !ifi)
        return;
    const FileStamp stamp = StampOf(path);
    std::lock_guard<std::mutex> lock(g_lock);
    Cache()[Key(path)] = Entry{*ifi, stamp};
}

void ForgetIFI(const char* path)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Cache().erase(Key(path));
}

void ClearIFICache()
{
    std::lock_guard<std::mutex> lock(g_lock);
    Cache().clear();
}

bool GetFileInfo(const char* path, MediaFileInfo* ifi)
{
    if (GetIFI(path, ifi))
        return true;
    MediaFileInfo wave{};
    if (!path || !ifi || GetWaveFileInfo(path, &wave) != WaveHeaderRead::Read)
        return false;
    SetIFI(path, &wave);
    *ifi = wave;
    return true;
}

int32_t GetIFILenSamples(const MediaFileInfo& ifi)
{
    if (ifi.ifi_FormatCode < 10 || ifi.ifi_FormatCode > 40)
        return ifi.ifi_Length;
    // A WAVE file packs its values in whole bytes of the bits; a record
    // without its byte or channel count holds 16-bit stereo.
    int32_t bytes = ifi.ifi_FormatCode == 40 || ifi.ifi_Bytes <= 0 ? (ifi.ifi_Bits + 7) / 8 : ifi.ifi_Bytes;
    if (ifi.ifi_Bits == 24)
        bytes = 3;
    if (bytes <= 0)
        bytes = 2;
    const int32_t channels = ifi.ifi_Mode > 0 ? ifi.ifi_Mode : 2;
    return ifi.ifi_Length / (bytes * channels);
}

int GetFileChannelCount(const char* path)
{
    MediaFileInfo ifi{};
    return GetFileInfo(path, &ifi) ? ifi.ifi_Mode : 0;
}
