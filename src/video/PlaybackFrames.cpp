/*
 * Connects playback with the frame cache: frames ahead of the play position are computed and
 * stored under their frame number, and the display side later fetches them by that same number.
 * The functions are reached through the pointers that InstallPlaybackFrameServices puts into the
 * video services. Computing and showing a frame both hold the video draw mutex, so they take turns
 * on the output device. The cache comes into being on first use and goes when the services are
 * removed.
 */
#include "video/PlaybackFrames.h"

#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "listeners/MonitorServices.h"
#include "listeners/VideoServices.h"
#include "model/Projekt.h"
#include "model/TimeFormats.h"
#include "pictures/FrameCache.h"
#include "platform/gdi/Rect.h"
#include "video/SingleObjectFrames.h"
#include "video/SourceFrames.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "video/VideoModeInterfaces.h"
#include "video/VideoOutput.h"

#include <mutex>
#include <string>

namespace {

// Remembers which cache was made here, so that releasing can tell it from one that was set
// elsewhere.
CDynamicFrameCache* g_madeCache = nullptr;

} // namespace

CDynamicFrameCache* ProgramFrameCache()
{
    if (CDynamicFrameCache* cache = GetVideoFrameCache())
        return cache;
    CProgramIniAccess* ini = GetProgramIniAccess();
    const std::string path = ini ? ini->GetProgramIniPath() : std::string();
    g_madeCache = new CDynamicFrameCache(
        [](ProjektInfo* source, int64_t time, const VideoFrameInfo& wanted, PlayListEntry*) {
            // A copy, because the call below takes a pointer to info that it may write through,
            // while wanted is const.
            VideoFrameInfo info = wanted;
            return GetVideoFrameFromPhysicalPI(source, time, 0, &info, 0, nullptr);
        },
        path.empty() ? FrameCacheSettings{} : LoadFrameCacheSettings(path.c_str()));
    SetVideoFrameCache(g_madeCache);
    return g_madeCache;
}

void ReleaseProgramFrameCache()
{
    // Deletes only a cache that is both made here and still registered; one installed by other
    // code stays untouched.
    if (g_madeCache && GetVideoFrameCache() == g_madeCache) {
        // Unregistered before the delete, so the services do not hand out a pointer to a deleted
        // cache.
        SetVideoFrameCache(nullptr);
        delete g_madeCache;
    }
    g_madeCache = nullptr;
}

bool VideoModeHasExtension(bool* ready)
{
    *ready = false;
    IZqVideoMode* mode = GetMonitorServices().GetActiveVideoMode();
    if (!mode)
        return false;
    void* mixer = nullptr;
    // A successful query adds a reference to the mixer, which is released below apart from the
    // reference to the mode.
    const bool has = SUCCEEDED(mode->QueryInterface(IID_IZqHardwareMixer, &mixer)) && mixer;
    if (has) {
        uint32_t state = 0;
        *ready = SUCCEEDED(static_cast<IZqHardwareMixer*>(mixer)->GetReady(0, &state));
        static_cast<IZqHardwareMixer*>(mixer)->Release();
    }
    mode->Release();
    return has;
}

bool IsFrameCacheInUse()
{
    if (!ProgramFrameCache()->Settings().useDynamicFrameCache)
        return false;
    bool ready = false;
    // Without the extension the cache is usable at once; with it, only when ready. The only
    // combination that gives false is an extension that is not ready.
    return !VideoModeHasExtension(&ready) || ready;
}

int LoadCacheFrameAt(ProjektInfo* project, int32_t position)
{
    // Only an arrangement has frames to compute.
    const int32_t number = ProjectFrameNumber(project, position);
    if (number < 0 || project->pi_Kind != PROJEKT_KIND_VIP)
        return 0;
    // Goes back from the number to the position of that frame, so different positions within one
    // frame compute and store the same picture.
    const int32_t at = ProjectFramePosition(project, number);
    CDynamicFrameCache* cache = ProgramFrameCache();
    // Declared before the lock and thus destroyed after it: the device is created under the mutex
    // but given up once the mutex is free.
    ScopedVideoOutputDevice context;
    std::lock_guard hold(VideoDrawMutex());
    context.reset(CreateVideoOutputDevicePtr(project));
    if (!context)
        return 0;
    // An output without area has no size to compute a frame in, so nothing is loaded.
    if (!IsRectEmpty(&context->rect)) {
        const VideoFrameInfo request = OutputFrameInfo(project, context.get());
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        if (IZQVideoFrame* frame = GetArrangementVideoFrame(project, at, &request, VRQ_READ_ONLY_OK, allocator)) {
            cache->KeepProjectFrame(project, number, at, frame);
            // Gives up the reference received from GetArrangementVideoFrame after the cache has
            // been handed the frame.
            frame->Release();
        }
        SafeRelease(allocator);
    }
    return 0;
}

void ShowCachedFrameAt(ProjektInfo* project, int32_t position)
{
    if (!project)
        return;
    CDynamicFrameCache* cache = ProgramFrameCache();
    const int32_t number = ProjectFrameNumber(project, position);
    bool ready = false;
    if (!VideoModeHasExtension(&ready) || !ready) {
        // The drawing at the position takes the loaded frame.
        cache->PassProjectFrames(project, number);
        (void)DrawVideoAtPositionMaybeCached(project, position, 0);
        return;
    }
    const CDynamicFrameCache::ProjectFrameShown shown = cache->TakeProjectFrame(project, number);
    // Posted, not sent, so the display update does not wait for the main window.
    if (shown.how == CDynamicFrameCache::ProjectFrameTake::Missed)
        GetMainFrameServices().PostToMainFrame(WM_FRAME_CACHE_OVERLOADED, 0, 0);
    if (!shown.frame)
        return;
    {
        // The inner block ends the lock and the device before the frame is released.
        ScopedVideoOutputDevice context;
        std::lock_guard hold(VideoDrawMutex());
        context.reset(CreateVideoOutputDevicePtr(project));
        if (context && !IsRectEmpty(&context->rect)) {
            IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
            (void)ShowArrangementFrameOnDevice(context.get(), project, shown.position, 0, allocator, shown.frame);
            SafeRelease(allocator);
        }
    }
    // Reached also when no device could be made, so the reference taken from the cache is given up
    // on that path too.
    shown.frame->Release();
}

bool SetVideoEnginePlayPosition(ProjektInfo* project, int32_t position)
{
    if (!IsValidProjekt(project) || !project->pi_SampleInfoList.head)
        return false;
    (void)PreloadUpcomingPictures(project, position);
    return true;
}

void InstallPlaybackFrameServices()
{
    VideoServices& video = GetVideoServices();
    video.SetVideoEnginePlayPosition = &SetVideoEnginePlayPosition;
    video.LoadCacheFrameAt = &LoadCacheFrameAt;
    video.ShowCachedFrameAt = &ShowCachedFrameAt;
    video.GetFrameCachePlaySettings = [] {
        const FrameCacheSettings& s = ProgramFrameCache()->Settings();
        return FrameCachePlaySettings{s.useDynamicFrameCache != 0, s.maxFrameCaches, s.numberOfReLoadFrames,
                                      s.cursorDrawMode};
    };
}

void RemovePlaybackFrameServices()
{
    VideoServices& video = GetVideoServices();
    // The pointers are cleared before the cache goes. A call through them afterwards would reach
    // ProgramFrameCache, which makes a new cache when it finds none.
    video.SetVideoEnginePlayPosition = nullptr;
    video.LoadCacheFrameAt = nullptr;
    video.ShowCachedFrameAt = nullptr;
    video.GetFrameCachePlaySettings = nullptr;
    ReleaseProgramFrameCache();
}
