/*
 * Keeps decoded pictures and rendered title frames in one process-wide map and hands them out as
 * shared pointers, so dropping a slot never frees a picture still in use. Callers come in through
 * a project or a title object; both lead to the same key, so one project has one slot whichever
 * way it is filled. File decoding and title rendering run outside the lock, and the slot is looked
 * up again afterwards because it may have been erased meanwhile. One mutex guards the slots and
 * their flags.
 */
#include "pictures/BitmapCache.h"

#include "core/PathNames.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoTitleServices.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

struct CacheSlot {
    std::shared_ptr<CachedPicture> picture;
    uint32_t flags = 0;
    // The request a title's picture was rendered for.
    SIZE output{0, 0};
    // Compared exactly with the requested aspect, so even a tiny difference renders the title
    // anew.
    double aspect = 0;
};

struct Cache {
    std::mutex lock;
    std::map<std::string, CacheSlot> slots; // by the key's bytes
};
// A function-local static is constructed once, on first use, even when several threads arrive
// together. The mutex is not recursive: code that holds it must not call Load or another function
// that locks.
Cache& TheCache()
{
    static Cache cache;
    return cache;
}

std::string SourcePath(const ProjektInfo* source)
{
    return source->pi_DirName[0] ? JoinPathString(source->pi_DirName, source->pi_FileName) : source->pi_FileName;
}

std::string KeyBytes(const BitmapCacheKey& key) { return std::string(reinterpret_cast<const char*>(&key), sizeof key); }

// Slots are only ever made under time 0 and mode 2, so a key with other values is not found by
// IsInBitmapCache. The project pointer is part of the key: two projects showing the same file get
// separate slots.
std::string KeyOf(const ProjektInfo* source)
{
    BitmapCacheKey key;
    MakeBitmapCacheKey(&key, source, 0, 2);
    return KeyBytes(key);
}

// The slot of the source, decoding the picture when it is not there yet.
std::shared_ptr<CachedPicture> Load(const ProjektInfo* source, uint32_t addFlags)
{
    if (!source)
        return nullptr;
    Cache& cache = TheCache();
    const std::string key = KeyOf(source);
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        CacheSlot& slot = cache.slots[key];
        if (slot.picture) {
            slot.flags |= addFlags;
            return slot.picture;
        }
        // Marks the slot while the file is decoded. The empty slot also stays after a failed
        // decode, so having a slot does not mean having a picture.
        slot.flags |= BITMAP_CACHE_BUSY;
    }
    auto picture = std::make_shared<CachedPicture>();
    const bool decoded = LoadPictureFile(SourcePath(source), &picture->decoded) == PictureRead::Decoded;
    std::lock_guard<std::mutex> guard(cache.lock);
    // Fetched afresh, since the reference from the first block may dangle after a clear during
    // decoding; operator[] then makes a new slot.
    CacheSlot& slot = cache.slots[key];
    slot.flags &= ~BITMAP_CACHE_BUSY;
    if (!decoded)
        return nullptr;
    // When two threads decoded the same file, the first result stays and both callers share it;
    // the second copy is freed on return.
    if (!slot.picture)
        slot.picture = picture;
    slot.flags |= addFlags;
    return slot.picture;
}

} // namespace

CachedPicture::~CachedPicture()
{
    // A rendered title's bitmap headers came from its frame, so releasing the frame is enough;
    // freeing them as well would release memory the cache does not own.
    if (rendered) {
        rendered->Release();
        return;
    }
    FreeDib(decoded.picture);
    FreeDib(decoded.alpha);
}

void MakeBitmapCacheKey(BitmapCacheKey* key, const ProjektInfo* source, int32_t milliseconds, int32_t mode)
{
    // Keys are compared byte by byte, so the reserved bytes and the tail of the path must be zero.
    // Copying one byte less than the field also keeps the path terminated; a longer path is cut.
    std::memset(key, 0, sizeof *key);
    if (source) {
        const std::string path = SourcePath(source);
        std::strncpy(key->path, path.c_str(), sizeof key->path - 1);
    }
    key->project = source;
    key->milliseconds = milliseconds;
    key->mode = mode;
}

bool IsInBitmapCache(const BitmapCacheKey& key)
{
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto it = cache.slots.find(KeyBytes(key));
    return it != cache.slots.end() && it->second.picture;
}

std::shared_ptr<CachedPicture> GetObjectBitmapFromCache(const ProjektInfo* source) { return Load(source, 0); }

std::shared_ptr<CachedPicture> GetTitleBitmapFromCache(PlayListEntry* title, SIZE output, double aspect)
{
    const ProjektInfo* source = title ? title->ple_PI : nullptr;
    if (!source)
        return nullptr;
    // A still picture without a title record shows its file.
    if (!title->ple_pTitleData)
        return Load(source, 0);
    Cache& cache = TheCache();
    const std::string key = KeyOf(source);
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        auto it = cache.slots.find(key);
        if (it != cache.slots.end() && it->second.picture && it->second.output.cx == output.cx &&
            it->second.output.cy == output.cy && it->second.aspect == aspect)
            return it->second.picture;
    }
    // Rendered without the lock, so other lookups go on meanwhile. The result replaces whatever
    // the slot held, while holders of the former picture keep their share.
    IZQVideoFrame* frame = GetVideoTitleServices().CreateTitleFrame(title, output, aspect);
    if (!frame)
        return nullptr;
    auto picture = std::make_shared<CachedPicture>();
    picture->rendered = frame;
    picture->decoded.picture = frame->GetFormat();
    picture->decoded.alpha = frame->GetAlphaFormat();
    picture->alphaRuns = FindAlphaRowRuns(picture->decoded.alpha, frame->GetAlphaBits(), picture->decoded.picture,
                                          frame->GetBits());
    std::lock_guard<std::mutex> guard(cache.lock);
    CacheSlot& slot = cache.slots[key];
    slot.picture = picture;
    slot.output = output;
    slot.aspect = aspect;
    return picture;
}

bool PreloadPicture(const ProjektInfo* source) { return Load(source, BITMAP_CACHE_PRELOADED) != nullptr; }

uint32_t GetBitmapCacheFlags(const ProjektInfo* source)
{
    if (!source)
        return 0;
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto it = cache.slots.find(KeyOf(source));
    return it == cache.slots.end() ? 0 : it->second.flags;
}

void ClearBitmapCacheFlags(const ProjektInfo* source, uint32_t flags)
{
    if (!source)
        return;
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto it = cache.slots.find(KeyOf(source));
    if (it != cache.slots.end())
        it->second.flags &= ~flags;
}

SIZE GetPictureProjectSize(const ProjektInfo* source)
{
    const std::shared_ptr<CachedPicture> p = GetObjectBitmapFromCache(source);
    if (!p || !p->decoded.picture)
        return SIZE{0, 0};
    return SIZE{p->decoded.picture->biWidth, DibHeight(p->decoded.picture)};
}

void ClearProjektFrameCaches(const ProjektInfo* source)
{
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    // A null source is harmless here: Load and GetTitleBitmapFromCache never make a slot for one,
    // so nothing matches.
    cache.slots.erase(KeyOf(source));
}

void DropCachedPictures(PlayListEntry* object)
{
    if (!object || !object->ple_SI || !(object->ple_SI->si_MediaFlags & (MF_PICTURE | MF_TITLE)))
        return;
    ClearProjektFrameCaches(object->ple_PI);
    object->ple_Flags |= PLE_REDRAW;
}

void FreeCachedBitmaps()
{
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.slots.clear();
}

std::vector<BitmapCacheEntryView> ListBitmapCache()
{
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    std::vector<BitmapCacheEntryView> entries;
    for (const auto& [bytes, slot] : cache.slots) {
        if (!slot.picture)
            continue;
        BitmapCacheKey key;
        // Turns the map key back into its record; copying avoids relying on the alignment of the
        // string's bytes. The listed project pointer is taken from the key and keeps nothing
        // alive.
        std::memcpy(&key, bytes.data(), sizeof key);
        entries.push_back({key.project, key.path, slot.picture});
    }
    return entries;
}
