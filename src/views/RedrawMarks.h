// The marks that say which tracks the views must draw again: the redraw
// word of a track and the state of its strip in each view.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// Bits of a track's redraw word (si_RedrawTrack).
constexpr int32_t TRACK_REDRAW = 0x1;
constexpr int32_t TRACK_HAD_OBJECTS = 0x80;        // at the last check
constexpr int32_t TRACK_EMPTINESS_CHANGED = 0x100; // between empty and not empty since then

// Object state bits that ask for a redraw: drawn again from the cached
// picture, or with that picture rebuilt.
constexpr uint32_t OBJECT_REDRAW_MASK = PLE_DESELECTED | PLE_REDRAW;

// A view index of 0..2 marks that view's strip; anything else all three.
void MarkTrackForRedraw(SampleInfo* track, int32_t viewIndex);
void UpdateTrackEmptiness(SampleInfo* track);
void SetTrackEmptinessChanged(SampleInfo* track);
// Every track of a movie project; the track count, 0 for other projects.
int32_t MarkAllTracksForRedraw(ProjektInfo* project, int32_t viewIndex);
// Every track with every object's picture to be rebuilt.
void MarkTracksForRedraw(ProjektInfo* project, int32_t viewIndex);
// Marks when the track is already marked or an object shares a bit with
// the mask (and, for the second, lies in the strip's time range).
void MarkTrackIfObjectFlagged(SampleInfo* track, uint32_t mask, int32_t viewIndex);
void MarkTrackIfFlaggedObjectVisible(SampleInfo* track, const TrackViewRect& strip, uint32_t mask, int32_t viewIndex);
// An object of the track has a state bit of the mask (and lies in the
// strip's time range when one is given).
bool HasFlaggedObject(SampleInfo* track, uint32_t mask, const TrackViewRect* inRange);
bool IsTrackVisibleInView(const ProjektInfo* project, int32_t viewIndex, const SampleInfo* track);

// The views the project shows (1 to 3).
inline int32_t ShownViewCount(const ProjektInfo* p)
{
    return p->pi_ViewCount < 1 ? 1 : (p->pi_ViewCount > 3 ? 3 : p->pi_ViewCount);
}

// Calls body(track, first) for the tracks the view shows, in order.
template <class Body>
void ForVisibleTracks(ProjektInfo* p, int32_t view, Body body)
{
    int32_t index = 0;
    for (SampleInfo* track : TracksOf(p)) {
        if (index >= p->pi_FirstVisibleTrack[view] && index < p->pi_EndVisibleTrack[view])
            body(track, index == p->pi_FirstVisibleTrack[view]);
        ++index;
    }
}

// The first track the view shows; none when it shows no track.
inline SampleInfo* FirstVisibleTrack(ProjektInfo* p, int32_t view)
{
    SampleInfo* found = nullptr;
    ForVisibleTracks(p, view, [&](SampleInfo* track, bool first) {
        if (first)
            found = track;
    });
    return found;
}
