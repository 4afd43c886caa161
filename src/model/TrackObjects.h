// Objects on tracks: the rules that keep an object's times on the track and
// its positions in the source consistent while it is inserted, trimmed,
// moved, content-shifted and stretched; the crossfade marks between
// overlapping neighbours and the transition objects in their overlaps; the
// current object; iteration over the real (non-transition) objects.
//
// Invariants: end time - start time = end sample - start sample; no
// position below 0 or above 0x7FFFFFFE; an object that is neither an image,
// looped nor stretched ends inside its source; each track is sorted by
// start time; in a time-code project an object's source offset is a whole
// frame.
#pragma once

#include "model/records/ModelRecords.h"

constexpr int32_t MAX_POSITION = 0x7FFFFFFE;
constexpr int32_t MIDI_SOURCE_END = 0x7FFFFF9B;

bool IsTransitionObject(const PlayListEntry* object);
bool IsObjectReversed(const PlayListEntry* object);
// Picture, generated medium or still picture (media flags 0x16000).
bool IsVideoObject(const PlayListEntry* object);
// Every object of the arrangement with a video source is rendered again
// (PLE_REDRAW) and the arrangement's views are redrawn.
void MarkVideoObjectsForRerender(ProjektInfo* arrangement);

// Links an unlinked object into its place by start time: from the end it
// goes behind equal starts, from the start in front of them. 1 when linked.
int InsertObjectSorted(PlayListEntry* object, SampleInfo* track, bool fromEnd);

void CorrectStartAndEndSample(ProjektInfo* project, PlayListEntry* object);

// Edge and sample moves.
void ShiftObjectStart(PlayListEntry* object, int32_t delta, ProjektInfo* project);
void ShiftObjectEnd(PlayListEntry* object, int32_t delta, ProjektInfo* project);
void ShiftObjectInTime(PlayListEntry* object, int32_t delta, ProjektInfo* project);
void MoveObjectStartBy(PlayListEntry* object, int32_t delta, ProjektInfo* project, bool noOrigUpdate);
void MoveObjectEndBy(PlayListEntry* object, int32_t delta, ProjektInfo* project, bool noOrigUpdate);
void MoveObjectHeadSample(PlayListEntry* object, int32_t delta, ProjektInfo* project, bool noOrigUpdate);
void MoveObjectTailSample(PlayListEntry* object, int32_t delta, ProjektInfo* project, bool noOrigUpdate);
// which: 1 start side, 2 end side, 3 both.
void NormaliseObjectAfterEdit(PlayListEntry* object, ProjektInfo* project, int which);

// Clamps of a proposed delta (changed in place).
void ClampStartSampleDelta(PlayListEntry* object, int32_t* delta, bool stretched);
void ClampEndSampleDelta(PlayListEntry* object, int32_t* delta, bool stretched);
void ClampStartSampleShift(PlayListEntry* object, int32_t* delta, bool stretched);
void ClampEndSampleShift(PlayListEntry* object, int32_t* delta, bool stretched);
void ClampStartTimeDelta(PlayListEntry* object, int32_t* delta);
void ClampEndTimeDelta(PlayListEntry* object, int32_t* delta);
void ClampStartEdgeDelta(PlayListEntry* object, int32_t* delta);
void ClampEndEdgeDelta(PlayListEntry* object, int32_t* delta);
void ClampMoveDelta(PlayListEntry* object, int32_t* delta);
void ClampTrackDelta(ProjektInfo* project, PlayListEntry* object, int32_t trackIndex, int32_t* trackDelta);
// Stretch limits; true when they changed the new length.
bool CheckDeltaStretchEndSample(int32_t origLength, int64_t* newLength, int32_t origEnd);
bool LimitStretchRatio(int32_t origLength, int64_t* newLength);

// Source queries.
bool IsObjectTimeStretched(const PlayListEntry* object);
int32_t GetObjectSourceLength(PlayListEntry* object);
int32_t GetObjectSourceEnd(PlayListEntry* object);
int32_t GetObjectSourceEndTime(PlayListEntry* object);
bool IsSourceEndOnFrame(ProjektInfo* project, PlayListEntry* object);
void MarkObjectSourceEnd(PlayListEntry* object, ProjektInfo* project);
void ClearSourceEndMarks(ProjektInfo* project);
void MarkSameSpanSelected(ProjektInfo* project, PlayListEntry* object, uint32_t bits);

// Edge groups: objects that start (end) together stay together.
struct EdgeGroupList {
    ListHeader groups;
    LONG count = 0;
    EdgeGroupList();
    ~EdgeGroupList();
    EdgeGroupList(const EdgeGroupList&) = delete;
    EdgeGroupList& operator=(const EdgeGroupList&) = delete;
};
void AddToStartGroup(EdgeGroupList* groups, PlayListEntry* object);
void AddToEndGroup(EdgeGroupList* groups, PlayListEntry* object);
void AddToEdgeGroups(EdgeGroupList* startGroups, EdgeGroupList* endGroups, PlayListEntry* object);
void CheckForStartChanges(EdgeGroupList* groups);
void CheckForEndChanges(EdgeGroupList* groups);
void CheckForEdgeChanges(EdgeGroupList* startGroups, EdgeGroupList* endGroups);
void FreeEdgeGroups(EdgeGroupList* groups);

// Crossfades and transition objects.
void UpdateCrossfadeFlags(ProjektInfo* project, bool forceChanged);
// The same for one track: a track's crossfades and transitions never depend
// on another track's objects.
void UpdateCrossfadeFlagsOnTrack(SampleInfo* track, bool forceChanged);
void SetCrossfadePair(PlayListEntry* earlier, PlayListEntry* later, PlayListEntry* transition, bool forceChanged);
void ClearCrossfadePair(PlayListEntry* earlier, PlayListEntry* later, PlayListEntry* transition);
void ReorderTransitionObjects(ProjektInfo* project);
void ReorderTransitionObjectsOnTrack(SampleInfo* track);
// An object the transition reorder moves: a transition, an effect or a
// picture that plays as one. A track without such objects is plain: the
// reorder leaves it alone and each crossfade pair stands on its own.
bool LiesLikeTransition(const PlayListEntry* object);
// On such a track, the crossfade pairs a move of the object changed: the
// neighbours it left, now beside each other, and its new ones.
void UpdateCrossfadesOfMovedObject(PlayListEntry* object, PlayListEntry* oldPrev, PlayListEntry* oldNext);

// The current object (at most one per project carries PLE3_CURRENT).
PlayListEntry* SetCurrentObject(ProjektInfo* project, PlayListEntry* object, bool markChanged);
void ClearObjectFlagsInVIP(ProjektInfo* project, uint32_t bits, bool markChanged);

// Iteration over the real objects of a track (at most two transition
// objects in a row are stepped over).
PlayListEntry* GetFirstTrackObject(SampleInfo* track);
PlayListEntry* GetLastTrackObject(SampleInfo* track);
PlayListEntry* GetNextTrackObject(PlayListEntry* object);
PlayListEntry* GetPrevTrackObject(PlayListEntry* object);
PlayListEntry* GetTrackObjectAt(SampleInfo* track, int32_t* index);
PlayListEntry* FindTrackObjectAtX(ProjektInfo* project, int32_t position, int32_t* index);
PlayListEntry* GetPrecedingTransition(PlayListEntry* object);
PlayListEntry* GetFollowingTransition(PlayListEntry* object);

PlayListEntry* FindSelectedChannelPartner(ProjektInfo* project, PlayListEntry* object);
void SetSourceRangeFromObject(ProjektInfo* sourceProject, PlayListEntry* object);
void ClearTrackRedrawFlags(ProjektInfo* project);

// The most a content shift may move: the material before the source start,
// and the end inside its limits.
void ClampContentShiftDelta(PlayListEntry* object, int32_t* delta);
// Called by dragging selected objects in the arranger (not built yet).
void AdjustObjectEndAndSamples(PlayListEntry* object, int32_t endDelta, int32_t headDelta, int32_t tailDelta,
                               ProjektInfo* project);
void FitTransitionObject(PlayListEntry* transition, PlayListEntry* earlier, PlayListEntry* later);
void RedrawTwoTracks(ProjektInfo* project, int32_t indexA, int32_t indexB);
