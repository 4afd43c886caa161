/*
 * Sets the marks that name the tracks to draw again, and draws nothing itself. The markers that
 * test objects do so through HasFlaggedObject; they and the markers for a whole project end in
 * MarkTrackForRedraw, which sets a bit in the track's redraw word and one in its strip of each
 * chosen view. On the way it notes whether the track changed between empty and not empty. Bits set
 * here stay set, except TRACK_HAD_OBJECTS, which follows the object count.
 */
#include "views/RedrawMarks.h"

namespace {

constexpr int32_t kViews = 3;

} // namespace

bool HasFlaggedObject(SampleInfo* track, uint32_t mask, const TrackViewRect* inRange)
{
    // Both comparisons are strict, so an object that only touches the strip does not count: with a
    // strip from 100 to 200, an object from 50 to 100 fails 100 < 100.
    for (PlayListEntry* o : ObjectsOf(track))
        if ((o->ple_Flags & mask) &&
            (!inRange || (o->ple_StartZeit < inRange->tv_LastPos && inRange->tv_FirstPos < o->ple_TempEndZeit)))
            return true;
    return false;
}

void UpdateTrackEmptiness(SampleInfo* track)
{
    // The old bit has to be read before it is rewritten below, or no change would ever be seen.
    const bool had = track->si_RedrawTrack & TRACK_HAD_OBJECTS;
    const bool has = track->si_PlayListEntryCount > 0;
    if (has)
        track->si_RedrawTrack |= TRACK_HAD_OBJECTS;
    else
        track->si_RedrawTrack &= ~TRACK_HAD_OBJECTS;
    if (had != has)
        SetTrackEmptinessChanged(track);
}

void SetTrackEmptinessChanged(SampleInfo* track) { track->si_RedrawTrack |= TRACK_EMPTINESS_CHANGED; }

void MarkTrackForRedraw(SampleInfo* track, int32_t viewIndex)
{
    if (!track)
        return;
    track->si_RedrawTrack |= TRACK_REDRAW;
    UpdateTrackEmptiness(track);
    for (int32_t v = 0; v < kViews; ++v)
        if (viewIndex < 0 || viewIndex >= kViews || v == viewIndex)
            track->si_Views[v].tv_Flags |= TV_STATE_REDRAW;
}

int32_t MarkAllTracksForRedraw(ProjektInfo* project, int32_t viewIndex)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return 0;
    for (SampleInfo* track : TracksOf(project))
        MarkTrackForRedraw(track, viewIndex);
    return project->pi_SampleInfoCount;
}

void MarkTracksForRedraw(ProjektInfo* project, int32_t viewIndex)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return;
    project->pi_FullRedraw = 1;
    for (SampleInfo* track : TracksOf(project)) {
        for (PlayListEntry* o : ObjectsOf(track))
            o->ple_Flags |= PLE_REDRAW;
        MarkTrackForRedraw(track, viewIndex);
    }
}

void MarkTrackIfObjectFlagged(SampleInfo* track, uint32_t mask, int32_t viewIndex)
{
    // A marked track is marked again because TRACK_REDRAW may come from a call for another view,
    // which left this view's strip bit unset.
    if (track && ((track->si_RedrawTrack & TRACK_REDRAW) || HasFlaggedObject(track, mask, nullptr)))
        MarkTrackForRedraw(track, viewIndex);
}

void MarkTrackIfFlaggedObjectVisible(SampleInfo* track, const TrackViewRect& strip, uint32_t mask, int32_t viewIndex)
{
    if (track && ((track->si_RedrawTrack & TRACK_REDRAW) || HasFlaggedObject(track, mask, &strip)))
        MarkTrackForRedraw(track, viewIndex);
}

bool IsTrackVisibleInView(const ProjektInfo* project, int32_t viewIndex, const SampleInfo* track)
{
    if (!project || !track || viewIndex < 0 || viewIndex >= kViews)
        return false;
    // The end row is exclusive: first 2 and end 5 show tracks 2, 3 and 4.
    return track->si_TrackNumber >= project->pi_FirstVisibleTrack[viewIndex] &&
           track->si_TrackNumber < project->pi_EndVisibleTrack[viewIndex];
}
