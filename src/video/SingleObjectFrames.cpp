/*
 * Answers questions about single objects of an arrangement by setting up a short-lived video
 * engine for one position and reading its entry list. Some calls compute a frame from it, others
 * only use the list to find the object under a point or the partners of a transition, and
 * preloading uses it to bring pictures into the bitmap cache. Where the list comes from the
 * project, BuildList has to run first and the Prepare steps after it, before entries are asked for
 * frames. The scope helpers give back engine and allocator on every return path.
 */
#include "video/SingleObjectFrames.h"

#include "audio/SampleBase.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "pictures/BitmapCache.h"
#include "pictures/ProcessingFlags.h"
#include "video/Quadrangles.h"
#include "video/SourceFrames.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "video/VideoObjects.h"
#include "video/VideoOutput.h"

#include <algorithm>

namespace {

// Releases a private engine when the call ends.
struct EngineScope {
    // May be null, so the result of Create can go straight into a scope and be tested afterwards.
    // The scope owns one reference and must not be copied, or the engine would be released twice.
    CVideoEngine* engine;
    ~EngineScope()
    {
        if (engine)
            engine->Release();
    }
};

// The allocator given, or the default one; held for the call.
struct AllocatorScope {
    IZQVideoAllocator* allocator;
    // The default allocator arrives with a reference of its own, while a given one gets its
    // reference in the body; either way the destructor has exactly one to release.
    explicit AllocatorScope(IZQVideoAllocator* given) : allocator(given ? given : GetDefaultVideoAllocator())
    {
        if (given)
            given->AddRef();
    }
    ~AllocatorScope()
    {
        if (allocator)
            allocator->Release();
    }
};

} // namespace

IZQVideoFrame* ComputeSingleObjectFrame(PlayListEntry* object, SampleInfo* track, ProjektInfo* project,
                                        int32_t position, const VideoFrameInfo& request, uint32_t flags,
                                        IZQVideoAllocator* allocator)
{
    if (!HasVideoKind(object) || !project || !request.IsValid() || !allocator)
        return nullptr;
    // The list is not built from the project here: the one object is entered by hand, so no other
    // object gets into the picture.
    EngineScope scope{CVideoEngine::Create(project, position, request, flags, allocator)};
    if (!scope.engine)
        return nullptr;
    uint32_t entryFlags = 0;
    if ((flags & VRQ_SINGLE_OBJECT) && (ObjectMediaFlags(object) & MF_VIDEO))
        entryFlags = OwnObjectCopy | UseDynamicCache;
    scope.engine->AddListEntry(object, track, entryFlags);
    // The frame is computed before the scope releases the engine, as the return value is evaluated
    // ahead of the destructors.
    return scope.engine->ComputeFrame();
}

PlayListEntry* FindSelectedVideoObjectByKey(int32_t groupId)
{
    // Group 0 stands for no group; without this test any selected ungrouped video object would
    // match.
    if (groupId == 0 || !SampleBase)
        return nullptr;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        for (SampleInfo* track : TracksOf(p))
            for (PlayListEntry* o : ObjectsOf(track))
                if ((o->ple_Flags & PLE_SELECTED) && HasVideoKind(o) && o->ple_Group == groupId)
                    return o;
    return nullptr;
}

IZQVideoFrame* GetVideoFrameForObjectWithAllocator(PlayListEntry* object, int32_t position,
                                                   const VideoFrameInfo& request, uint32_t flags,
                                                   IZQVideoAllocator* allocator)
{
    if (!object)
        return nullptr;
    // The lookup may find nothing and leave `object` null, which is why it is tested again before
    // its arrangement is looked up.
    if (!HasVideoKind(object))
        object = FindSelectedVideoObjectByKey(object->ple_Group);
    SampleInfo* track = nullptr;
    ProjektInfo* arrangement = object ? FindVIPOfObjectEx(object, &track) : nullptr;
    if (!arrangement)
        return nullptr;
    AllocatorScope held(allocator);
    if (!held.allocator)
        return nullptr;
    return ComputeSingleObjectFrame(object, track, arrangement, position, request, flags, held.allocator);
}

IZQVideoFrame* GetObjectEntryFrame(PlayListEntry* object, SampleInfo*, ProjektInfo* project, int32_t position,
                                   const VideoFrameInfo& request, uint32_t flags, IZQVideoAllocator* allocator)
{
    if (!project || !request.IsValid())
        return nullptr;
    AllocatorScope held(allocator);
    if (!held.allocator)
        return nullptr;
    EngineScope scope{CVideoEngine::Create(project, position, request, flags, held.allocator)};
    if (!scope.engine)
        return nullptr;
    // Unlike ComputeSingleObjectFrame this builds the whole list for the position, so that the
    // object's entry is prepared among its neighbours as in the mix. An object not on that list
    // gives null.
    scope.engine->BuildList();
    scope.engine->PrepareList();
    scope.engine->PrepareDeviceEntries();
    scope.engine->PrepareDirectFormat();
    CVideoListEntry* entry = scope.engine->FindEntry(object);
    return entry ? entry->GetFrameForMix(flags & VRQ_EFFECT_OPTIONS) : nullptr;
}

PlayListEntry* FindObjectAtVideoPoint(ProjektInfo* project, int32_t position, SIZE frameSize, double aspectRatio,
                                      POINT point)
{
    VideoFrameInfo request;
    request.Clear();
    request.Set(MEDIASUBTYPE_RGB24, frameSize, aspectRatio, 0);
    // No allocator is needed, since only the placement of the objects is worked out and no frame
    // is computed.
    EngineScope scope{CVideoEngine::Create(project, position, request, 0, nullptr)};
    if (!scope.engine)
        return nullptr;
    scope.engine->BuildList();
    scope.engine->PrepareList();
    const DPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
    // Runs from the last entry to the first, so that of several objects covering the point the
    // topmost is returned.
    for (CVideoListEntry* e = scope.engine->LastListEntry(); e; e = e->Prev()) {
        // Overlay objects are passed over, so a point inside a transition yields the clip below
        // it.
        if (!(ObjectMediaFlags(e->object) & LIST_KIND_MASK) || IsOverlayObject(e->object))
            continue;
        // The corners are asked for in the same frame size and aspect ratio as the point, so the
        // two can be compared directly.
        const Quad placed = GetObjectCornersAt(e->object, project, position, frameSize, aspectRatio, 0);
        if (IsPointInQuad(placed, p))
            return e->object;
    }
    return nullptr;
}

void GetTransitionNeighbourObjects(PlayListEntry* object, ProjektInfo* project, PlayListEntry** upper,
                                   PlayListEntry** lower, PlayListEntry** upperNext, PlayListEntry** lowerNext)
{
    if (!object || !IsOverlayObject(object) || !project)
        return;
    // A cleared request is enough, because only the order of entries at the object's start is read
    // and no picture is made.
    VideoFrameInfo empty;
    empty.Clear();
    EngineScope scope{CVideoEngine::Create(project, object->ple_StartZeit, empty, 0, nullptr)};
    if (!scope.engine)
        return;
    scope.engine->BuildList();
    CVideoListEntry* entry = scope.engine->FindEntry(object);
    if (!entry)
        return;
    // No entry holds a frame, so overlays and non-video neighbours are refused.
    auto give = [project](CVideoListEntry* partner, PlayListEntry** out, PlayListEntry** next) {
        // Leaves both outputs as they were, so callers should set them to a known value
        // beforehand.
        if (!partner)
            return;
        if (out)
            *out = partner->object;
        if (next)
            *next = FindObjectOnNextTrackAny(partner->object, FindTrackOfObjectInProjekt(project, partner->object));
    };
    give(FindMixPartnerEntry(entry, false), upper, upperNext);
    give(FindMixPartnerEntry(entry, true), lower, lowerNext);
}

namespace {

constexpr uint32_t kPreloadFlag = 0x10;

int32_t PreloadLeadTime(ProjektInfo* project)
{
    static const int32_t lead = static_cast<int32_t>(
        ProjektMillisecondsToSamples(project, GetVideoEngineSettings().bitmapPreloadTime));
    return lead;
}

// Enters the object again on a fresh list with the preload flags and has the
// bitmap cache load its picture.
void PreloadObjectPicture(ProjektInfo* project, PlayListEntry* object, const VideoFrameInfo& request,
                          IZQVideoAllocator* allocator)
{
    EngineScope scope{
        CVideoEngine::Create(project, object->ple_StartZeit + object->ple_StartOffset, request, 0, allocator)};
    if (!scope.engine)
        return;
    CVideoEngine* engine = scope.engine;
    engine->BuildList();
    engine->PrepareList();
    CVideoListEntry* found = engine->FindEntry(object);
    if (!found || !found->object)
        return;
    // Track and flags are read out now, because the loop below deletes the entry that `found`
    // points to.
    SampleInfo* track = found->track;
    const uint32_t entryFlags = found->flags | OwnObjectCopy | UseDynamicCache | PreloadPictures;
    // Empties the list from the front; it ends because each deleted entry makes way for the next.
    while (CVideoListEntry* e = engine->FirstListEntry())
        engine->DeleteEntry(e);
    CVideoListEntry* entry = engine->AddListEntry(object, track, entryFlags);
    // The earlier preparation applied to the deleted entries, so the new one has to go through the
    // steps again.
    engine->PrepareList();
    engine->PrepareDeviceEntries();
    engine->PrepareDirectFormat();
    if (entry && engine->FindEntry(entry->object))
        (void)PreloadEntryPicture(entry);
}

} // namespace

bool PreloadUpcomingPictures(ProjektInfo* project, int32_t position)
{
    if (!IsDebugFlagSet(kPreloadFlag) || !IsValidProjekt(project) || !project->pi_SampleInfoList.head)
        return false;
    const int32_t lead = PreloadLeadTime(project);
    VideoOutputDevice* context = CreateVideoOutputDevicePtr(project);
    // Still true: the result says that preloading applies to this project, not that a picture was
    // loaded.
    if (!context)
        return true;
    VideoFrameInfo request;
    request.SetForProject(project);
    if (IZQVideoAllocator* allocator = GetDefaultVideoAllocator()) {
        for (SampleInfo* track : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(track)) {
                const uint32_t media = ObjectMediaFlags(o);
                if (!(media & MF_PICTURE))
                    continue; // video objects take no part, still pictures need no file
                const ProjektInfo* source = o->ple_PI;
                // With a lead of 1000 and an object from 5000 to 8000, positions up to 3999 and
                // from 8000 on end here, 4000 to 4999 go on to the preload, and 5000 to 7999 stop
                // at the next test. The lower bound never falls below 0 for objects near the
                // start.
                if (position >= o->ple_EndZeit || position < std::max(0, o->ple_StartZeit - lead)) {
                    // Drops the mark outside the window, so that the picture can be preloaded
                    // again when the cursor comes back to it.
                    ClearBitmapCacheFlags(source, BITMAP_CACHE_PRELOADED);
                    continue;
                }
                // Once the object has begun it is too late to load ahead. The flags keep repeated
                // calls within the window from starting the same load again.
                if (position >= o->ple_StartZeit || !source ||
                    (GetBitmapCacheFlags(source) & (BITMAP_CACHE_BUSY | BITMAP_CACHE_PRELOADED)))
                    continue;
                // A picture project keeps its one frame under time 0.
                BitmapCacheKey key;
                MakeBitmapCacheKey(&key, source, 0, 2);
                // A picture already in the cache needs no private engine, which is the costly
                // part.
                if (!IsInBitmapCache(key))
                    PreloadObjectPicture(project, o, request, allocator);
            }
        allocator->Release();
    }
    // Comes after the loop so that the device lasts as long as the engines created in it.
    ReleaseVideoOutputDevice(context);
    return true;
}
