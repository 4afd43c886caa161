/*
 * Keeps one table of levels per source project, shared by every object that plays from that source
 * and guarded by a single lock. Setting a level returns the one before, so a caller can put it
 * back afterwards; a source without an entry reads as FRAME_CACHE_LEVEL_NONE.
 */
#include "pictures/FrameCacheLevels.h"

#include <map>
#include <mutex>

namespace {

struct Levels {
    std::mutex lock;
    std::map<const ProjektInfo*, int32_t> bySource;
};

Levels& TheLevels()
{
    static Levels levels;
    return levels;
}

} // namespace

int32_t SetObjectFrameCacheLevel(PlayListEntry* object, int32_t level)
{
    if (!object || !object->ple_PI || !object->ple_SI || !(object->ple_SI->si_MediaFlags & (MF_VIDEO | MF_PICTURE)))
        return FRAME_CACHE_LEVEL_NONE;
    Levels& levels = TheLevels();
    std::lock_guard<std::mutex> guard(levels.lock);
    auto found = levels.bySource.find(object->ple_PI);
    const int32_t previous = found == levels.bySource.end() ? FRAME_CACHE_LEVEL_NONE : found->second;
    // Levels outside 1 to 4 erase the entry, so the table holds only raised sources and a returned
    // NONE can be passed straight back in.
    if (level >= FRAME_CACHE_LEVEL_NONE || level <= 0) {
        if (found != levels.bySource.end())
            levels.bySource.erase(found);
    } else {
        levels.bySource[object->ple_PI] = level;
    }
    return previous;
}

int32_t GetSourceFrameCacheLevel(const ProjektInfo* source)
{
    Levels& levels = TheLevels();
    std::lock_guard<std::mutex> guard(levels.lock);
    auto found = levels.bySource.find(source);
    return found == levels.bySource.end() ? FRAME_CACHE_LEVEL_NONE : found->second;
}

// At level 2, kinds 4 and 5 keep the frames while 1 and 2 drop them; at NONE (5) no kind up to 5
// passes.
bool FrameCacheKeepsSource(const ProjektInfo* source, int kind) { return kind > GetSourceFrameCacheLevel(source); }
