/*
 * Keeps a short list of file entries, newest first, and answers what type a media file has, what
 * its record holds and how many frames or channels that makes. Lookups go through
 * GetFileInfoEntry, which compares the file's present stamp with the stored one, so that a changed
 * file is examined anew. The record is filled separately, from the WAVE header on first need or by
 * SetIFI. One lock guards the list; callers get pointers into it, which end when their entry is
 * evicted, forgotten, cleared or found stale.
 */
#include "import/FileInfoCache.h"

#include "core/Logger.h"
#include "model/SmallRecords.h"

#include <list>
#include <mutex>
#include <string>
#include <strings.h>

#include <sys/stat.h>

namespace {

FileStamp StampOf(const char* path)
{
    struct stat status {};
    if (!path || stat(path, &status) != 0)
        return {};
    // Size and time to the nanosecond make the stamp: 5 s and 20 ns give 5000000020. Files that
    // cannot be examined all share the default stamp.
    return {true, int64_t(status.st_size), int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// A WAVE file by its header, other media by the import modules.
int TypeOf(const char* path)
{
    // A readable PCM or float header settles the type as 40; other codecs and unreadable headers
    // go on to the modules.
    MediaFileInfo wave{};
    if (GetWaveFileInfo(path, &wave) == WaveHeaderRead::Read && IsPcmWaveCode(wave.ifi_FormatCode))
        return wave.ifi_FormatCode;
    return GetImportFileType(path, __FILE__, __LINE__);
}

bool IsUnusableType(int type) { return type == 0 || (type >= -3 && type <= -1); }

std::mutex g_entriesLock;
std::list<FileInfoEntry>& Entries()
{
    static std::list<FileInfoEntry> entries; // newest first
    return entries;
}

// The entry of the path as it stands, dropping one of a file that changed
// since. Called under the lock.
FileInfoEntry* FindCurrent(const char* path, const FileStamp& stamp)
{
    std::list<FileInfoEntry>& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (strcasecmp(it->path.c_str(), path) != 0)
            continue;
        if (it->stamp == stamp)
            return &*it;
        // A path has at most one entry, as one is added only after this search found none, so the
        // search can end here.
        entries.erase(it);
        return nullptr;
    }
    return nullptr;
}

// The entry's record, made from the file on first need.
bool RecordOf(const char* path, MediaFileInfo* ifi, bool create)
{
    if (!path || !ifi)
        return false;
    FileInfoEntry* entry = GetFileInfoEntry(path, create);
    if (!entry)
        return false;
    if (!entry->hasIfi) {
        // Only WAVE types can be read here; a file of another type has a record only after SetIFI
        // stored one.
        MediaFileInfo read{};
        if (!IsPcmWaveCode(entry->type) || GetWaveFileInfo(path, &read) != WaveHeaderRead::Read)
            return false;
        entry->ifi = read;
        entry->hasIfi = true;
    }
    *ifi = entry->ifi;
    return true;
}

void TraceMissingRecord(const char* path, long line)
{
    TracePrintf("%s(%ld) GetIFI ERROR: FileInfo for %s doesn't exist or unable to GetIFI for that file\n", __FILE__,
                line, path ? path : "");
}

void Keep(int32_t& field, int32_t value)
{
    if (value != IFI_KEEP)
        field = value;
}

} // namespace

FileInfoEntry* GetFileInfoEntry(const char* path, bool create)
{
    if (!path || !*path)
        return nullptr;
    // Taken before the file is examined: if the file changes meanwhile, the entry carries the
    // older stamp and the next lookup drops it.
    const FileStamp stamp = StampOf(path);
    {
        std::lock_guard<std::mutex> hold(g_entriesLock);
        if (FileInfoEntry* entry = FindCurrent(path, stamp))
            return entry;
    }
    if (!create)
        return nullptr;
    // The file is examined outside the lock: the import modules may ask
    // about other files meanwhile.
    const int type = TypeOf(path);
    if (IsUnusableType(type))
        return nullptr;
    std::lock_guard<std::mutex> hold(g_entriesLock);
    // Another thread may have added the path while the lock was free; a second entry would break
    // the rule of one per path.
    if (FileInfoEntry* entry = FindCurrent(path, stamp))
        return entry;
    std::list<FileInfoEntry>& entries = Entries();
    entries.push_front(FileInfoEntry{path, type, stamp});
    // The sixth entry pushes out the one made first, however recently that was asked for.
    if (entries.size() > kFileInfoEntries)
        entries.pop_back();
    return &entries.front();
}

void ForgetIFI(const char* path)
{
    if (!path)
        return;
    std::lock_guard<std::mutex> hold(g_entriesLock);
    Entries().remove_if([path](const FileInfoEntry& e) { return strcasecmp(e.path.c_str(), path) == 0; });
}

void ClearFileInfoCache()
{
    std::lock_guard<std::mutex> hold(g_entriesLock);
    Entries().clear();
}

bool IsPcmWaveCode(int32_t code)
{
    // Leaves out 21, 23, 25 and 31 to 39, though GetIFILenSamples takes the whole span 10 to 40 as
    // byte lengths.
    return (code >= 10 && code <= 20) || code == 22 || code == 24 || (code >= 26 && code <= 30) || code == 40;
}

bool GetIFI(const char* path, MediaFileInfo* ifi, bool report)
{
    // report also serves as the create flag, so a silent query makes no new entry.
    if (RecordOf(path, ifi, report))
        return true;
    if (report)
        TraceMissingRecord(path, __LINE__);
    return false;
}

bool GetFileInfo(const char* path, MediaFileInfo* ifi) { return GetIFI(path, ifi, true); }

bool SetIFI(const char* path, int32_t bits, int32_t bytes, int32_t length, int32_t mode, int32_t rate, int32_t type,
            int32_t flags)
{
    FileInfoEntry* entry = GetFileInfoEntry(path, true);
    if (!entry) {
        TracePrintf("%s(%ld) SetIFI ERROR: FileInfo for %s doesn't exist or unable to SetIFI for that file\n", __FILE__,
                    static_cast<long>(__LINE__), path ? path : "");
        return false;
    }
    // A new record starts at zero, so fields passed as -1 stay 0. Once it is marked present,
    // RecordOf no longer reads the WAVE header for it.
    if (!entry->hasIfi) {
        entry->ifi = MediaFileInfo{};
        entry->hasIfi = true;
    }
    MediaFileInfo& ifi = entry->ifi;
    Keep(ifi.ifi_Bits, bits);
    Keep(ifi.ifi_Bytes, bytes);
    Keep(ifi.ifi_Length, length);
    Keep(ifi.ifi_Mode, mode);
    Keep(ifi.ifi_Rate, rate);
    Keep(ifi.ifi_FormatCode, type);
    if (flags != IFI_KEEP)
        ifi.ifi_MediaFlags = static_cast<uint32_t>(flags);
    return true;
}

bool SetIFI(const char* path, const MediaFileInfo& ifi)
{
    // A field that holds -1 counts as IFI_KEEP here too and leaves the stored value.
    return SetIFI(path, ifi.ifi_Bits, ifi.ifi_Bytes, ifi.ifi_Length, ifi.ifi_Mode, ifi.ifi_Rate, ifi.ifi_FormatCode,
                  static_cast<int32_t>(ifi.ifi_MediaFlags));
}

int32_t GetIFILenSamples(MediaFileInfo* ifi)
{
    if (!ifi)
        return -1;
    if (ifi->ifi_FormatCode < 10 || ifi->ifi_FormatCode > 40)
        return ifi->ifi_Length;
    // The data pack each value in whole bytes of its bits.
    const bool knownBits = ifi->ifi_Bits > 0 && ifi->ifi_Bits <= 32;
    if (ifi->ifi_Bytes <= 0) {
        ifi->ifi_Bytes = knownBits ? BytesPerSampleFromBitsPacked(ifi->ifi_Bits) : 0;
        if (ifi->ifi_Bytes <= 0)
            ifi->ifi_Bytes = 2;
    }
    if (ifi->ifi_Mode <= 0)
        ifi->ifi_Mode = 2;
    // A 24-bit stereo record of 600000 bytes becomes format 27 with 3 bytes, so the divisor is 6
    // and the result 100000 frames.
    if (ifi->ifi_Bits == 24) {
        ifi->ifi_FormatCode = ifi->ifi_Mode == 1 ? 28 : 27;
        ifi->ifi_Bytes = 3;
    }
    // The WAVE reader's records (40) give the bytes of the container word.
    const int32_t bytes = ifi->ifi_FormatCode == 40 && knownBits ? BytesPerSampleFromBitsPacked(ifi->ifi_Bits)
                                                                 : ifi->ifi_Bytes;
    const int64_t divisor = int64_t(ifi->ifi_Mode) * bytes;
    if (divisor <= 0) {
        TracePrintf("%s(%ld) GetIFILenSamples ERROR - invalid ifi_Bytes or ifi_Mode\n", __FILE__,
                    static_cast<long>(__LINE__));
        return 0;
    }
    return static_cast<int32_t>(ifi->ifi_Length / divisor);
}

int GetFileChannelCount(const char* path, bool report)
{
    // The entry is made whatever report says, unlike in GetIFI.
    MediaFileInfo ifi{};
    if (RecordOf(path, &ifi, true))
        return ifi.ifi_Mode;
    if (report)
        TraceMissingRecord(path, __LINE__);
    return 0;
}
