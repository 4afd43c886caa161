// Where a recorded take finds room on the tracks of an arrangement: a track
// free over a stretch of time, a run of neighbouring free tracks the track
// layout allows for the material, and the record position kept or moved
// behind everything.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;

// True when no object of the track overlaps [position, position + length).
// The objects must lie in time order, as tracks keep them.
bool IsTrackFreeAt(SampleInfo* track, int32_t position, int32_t length);
// The first track of `count` neighbouring tracks, each allowed for the media
// kind by the track layout and free over the stretch. Without such a run the
// first track is 0 and `position` moves to the end of track 0's last object;
// the answer is then false.
bool FindFreeTracks(ProjektInfo* project, int32_t* position, int32_t* firstTrack, int32_t length, int32_t count,
                    uint32_t media);
// Keeps `position` when the stretch fits on the track (empty, in a gap or
// behind its last object) and the track after it is free there; otherwise
// the position moves to the end of the project.
void FindRecordPosition(ProjektInfo* project, int32_t* position, int32_t trackIndex, int32_t length);
// How many tracks down a group of objects goes, keeping the order of its
// tracks, so that its top lies at `firstTrack` or below and no track it
// takes holds another object over [start, end). Tracks are appended when
// the arrangement has too few, so that the group never covers material.
int32_t ShiftToFreeTracks(ProjektInfo* project, int32_t firstTrack, const std::vector<PlayListEntry*>& group,
                          int32_t start, int32_t end);
// Every object of the project: taken before a load, it tells the objects
// the load added.
std::set<PlayListEntry*> ObjectSetOf(ProjektInfo* project);
