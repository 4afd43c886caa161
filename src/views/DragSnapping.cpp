/*
 * Finds where a dragged position lands by trying one class of snap targets after another and
 * stopping at the first that matches. SnapWithClass tries one class on one track; SnapDragTarget
 * chains those calls, and passes a match on to a last snap to the frame targets. No state is kept
 * between calls.
 */
#include "views/DragSnapping.h"

#include "model/DragModes.h"
#include "model/Queries.h"
#include "views/Snapping.h"

#include <cstdlib>

bool SnapWithClass(ProjektInfo* p, SampleInfo* track, const TrackViewRect* viewTrack, int32_t position,
                   uint32_t classFlags, int32_t* result)
{
    *result = position;
    if (!p || !p->pi_RasterOn)
        return false;
    uint32_t matched = 0;
    *result = SnapPositionRounded(p, track, viewTrack, position, 0.5, classFlags, &matched);
    return (classFlags & matched) != 0;
}

int32_t SnapDragTarget(ProjektInfo* p, SampleInfo* track, const TrackViewRect* viewTrack, int32_t position)
{
    if (!p || !p->pi_RasterOn)
        return position;
    auto frames = [&](int32_t at, double mode) { return SnapPositionWithTargets(p, viewTrack, at, mode, SNAP_FRAMES); };
    if (CurrentDragMode() == DragMode::ShiftContent)
        return frames(position, 0);
    int32_t r = position;
    if (SnapWithClass(p, track, viewTrack, position, SNAP_CURSOR | SNAP_RESERVED, &r))
        return frames(r, 0);
    // Object edges leave the selection out: the dragged objects' own edges
    // would hold them where they were.
    const uint32_t edges = SNAP_OBJECTS | SNAP_OBJECTS_ALL;
    if (SnapWithClass(p, track, viewTrack, position, edges, &r))
        return frames(r, 0.5);
    // The tracks above and below, outwards a pair at a time; the nearer
    // edge wins, a tie looks further out.
    const int32_t index = GetProjektTrackIndex(p, track);
    // For track 2 of 5, step 1 tries tracks 1 and 3, step 2 tracks 0 and 4. The loop ends when
    // neither side has a track, so it relies on GetProjektTrackAt giving null past the last one.
    for (int32_t step = 1;; ++step) {
        SampleInfo* above = index - step >= 0 ? GetProjektTrackAt(p, index - step) : nullptr;
        SampleInfo* below = GetProjektTrackAt(p, index + step);
        if (!above && !below)
            break;
        int32_t ra = position, rb = position;
        const bool ha = above && SnapWithClass(p, above, viewTrack, position, edges, &ra);
        const bool hb = below && SnapWithClass(p, below, viewTrack, position, edges, &rb);
        // With position 1000, an edge at 990 above and one at 1004 below, da is 10 and db 4, so
        // the lower track wins.
        const int64_t da = std::llabs(int64_t{ra} - position), db = std::llabs(int64_t{rb} - position);
        if (ha && (!hb || da < db))
            return frames(ra, 0.5);
        if (hb && (!ha || db < da))
            return frames(rb, 0.5);
    }
    // SnapWithClass sets r anew from position, so the misses above leave no trace in it.
    SnapWithClass(p, track, viewTrack, position, SNAP_GRID_CLOSE | SNAP_FRAMES, &r);
    return r;
}
