/*
 * Finds room for material by walking the objects of each track in time order and comparing their
 * edges with the wanted stretch. IsTrackFreeAt is the shared test behind both the search for
 * neighbouring tracks and the record position. ShiftToFreeTracks instead moves a group that
 * already lies on the tracks, so it has its own overlap test that ignores the group's members.
 * Positions are changed through the caller's pointers; objects are never moved here.
 */
#include "editing/FreeTrackSpace.h"

#include "editing/TrackInsertion.h"
#include "editing/VirtClip.h"
#include "editing/WaveProjektObjects.h"

#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"

#include <algorithm>

namespace {

// With a template layout each kind of material has its own tracks; the
// adjustment that moves material onto its tracks leaves an allowed index as
// it is.
bool LayoutAllows(ProjektInfo* project, int32_t index, uint32_t media)
{
    int32_t adjusted = index;
    AdjustTrackForMedia(project, &adjusted, media, false);
    return adjusted == index;
}

} // namespace

// Walks the gaps between objects: `left` is the end of the object before the gap. Touching edges
// count as free: with objects at 0-100 and 200-300, position 100 and length 100 fit exactly. A
// missing track counts as free, which lets FindRecordPosition accept the last track, which has
// none after it.
bool IsTrackFreeAt(SampleInfo* track, int32_t position, int32_t length)
{
    if (!track)
        return true;
    int32_t left = 0;
    for (PlayListEntry* o : ObjectsOf(track)) {
        if (position >= left && o->ple_StartZeit >= position + length)
            return true;
        left = o->ple_EndZeit;
    }
    return position >= left;
}

bool FindFreeTracks(ProjektInfo* project, int32_t* position, int32_t* firstTrack, int32_t length, int32_t count,
                    uint32_t media)
{
    *firstTrack = 0;
    if (!project)
        return false;
    int32_t run = 0;
    int32_t index = 0;
    for (SampleInfo* track : TracksOf(project)) {
        if (LayoutAllows(project, index, media) && IsTrackFreeAt(track, *position, length)) {
            // A run ends at the current index, so with count 2 and tracks 3 and 4 free the first
            // track is 4 - 2 + 1 = 3.
            if (++run >= count) {
                *firstTrack = index - run + 1;
                return true;
            }
        } else {
            run = 0;
        }
        ++index;
    }
    *position = GetTrackEndTime(GetProjektTrackAt(project, 0));
    return false;
}

void FindRecordPosition(ProjektInfo* project, int32_t* position, int32_t trackIndex, int32_t length)
{
    if (!project)
        return;
    SampleInfo* track = GetProjektTrackAt(project, trackIndex);
    SampleInfo* next = GetProjektTrackAt(project, trackIndex + 1);
    const int32_t at = *position;
    if (track) {
        int32_t previousEnd = 0;
        bool fits = true; // an empty track
        for (PlayListEntry* o : ObjectsOf(track)) {
            // Stricter than IsTrackFreeAt: the stretch must end before the next object starts, not
            // at its start.
            fits = at >= previousEnd && at + length < o->ple_StartZeit;
            if (fits)
                break;
            previousEnd = o->ple_EndZeit;
        }
        if (!fits)
            fits = at >= previousEnd;
        if (fits && IsTrackFreeAt(next, at, length))
            return;
    }
    *position = GetProjektEnd(project, true);
}

namespace {

// True when an object of the track other than the group's overlaps [start, end).
bool TakenBesidesGroup(SampleInfo* track, const std::vector<PlayListEntry*>& group, int32_t start, int32_t end)
{
    // Members of the group are skipped because they all move by the same shift and so cannot
    // collide with one another.
    for (PlayListEntry* o : ObjectsOf(track))
        if (o->ple_StartZeit < end && o->ple_EndZeit > start && std::find(group.begin(), group.end(), o) == group.end())
            return true;
    return false;
}

std::vector<SampleInfo*> FreeSpaceTrackList(ProjektInfo* arrangement)
{
    std::vector<SampleInfo*> tracks;
    for (SampleInfo* t : TracksOf(arrangement))
        tracks.push_back(t);
    return tracks;
}

} // namespace

int32_t ShiftToFreeTracks(ProjektInfo* arrangement, int32_t firstTrack, const std::vector<PlayListEntry*>& group,
                          int32_t start, int32_t end)
{
    if (group.empty())
        return 0;
    std::vector<int32_t> rows;
    for (PlayListEntry* o : group)
        rows.push_back(GetTrackIndexOfObject(arrangement, o));
    const auto [top, bottom] = std::minmax_element(rows.begin(), rows.end());
    for (int32_t shift = firstTrack - *top;; ++shift) {
        // Rows 1 and 3 with firstTrack 4 give shift 3, so the lowest row becomes 6 and seven
        // tracks are needed; with five present, two are appended.
        const int32_t missing = *bottom + shift + 1 - static_cast<int32_t>(FreeSpaceTrackList(arrangement).size());
        if (missing > 0 && !InsertTracks(arrangement, INSERT_TRACKS_APPEND, missing))
            return shift;
        // The list is read again because the append above changes it; the indices below rely on
        // the new length.
        const std::vector<SampleInfo*> tracks = FreeSpaceTrackList(arrangement);
        if (std::none_of(rows.begin(), rows.end(), [&](int32_t row) {
                return TakenBesidesGroup(tracks[static_cast<size_t>(row + shift)], group, start, end);
            }))
            return shift;
    }
}

std::set<PlayListEntry*> ObjectSetOf(ProjektInfo* project)
{
    std::set<PlayListEntry*> all;
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            all.insert(o);
    return all;
}
