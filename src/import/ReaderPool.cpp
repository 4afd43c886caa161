/*
 * Shares a limited number of media readers among many wrappers. AcquireReader first looks for a
 * reader the wrapper already has, then creates one while the class is below its learned limit, and
 * at last takes the least recently used one from its owner. Each pool entry holds one reference to
 * its reader, and the caller gets another. An entry names its wrapper twice, by pointer and by id,
 * and the release functions differ in which of the two they clear. Changes to the list run under
 * GetReaderLock. HWReaderCounter estimates whether video memory has room for one more hardware
 * reader.
 */
#include "import/ReaderPool.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "import/MediaDecoders.h"
#include "listeners/VideoServices.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Module classes whose readers are pooled, with their pool masks.
struct PooledClass {
    GUID classId;
    DWORD mask;
};
const PooledClass kPooledClasses[] = {
    {{0x56D398DF, 0xF37D, 0x4D6D, {0x94, 0xCC, 0x8B, 0x3E, 0xA3, 0x6C, 0x3A, 0x39}}, 0x000000FF},
    {{0xBF8FE8F0, 0x69C0, 0x4DCD, {0xA3, 0x8C, 0xE6, 0xCF, 0x9B, 0x3C, 0x63, 0xCE}}, 0x00FF0000},
    {{0xB9C7DA5C, 0x0ADE, 0x459A, {0x87, 0xFB, 0x61, 0x43, 0x8A, 0x8F, 0x67, 0x26}}, 0x00FFFF00},
};

// A reader counts as hardware when it offers the frame getter interface; the pointer is released
// at once, as only the answer matters.
bool IsHardwareReader(IUnknown* reader)
{
    IZQVideoStreamFrameGetter* getter = nullptr;
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoStreamFrameGetter, reinterpret_cast<void**>(&getter))))
        return false;
    getter->Release();
    return true;
}

// Null when the wrapper has no creator. AcquireReader then falls through to taking over a pooled
// reader.
IUnknown* CreateReaderFor(const CZQVideoReaderWrapper* wrapper)
{
    return wrapper->Creator() ? wrapper->Creator()() : nullptr;
}

} // namespace

// The mask is written only on a match, so the caller's value survives a false result.
bool IsPooledModule(REFGUID classId, DWORD* mask)
{
    for (const PooledClass& c : kPooledClasses) {
        if (IsEqualGUID(c.classId, classId)) {
            if (mask)
                *mask = c.mask;
            return true;
        }
    }
    return false;
}

// While this is false, AcquireReader treats each request as a software one, and the size overload
// of IsReaderPossible agrees without looking at memory.
bool IsGpuReaderEnabled() { return false; }
int GetMaxGpuReaders() { return 2; }

// Returns the bit as it was before the call, so it has to be read ahead of SetStateBits. False can
// also mean that the reader is no wrapper.
bool SetWantsGpuReader(IUnknown* reader)
{
    CZQVideoReaderWrapper* w = AsReaderWrapper(reader);
    if (!w)
        return false;
    const bool before = w->State() & WRAPPER_WANTS_GPU;
    w->SetStateBits(WRAPPER_WANTS_GPU, 0);
    return before;
}

bool WrapperWantsGpu(IUnknown* reader)
{
    const CZQVideoReaderWrapper* w = AsReaderWrapper(reader);
    return w && (w->State() & WRAPPER_WANTS_GPU);
}

// Held means that the wrapper does not have its "needs reader" bit set; the pool is not asked.
bool IsWrapperReaderHeld(IUnknown* reader)
{
    const CZQVideoReaderWrapper* w = AsReaderWrapper(reader);
    return w && !(w->State() & WRAPPER_NEEDS_READER);
}

// Counts by the wrapper's id, so a reader that ReleasePoolNode kept for it counts too, although
// that entry has no owner pointer.
bool HasPoolReaders(IUnknown* reader)
{
    const CZQVideoReaderWrapper* w = AsReaderWrapper(reader);
    return w && w->Pool() && w->Pool()->CountOwnReaders(w) > 0;
}

void DropWrapperReader(IUnknown* reader)
{
    if (CZQVideoReaderWrapper* w = AsReaderWrapper(reader))
        w->DropReader();
}

void InvalidateStreamInfoCache(IUnknown* reader)
{
    if (CZQVideoReaderWrapper* w = AsReaderWrapper(reader))
        w->InvalidateStreamInfoCache();
}

// Takes the entries out of the pool and releases their readers, whereas FreeReadersOfOwner leaves
// them there for others.
void RemoveWrapperReaders(IUnknown* reader)
{
    CZQVideoReaderWrapper* w = AsReaderWrapper(reader);
    if (w && w->Pool())
        w->Pool()->RemoveReadersOfOwner(w);
}

// The lock is part of the wrapper, so the pointer is good only as long as the wrapper lives.
std::recursive_mutex* GetWrapperStreamLock(IUnknown* reader)
{
    CZQVideoReaderWrapper* w = AsReaderWrapper(reader);
    return w ? &w->StreamLock() : nullptr;
}

DWORD GetWrapperOpenFlags(IUnknown* reader)
{
    const CZQVideoReaderWrapper* w = AsReaderWrapper(reader);
    return w ? w->OpenFlags() : 0;
}

// An empty or overlong name returns before the outputs are touched. Otherwise all requested
// outputs are written, with zeros when no video stream was found, and the result is true only if
// both dimensions are above zero.
bool GetMpegProps(const char* fileName, int* width, int* height, bool* isAvc)
{
    struct Props {
        int width = 0, height = 0;
        bool avc = false;
    };
    static std::mutex lock;
    static std::map<std::string, Props> cache;
    if (!fileName || !*fileName || std::strlen(fileName) >= MAX_PATH)
        return false;
    Props props;
    {
        // Held while the file is opened as well, so two threads asking for the same file open it
        // once.
        std::lock_guard guard(lock);
        if (auto found = cache.find(fileName); found != cache.end()) {
            props = found->second;
        } else {
            if (OwnedContainer c = OpenContainer(fileName)) {
                const int video = av_find_best_stream(c.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
                if (video >= 0) {
                    const AVCodecParameters* p = c->streams[video]->codecpar;
                    props = {std::clamp(p->width, 0, kMaxDimension), std::clamp(p->height, 0, kMaxDimension),
                             p->codec_id == AV_CODEC_ID_H264};
                }
            }
            // Failures are stored too: a file that could not be opened keeps its zeros for the
            // rest of the run, even if it becomes readable later.
            cache.emplace(fileName, props);
        }
    }
    if (width)
        *width = props.width;
    if (height)
        *height = props.height;
    if (isAvc)
        *isAvc = props.avc;
    return props.width > 0 && props.height > 0;
}

namespace {

// The hardware readers' channel "HW MPEG Reader".
void HardwareReaderLog(const char* format, ...) TEV_PRINTF_FORMAT(1, 2);
void HardwareReaderLog(const char* format, ...)
{
    // Registered at the first message. The level is tested before any formatting is done.
    static CLoggerRegistryItem channel("HW MPEG Reader", 1);
    if (channel.GetLevel() < 1)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    // Cuts a message after 511 characters.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogPrintfEx(1, 0, "%s\n", text);
}

} // namespace

HWReaderCounter::HWReaderCounter()
{
    std::string description;
    uint64_t total = 0;
    if (!GetVideoServices().DescribeRenderer(&description, &total))
        return;
    m_total = total;
    // A case-sensitive search for the name anywhere in the description; no match leaves the vendor
    // as it was.
    const auto found = [&](const char* name, Vendor vendor, const char* meaning) {
        if (description.find(name) == std::string::npos)
            return;
        m_vendor = vendor;
        HardwareReaderLog("HWReaderCounter (): Found renderer: %s, means %s", description.c_str(), meaning);
    };
    // The order counts: if both names occur, the second call overwrites the vendor set by the
    // first.
    found("NVIDIA", NVIDIA, "NVIDIA");
    found("ATI", ATI, "ATI");
}

// Built at the first call, so the video services must be able to describe the renderer by then.
// Vendor and total memory are read this once and not refreshed.
HWReaderCounter& HWReaderCounter::Get()
{
    static HWReaderCounter counter;
    return counter;
}

uint64_t HWReaderCounter::GetTotalVideoMemory() { return Get().m_total; }

// Estimates 55 bytes per pixel for NVIDIA and 30 otherwise. A 1920 x 1080 reader comes to
// 114048000 bytes (108 MB) or 62208000 bytes (59 MB). An unknown vendor, a total of zero or
// unreadable usage counts as no room. Each way out also stores the verdict in m_lastFit.
bool HWReaderCounter::Fits(int width, int height)
{
    uint64_t used = 0;
    if (m_vendor == UNKNOWN || m_total == 0 || !GetVideoServices().UsedVideoMemory(&used))
        return m_lastFit = false;
    // Signed, so that usage above the total turns negative and is caught below instead of wrapping
    // to a huge number.
    const int64_t free = int64_t(m_total) - int64_t(used);
    if (free <= 0)
        return m_lastFit = false;
    HardwareReaderLog("HWReaderCounter::IsReaderPossible (): Free resources: %i/%i MB. ", int(free >> 20),
                      int(free >> 20));
    const int64_t size = int64_t(width) * height * (m_vendor == NVIDIA ? 55 : 30);
    HardwareReaderLog("HWReaderCounter::IsReaderPossible (): calculated reader size: %i MB. ", int(size >> 20));
    return m_lastFit = size < free;
}

// The two answers are independent: the result says whether the picture has at least 720 lines,
// *fits whether memory has room. A 1280 x 720 file returns true even when *fits is false.
bool HWReaderCounter::IsReaderPossible(const char* fileName, bool* fits)
{
    int width = 0, height = 0;
    bool avc = false;
    if (!GetMpegProps(fileName, &width, &height, &avc)) {
        if (fits)
            *fits = false;
        return false;
    }
    const bool fit = Fits(width, height);
    if (fits)
        *fits = fit;
    return height >= 720;
}

bool HWReaderCounter::IsReaderPossible(int width, int height)
{
    if (!IsGpuReaderEnabled())
        return true;
    return Fits(width, height);
}

// Undoes only what the flags say was started, and ends reading before it closes the stream. The
// flags come by value, so the caller's record still shows the old state afterwards.
void ResetReaderState(IUnknown* reader, DWORD wordA)
{
    if (!reader)
        return;
    IZQVideoStream* stream = nullptr;
    if (SUCCEEDED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))) && stream) {
        if (wordA & REC_FRAME_READING)
            stream->EndFrameRead();
        if (wordA & REC_VIDEO_OPENED)
            stream->ExitVideoStream();
        stream->Release();
    }
    IZQBasicAudioReader* audio = nullptr;
    if (SUCCEEDED(reader->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&audio))) && audio) {
        if (wordA & REC_AUDIO_READING)
            audio->EndAudioRead();
        if (wordA & REC_AUDIO_OPENED)
            audio->ExitAudioStream();
        audio->Release();
    }
}

// *hardware is written only once the stream info has been read, so callers should preset it. Kind
// 8 returns true with *hardware false; kind 2 returns false for both.
bool IsReaderOfType(IUnknown* reader, bool* hardware)
{
    IZQVideoStream* stream = nullptr;
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))))
        return false;
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    const HRESULT hr = stream->GetStreamInfo(&info);
    stream->Release();
    if (FAILED(hr))
        return false;
    const DWORD kind = info.vsi_Kind;
    if (hardware)
        *hardware = kind == 4 || kind == 8192 || kind == VSI_KIND_GPU;
    return kind == 1 || kind == 4 || kind == 8 || kind == 8192 || kind == VSI_KIND_GPU;
}

CVideoReaderPoolManager::CVideoReaderPoolManager() { SetPoolOwnerThread(); }

// The list holds plain pointers, so the entries and their reader references have to be given up
// explicitly.
CVideoReaderPoolManager::~CVideoReaderPoolManager() { ClearReaderPool(); }

// A running number, not a time: the entry with the smallest stamp is the one unused for longest.
int64_t CVideoReaderPoolManager::Stamp() { return ++m_clock; }

int CVideoReaderPoolManager::CountOwnReaders(const CZQVideoReaderWrapper* wrapper) const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [&](const VideoReaderPoolInfo* e) {
        return IsEqualGUID(e->ownerId, wrapper->UniqueId());
    }));
}

// Mode 0 counts all entries whatever their class, mode 1 the hardware readers of the class and
// those with no class, mode 2 the software readers of the class.
int CVideoReaderPoolManager::CountClassReaders(REFGUID classId, int mode) const
{
    int n = 0;
    for (const VideoReaderPoolInfo* e : m_entries) {
        const bool hardware = IsHardwareReader(e->reader);
        if (mode == 0 || (mode == 1 && hardware && (IsEqualGUID(e->classId, classId) || e->classId == GUID_NULL)) ||
            (mode == 2 && !hardware && IsEqualGUID(e->classId, classId)))
            ++n;
    }
    return n;
}

// Takes the first own reader within 160 of the wanted time, not necessarily the closest, and
// otherwise the own reader unused for longest. Null only if the owner has none. The entry returned
// gets a fresh stamp.
VideoReaderPoolInfo* CVideoReaderPoolManager::FindNearestOwnReader(REFGUID ownerId, LONGLONG time)
{
    VideoReaderPoolInfo* oldest = nullptr;
    for (VideoReaderPoolInfo* e : m_entries) {
        if (!IsEqualGUID(e->ownerId, ownerId))
            continue;
        // Compares the low 32 bits as signed numbers, widened so that the difference cannot
        // overflow. For a reader at 1000, a request for 1160 matches and one for 1161 does not.
        if (std::abs(int64_t(int32_t(uint32_t(e->time))) - int64_t(int32_t(uint32_t(time)))) <= 160) {
            e->stamp = Stamp();
            return e;
        }
        if (!oldest || e->stamp < oldest->stamp)
            oldest = e;
    }
    if (oldest)
        oldest->stamp = Stamp();
    return oldest;
}

VideoReaderPoolInfo* CVideoReaderPoolManager::FindLeastRecentlyUsed(bool hardware, REFGUID classId)
{
    VideoReaderPoolInfo* found = nullptr;
    for (VideoReaderPoolInfo* e : m_entries)
        if (IsEqualGUID(e->classId, classId) && IsHardwareReader(e->reader) == hardware &&
            (!found || e->stamp < found->stamp))
            found = e;
    // With no reader of that class and kind, the front entry is returned whatever it is, so the
    // result is null only for an empty pool.
    if (!found && !m_entries.empty())
        found = m_entries.front();
    if (found)
        found->stamp = Stamp();
    return found;
}

// The smallest number from 1 that no reader of the class uses: with 1 and 3 taken, the next is 2.
// Numbers of removed readers are used again.
int CVideoReaderPoolManager::AssignSlotNumber(REFGUID classId) const
{
    for (int slot = 1;; ++slot) {
        const bool used = std::any_of(m_entries.begin(), m_entries.end(), [&](const VideoReaderPoolInfo* e) {
            return e->slot == slot && IsEqualGUID(e->classId, classId);
        });
        if (!used)
            return slot;
    }
}

void CVideoReaderPoolManager::MarkActive(IUnknown* oldReader, IUnknown* newReader)
{
    for (VideoReaderPoolInfo* e : m_entries)
        if (e->reader == oldReader || e->reader == newReader)
            e->marked = e->reader == oldReader;
}

std::pair<int, int> CVideoReaderPoolManager::LearnedLimits(REFGUID classId) const
{
    // Looked up with find, since operator[] would insert an entry; a class not learned yet counts
    // as 1.
    const auto sw = m_softwareMax.find(classId);
    const auto hw = m_hardwareMax.find(classId);
    return {sw == m_softwareMax.end() ? 1 : sw->second, hw == m_hardwareMax.end() ? 1 : hw->second};
}

// On success the caller owns one reference to *reader, while *entryOut still belongs to the pool.
// On failure after the pointer check, *reader is null and *entryOut is left alone.
HRESULT CVideoReaderPoolManager::AcquireReader(CZQVideoReaderWrapper* wrapper, IUnknown** reader,
                                               VideoReaderPoolInfo** entryOut)
{
    if (!wrapper || !reader || !entryOut)
        return E_POINTER;
    std::lock_guard lock(GetReaderLock());
    *reader = nullptr;
    const GUID& classId = wrapper->ClassId();

    // 1. The limits of the class, learned from the run's usage.
    int software = 1, hardware = 1;
    const auto usage = ReaderUsageMap().find(classId);
    if (usage != ReaderUsageMap().end()) {
        // References into the maps, so the assignments below store the new limits. The usage packs
        // two counts, software in the low and hardware in the high 16 bits: 0x00020003 means 3 and
        // 2. Limits only grow here; they go back to 1 in ClearReaderPool and ResetPoolStatistics.
        int& sw = m_softwareMax[classId];
        int& hw = m_hardwareMax[classId];
        software = std::max<int>(int(usage->second & 0xFFFF), sw);
        hardware = std::max<int>(int(usage->second >> 16), hw);
        sw = software;
        hw = hardware;
    }

    // 2. One of the wrapper's own readers, the one nearest the time.
    const int own = CountOwnReaders(wrapper);
    if (own > 0) {
        VideoReaderPoolInfo* e = FindNearestOwnReader(wrapper->UniqueId(), wrapper->LastTime());
        // With two own readers and three requests none is reused; the steps below then try to get
        // another.
        if (e && own >= wrapper->RequestCount()) {
            e->owner = wrapper;
            e->time = wrapper->LastTime();
            e->record = &wrapper->Record();
            wrapper->SetStateBits(WRAPPER_OWN_READER_BACK | WRAPPER_FILE_OPEN_ON_READER, 0);
            e->reader->AddRef();
            *reader = e->reader;
            *entryOut = e;
            return S_OK;
        }
    }

    // 3 and 4. A new reader while the class is below its limit.
    const bool hardwareAllowed = IsGpuReaderEnabled();
    const bool wantsHardware = (wrapper->State() & WRAPPER_WANTS_GPU) && hardwareAllowed;
    bool create;
    if (wantsHardware) {
        const int hw = CountClassReaders(classId, 1);
        // The memory test uses a fixed 1440 x 1080 rather than the size of the wrapper's file,
        // about 81 MB at 55 bytes per pixel.
        create = (hw < hardware || hw == 0) && HWReaderCounter::Get().IsReaderPossible(1440, 1080);
    } else {
        const int sw = CountClassReaders(classId, 2);
        // A class without any reader may create its first one even if the limit came out as 0.
        create = sw < software || sw == 0;
    }
    if (create) {
        IUnknown* made = CreateReaderFor(wrapper);
        if (made) {
            auto* e = new (std::nothrow) VideoReaderPoolInfo;
            if (!e) {
                // No entry refers to the new reader yet, so its only reference must be dropped
                // here.
                made->Release();
                return E_FAIL;
            }
            e->owner = wrapper;
            e->classId = classId;
            e->slot = AssignSlotNumber(classId);
            e->reader = made;
            e->ownerId = wrapper->UniqueId();
            e->record = &wrapper->Record();
            e->time = wrapper->LastTime();
            e->stamp = Stamp();
            m_entries.push_back(e);
            // The new reader has not opened this wrapper's file, so the bits set for a returning
            // own reader are cleared.
            wrapper->SetStateBits(0, WRAPPER_OWN_READER_BACK | WRAPPER_FILE_OPEN_ON_READER);
            // The reference from the creator stays with the entry until RemoveEntry; this one is
            // the caller's.
            made->AddRef();
            *reader = made;
            *entryOut = e;
            return S_OK;
        }
    }

    // 6. Otherwise the least recently used reader is taken from its owner.
    if (m_entries.empty())
        return E_FAIL;
    VideoReaderPoolInfo* e = FindLeastRecentlyUsed(wantsHardware, classId);
    CZQVideoReaderWrapper* victim = e->owner;
    // Another wrapper gives its reader up itself. Without one, the record tells what is still open
    // on the reader. This must come before the fields below are overwritten, as they lead to the
    // old owner and record.
    if (victim && victim != wrapper)
        victim->StealReader();
    else if (e->record)
        ResetReaderState(e->reader, e->record->wordA);
    e->owner = wrapper;
    e->ownerId = wrapper->UniqueId();
    e->record = &wrapper->Record();
    e->time = wrapper->LastTime();
    wrapper->SetStateBits(0, WRAPPER_OWN_READER_BACK | WRAPPER_FILE_OPEN_ON_READER);
    e->reader->AddRef();
    *reader = e->reader;
    *entryOut = e;
    return S_OK;
}

// Expects the reader lock to be held, as its callers do. The iterator is invalid afterwards, so
// loops fetch the next one first.
void CVideoReaderPoolManager::RemoveEntry(std::list<VideoReaderPoolInfo*>::iterator it, bool resetReader)
{
    VideoReaderPoolInfo* e = *it;
    if (resetReader && e->record)
        ResetReaderState(e->reader, e->record->wordA);
    // The owner may hold a different reader by now, and that one must stay. Dropping comes before
    // the pool's own release, while the reader is still alive.
    if (e->owner && e->owner->HeldReader() == e->reader)
        e->owner->DropReader();
    e->reader->Release();
    m_entries.erase(it);
    delete e;
}

// An entry that is no longer in the list is ignored; it is looked up by address before anything in
// it is read. A kept reader loses owner and record but not the owner id, so AcquireReader can give
// it back to the same wrapper.
void CVideoReaderPoolManager::ReleasePoolNode(VideoReaderPoolInfo* entry, bool keepReader)
{
    std::lock_guard lock(GetReaderLock());
    auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    if (it == m_entries.end())
        return;
    if (keepReader) {
        entry->owner = nullptr;
        entry->record = nullptr;
        return;
    }
    RemoveEntry(it, true);
}

void CVideoReaderPoolManager::FreeReadersOfOwner(const CZQVideoReaderWrapper* wrapper)
{
    std::lock_guard lock(GetReaderLock());
    for (VideoReaderPoolInfo* e : m_entries) {
        // Tested both ways, because a kept entry has only the id left. Clearing the id as well
        // means the wrapper no longer finds the reader as its own.
        if (e->owner == wrapper || IsEqualGUID(e->ownerId, wrapper->UniqueId())) {
            // The reader keeps its open file; its next owner re-opens its own.
            e->owner = nullptr;
            e->record = nullptr;
            e->ownerId = GUID_NULL;
        }
    }
}

void CVideoReaderPoolManager::RemoveReadersOfOwner(CZQVideoReaderWrapper* wrapper)
{
    std::lock_guard lock(GetReaderLock());
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        // Matches the owner pointer alone, so readers kept by ReleasePoolNode stay in the pool.
        if ((*it)->owner == wrapper)
            RemoveEntry(it, true);
        it = next;
    }
}

void CVideoReaderPoolManager::ClearReaderPool()
{
    std::lock_guard lock(GetReaderLock());
    // Written before the removal, while there are still entries to list.
    DumpReaderPool();
    while (!m_entries.empty())
        RemoveEntry(std::prev(m_entries.end()), true);
    // The usage map is not cleared here, so the next AcquireReader can raise the limits again from
    // it; ResetPoolStatistics clears it too.
    for (auto& [id, n] : m_softwareMax)
        n = 1;
    for (auto& [id, n] : m_hardwareMax)
        n = 1;
}

// Removes either the software or the hardware readers, told apart by the frame getter interface.
// With kindFilter only those accepted by IsReaderOfType go. Streams are not ended before the
// release.
void CVideoReaderPoolManager::ReleasePoolReaders(bool software, bool kindFilter)
{
    std::lock_guard lock(GetReaderLock());
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        bool hardware = false;
        const bool ofType = IsReaderOfType((*it)->reader, &hardware);
        const bool isSoftware = !IsHardwareReader((*it)->reader);
        if (isSoftware == software && (!kindFilter || ofType))
            RemoveEntry(it, false);
        it = next;
    }
}

void CVideoReaderPoolManager::ResetPoolStatistics()
{
    for (auto& [id, n] : m_softwareMax)
        n = 1;
    for (auto& [id, n] : m_hardwareMax)
        n = 1;
    ReaderUsageMap().clear();
}

void CVideoReaderPoolManager::DumpReaderPool() const
{
    TracePrintf("----> ReaderPool Dump: \n");
    int index = 0;
    for (const VideoReaderPoolInfo* e : m_entries) {
        ++index;
        std::string text;
        LONGLONG time = 0;
        GetPoolReaderDescription(index - 1, &text, &time);
        // Release returns the remaining count, so this pair reads it without changing it. The
        // pool's own reference is included: 1 means that nobody else holds the reader.
        e->reader->AddRef();
        const ULONG refs = e->reader->Release();
        if (refs == 0)
            TracePrintf("----> ILL READER FOUND !!!\n");
        TracePrintf("----> Reader no. %i, %s, module refs: %i \n", index, text.c_str(), int(refs));
    }
    TracePrintf("----> ReaderPool Dump End: \n");
}

bool CVideoReaderPoolManager::GetPoolReaderDescription(int index, std::string* text, LONGLONG* time) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return false;
    const VideoReaderPoolInfo* e = *std::next(m_entries.begin(), index);
    // An entry without an owner has no file name and shows only its " [GPU]" or " [CPU]" mark.
    if (text)
        *text = (e->owner ? e->owner->VideoFileName() : std::string()) +
                (IsHardwareReader(e->reader) ? " [GPU]" : " [CPU]");
    if (time)
        *time = e->time;
    return true;
}

// Reports the first entry of this owner, even if it has several; without one the outputs stay
// untouched.
bool CVideoReaderPoolManager::GetPoolEntryInfo(const CZQVideoReaderWrapper* owner, int* slot, GUID* classId) const
{
    for (const VideoReaderPoolInfo* e : m_entries) {
        if (e->owner == owner) {
            if (slot)
                *slot = e->slot;
            if (classId)
                *classId = e->classId;
            return true;
        }
    }
    return false;
}
