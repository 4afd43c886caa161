/*
 * Connects the picture layer to the layers below it by filling a shared table of callbacks, and
 * empties that table again on removal. The callbacks that use the frame cache object ask
 * GetVideoFrameCache at each call and do nothing, or report 0, while there is none, so
 * installation does not depend on the cache existing yet.
 */
#include "pictures/PictureInstall.h"

#include "audio/SampleBase.h"
#include "listeners/PictureServices.h"
#include "model/Projekt.h"
#include "pictures/BitmapCache.h"
#include "pictures/FrameCache.h"
#include "pictures/FrameCacheLevels.h"
#include "pictures/ProcessingFlags.h"

namespace {

// The program has one frame cache: each cache number the callers name is it.
void FlushFrameCache()
{
    if (CDynamicFrameCache* cache = GetVideoFrameCache())
        cache->Flush();
}

void DropObjectFrames(PlayListEntry* object)
{
    if (CDynamicFrameCache* cache = GetVideoFrameCache())
        cache->InvalidateObject(object);
}

// A change drops the object's source frames unless the level a page set on
// the source keeps them through changes of that kind. The arrangement
// frames playback loaded show every change, so they go in any case.
void InvalidateObjectFrames(PlayListEntry* object, int kind)
{
    // This comes before the media test below, so a change to an object without any picture drops
    // the arrangement frames too.
    if (CDynamicFrameCache* cache = GetVideoFrameCache(); cache && object)
        cache->DropProjectFrames(nullptr);
    // Without a source, or with one that is neither video, picture nor title, there are no source
    // frames to drop, and the object is not marked for redraw.
    if (!object || !object->ple_SI || !(object->ple_SI->si_MediaFlags & (MF_VIDEO | MF_PICTURE | MF_TITLE)))
        return;
    if (!FrameCacheKeepsSource(object->ple_PI, kind)) {
        DropCachedPictures(object); // a picture or title: its source's bitmap-cache slot
        DropObjectFrames(object);
    }
    // Set even when the source frames were kept: the change still has to be drawn.
    object->ple_Flags |= PLE_REDRAW;
}

void ResetPreloadFlags()
{
    // The project list hangs on SampleBase, so there is nothing to reset without it.
    if (!SampleBase)
        return;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
        ClearBitmapCacheFlags(p, BITMAP_CACHE_PRELOADED);
}

} // namespace

void InstallPictureServices()
{
    PictureServices& s = GetPictureServices();
    s.InvalidateObjectFrameCache = &InvalidateObjectFrames;
    s.DropObjectFromFrameCache = [](int, PlayListEntry* object) { DropObjectFrames(object); };
    s.FlushVideoFrameCache = &FlushFrameCache;
    // Refreshing is the same as flushing here; the argument is ignored.
    s.RefreshAllFrameCaches = [](int32_t) { FlushFrameCache(); };
    s.SetFrameCachePlayMode = [](int, int32_t mode) {
        if (CDynamicFrameCache* cache = GetVideoFrameCache())
            cache->SetPlayMode(mode);
    };
    s.ResetPictureCacheFlags = &ResetPreloadFlags;
    s.ReleaseProjectFrames = [](ProjektInfo* project) {
        if (CDynamicFrameCache* cache = GetVideoFrameCache())
            cache->DropProjectFrames(project);
    };
    s.FrameCachePlaybackStopped = [](ProjektInfo* project) { ::FrameCachePlaybackStopped(project); };
    s.FindCachedFrame = [](ProjektInfo* project, int32_t position) { return ::FindCachedFrame(project, position); };
    s.IsFrameCacheOverloaded = [] { return ::IsFrameCacheOverloaded(); };
    s.CountCachedProjectFrames = [] {
        CDynamicFrameCache* cache = GetVideoFrameCache();
        return cache ? static_cast<int32_t>(cache->CountProjectFrames()) : 0;
    };
    s.GetProjektAspectRatio = [](ProjektInfo* project) { return ::GetProjektAspectRatio(project); };
    // Two zeros ask for the CPU, so the call returns without a trace line.
    s.SwitchVideoProcessingToCpu = [] { SwitchVideoProcessingGpuCpu(0, 0); };
    // Adds bits to the atomic word and leaves those already set; nothing is cleared through this
    // entry.
    s.SetVideoProcessingFlags = [](uint32_t bits) { VideoProcessingFlags() |= bits; };
}

// Clears the entries InstallPictureServices sets. An entry added there needs its line here too, or
// the table would go on pointing into this layer after removal.
void RemovePictureServices()
{
    PictureServices& s = GetPictureServices();
    s.InvalidateObjectFrameCache = nullptr;
    s.DropObjectFromFrameCache = nullptr;
    s.FlushVideoFrameCache = nullptr;
    s.RefreshAllFrameCaches = nullptr;
    s.SetFrameCachePlayMode = nullptr;
    s.ResetPictureCacheFlags = nullptr;
    s.ReleaseProjectFrames = nullptr;
    s.FrameCachePlaybackStopped = nullptr;
    s.FindCachedFrame = nullptr;
    s.IsFrameCacheOverloaded = nullptr;
    s.CountCachedProjectFrames = nullptr;
    s.GetProjektAspectRatio = nullptr;
    s.SwitchVideoProcessingToCpu = nullptr;
    s.SetVideoProcessingFlags = nullptr;
}
