/*
 * Resolves arranger points to objects in two ways: through the strip under the point, comparing
 * sample positions, or through a given track's active-view record, comparing pixel columns.
 */
#include "views/ArrangerHitTests.h"

#include "model/ProjectAccessors.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewHitTests.h"

namespace {

bool InsideHeight(const TrackViewRect& view, int32_t y)
{
    // Both edges count: with top 10 and height 20, y from 10 to 30 passes.
    return y >= view.tv_Top && y <= view.tv_Top + view.tv_Height;
}

} // namespace

bool PtInRectInclusive(const RECT& r, int32_t x, int32_t y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

SampleInfo* FindTrackAtPoint(ProjektInfo* project, int32_t x, int32_t y)
{
    // Starts null, so a hit test that leaves it unset yields null.
    SampleInfo* track = nullptr;
    HitTestObject(project, x, y, &track);
    return track;
}

PlayListEntry* FindObjectAtPoint(ProjektInfo* project, int32_t x, int32_t y)
{
    SampleInfo* track = nullptr;
    const TrackViewRect* view = HitTestObject(project, x, y, &track);
    if (!view || !track || !InsideHeight(*view, y))
        return nullptr;
    const int32_t position = ViewXToSample(x, *view, project);
    // Walking from the end lets the later list entry win where objects overlap.
    for (auto* o = LastEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = PrevEntry(o))
        if (o->ple_StartZeit < position && position < o->ple_EndZeit)
            return o;
    return nullptr;
}

PlayListEntry* FindObjectAtPointOnTrack(ProjektInfo* project, int32_t x, int32_t y, SampleInfo* track)
{
    const TrackViewRect* view = GetActiveViewRecordOfTrack(project, track);
    if (!view || !InsideHeight(*view, y))
        return nullptr;
    // Start column included, end column not: an object drawn from 40 to 60 is hit at 40 to 59. The
    // end is ple_TempEndZeit here, not ple_EndZeit.
    for (auto* o = LastEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = PrevEntry(o))
        if (SampleToViewX(o->ple_StartZeit, *view, project) <= x &&
            x < SampleToViewX(o->ple_TempEndZeit, *view, project))
            return o;
    return nullptr;
}

bool GetObjectPixelRange(ProjektInfo* project, PlayListEntry* object, SampleInfo* track, int32_t* x, int32_t* bottom)
{
    const TrackViewRect* view = GetActiveViewRecordOfTrack(project, track);
    if (!view || !object)
        return false;
    // Either output may be null; on false neither is written.
    if (x)
        *x = SampleToViewX(object->ple_StartZeit, *view, project);
    if (bottom)
        *bottom = view->tv_Top + view->tv_Height;
    return true;
}
